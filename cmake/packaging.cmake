# The packages cpack makes: a Debian package on Linux, a zip of the .exe with
# its Slovak read-me for Windows. Included after every install rule.

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# The contacts are the build's (cmake/contacts.cmake); the files that name
# them are made in PRECISLOVANIE_CONTACTS_DIR.
set(contacts_dir ${PRECISLOVANIE_CONTACTS_DIR}/packaging)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tím Prečíslovanie")
set(CPACK_PACKAGE_CONTACT "Tím Prečíslovanie <${PRECISLOVANIE_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PRECISLOVANIE_WEBSITE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "convert Slovak fixed-line phone numbers to the numbering of July 2001")
set(CPACK_STRIP_FILES ON)
# Directories as Debian has them, whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only the binary packages; no source archive.
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  # precislovanie-1.0.0.4-win32.zip: one folder with the .exe and CITAJMA.txt.
  set(CPACK_GENERATOR ZIP)
  install(FILES ${contacts_dir}/CITAJMA.txt DESTINATION .)
else()
  # precislovanie_1.0.0.4_amd64.deb, a native package: the version has no
  # Debian revision.
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian's control file has one description: the synopsis in English, the
  # long text in English, then in Slovak. Read here, as cpack would turn its
  # apostrophes into XML entities.
  file(READ ${packaging_dir}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_dir}/description.txt)
  # The window's layout is made for Arial's metrics, which Liberation Sans has;
  # without it fontconfig picks a wider font and the texts are cut.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
  # Qt's own texts in Slovak (context menus); the window works without them.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

  # The copyright file and the changelog Debian asks for, only in the
  # packages.
  include(${CMAKE_CURRENT_LIST_DIR}/manual_page.cmake)
  set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  precislovanie_gzip(${contacts_dir}/changelog ${changelog})
  add_custom_target(precislovanie_changelog ALL DEPENDS ${changelog})
  function(precislovanie_debian_docs package component)
    install(FILES ${contacts_dir}/copyright ${changelog}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endfunction()
  precislovanie_debian_docs(${PROJECT_NAME} debian)

  # The database extensions, where they were built, are packages of their
  # own with Debian's names for them; the programs stay in precislovanie.
  # Each package is a group of cpack components: its files and its
  # Debian documents.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  set(CPACK_COMPONENT_UNSPECIFIED_GROUP main)
  set(CPACK_COMPONENT_DEBIAN_GROUP main)
  set(CPACK_DEBIAN_MAIN_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_DEBIAN_MAIN_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS ${CPACK_DEBIAN_PACKAGE_DEPENDS})
  set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS ${CPACK_DEBIAN_PACKAGE_RECOMMENDS})
  unset(CPACK_DEBIAN_PACKAGE_DEPENDS)
  unset(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
  # Every package's synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY (cpack has
  # no other); the long description says what each holds.
  # precislovanie_debian_package(GROUP NAME SECTION DEPENDS DESCRIPTION_FILE)
  macro(precislovanie_debian_package group name section depends description)
    string(TOUPPER ${group} upper)
    precislovanie_debian_docs(${name} ${group}_debian)
    # The extensions' documentation is docs/sql.md.
    install(FILES ${PROJECT_SOURCE_DIR}/docs/sql.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name}
      RENAME README.md COMPONENT ${group}_debian EXCLUDE_FROM_ALL)
    list(APPEND CPACK_COMPONENTS_ALL ${group} ${group}_debian)
    set(CPACK_COMPONENT_${upper}_GROUP ${group})
    set(CPACK_COMPONENT_${upper}_DEBIAN_GROUP ${group})
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name})
    set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section})
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS ${depends})
    file(READ ${packaging_dir}/${description} text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_dir}/${description})
    set(CPACK_DEBIAN_${upper}_DESCRIPTION "${text}")
  endmacro()
  if(TARGET postgresql_extension)
    precislovanie_debian_package(postgresql postgresql-${PRECISLOVANIE_PG_MAJOR}-precislovanie
      database postgresql-${PRECISLOVANIE_PG_MAJOR} postgresql-description.txt)
  endif()
  if(TARGET sqlite_extension)
    precislovanie_debian_package(sqlite libsqlite3-mod-precislovanie libs libsqlite3-0
      sqlite-description.txt)
    # dpkg's file name for it.
    configure_file(${packaging_dir}/sqlite-triggers ${CMAKE_BINARY_DIR}/packaging/sqlite/triggers
      COPYONLY)
    set(CPACK_DEBIAN_SQLITE_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/sqlite/triggers)
    # Lintian's warnings that do not fit a module, each with its reason.
    configure_file(${packaging_dir}/sqlite-lintian-overrides.in
      ${CMAKE_BINARY_DIR}/packaging/sqlite/libsqlite3-mod-precislovanie @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/sqlite/libsqlite3-mod-precislovanie
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT sqlite_debian
      EXCLUDE_FROM_ALL)
  endif()
endif()

include(CPack)
