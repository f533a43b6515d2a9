# precislovanie: the Qt program, its desktop entry and its icons.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_executable(precislovanie ${CMAKE_CURRENT_SOURCE_DIR}/main_qt.cpp)
target_link_libraries(precislovanie PRIVATE precislovanie_qt precislovanie_warnings)
target_compile_definitions(precislovanie PRIVATE
  PRECISLOVANIE_VERSION_TEXT="${PRECISLOVANIE_VERSION_TEXT}")

install(TARGETS precislovanie RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/precislovanie.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is made at build time from its pixel rows (assets/): the window
# shows it from a resource, the desktop finds it in the hicolor theme.
if(TARGET precislovanie_icon)
  set_source_files_properties(${PRECISLOVANIE_ICON_PNG16} PROPERTIES
    GENERATED TRUE QT_RESOURCE_ALIAS icon-16.png)
  set_source_files_properties(${PRECISLOVANIE_ICON_PNG32} PROPERTIES
    GENERATED TRUE QT_RESOURCE_ALIAS icon-32.png)
  qt_add_resources(precislovanie precislovanie_icon_resources PREFIX /precislovanie
    FILES ${PRECISLOVANIE_ICON_PNG16} ${PRECISLOVANIE_ICON_PNG32})
  add_dependencies(precislovanie precislovanie_icon)
  foreach(size 16 32)
    install(FILES ${PRECISLOVANIE_ICON_PNG${size}}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME precislovanie.png)
  endforeach()
endif()

# The manual page, with the build's contacts, compressed as Debian has them.
include(${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake)
precislovanie_manual_page(precislovanie SOURCE ${PRECISLOVANIE_CONTACTS_DIR}/app/precislovanie.1)
