# Files compressed as Debian wants them: -9, and -n for no name or time stamp
# in the file, so that builds are reproducible.
include_guard(GLOBAL)

find_program(PRECISLOVANIE_GZIP gzip REQUIRED)

# Makes output, input compressed, at build time.
function(precislovanie_gzip input output)
  get_filename_component(output_dir ${output} DIRECTORY)
  get_filename_component(input_name ${input} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${PRECISLOVANIE_GZIP} -9 -n -c ${input} > ${output}
    DEPENDS ${input}
    COMMENT "Compressing ${input_name}"
    VERBATIM)
endfunction()

# The manual page name.1 of the calling directory (or the file after SOURCE),
# compressed and installed in section 1; each translation name.LANG.1 given
# after it (LANG as man's -L takes it) goes to LANG/man1/name.1.gz beside it.
function(precislovanie_manual_page name)
  cmake_parse_arguments(PARSE_ARGV 1 manual "" SOURCE "")
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}.1)
  if(manual_SOURCE)
    set(source ${manual_SOURCE})
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz)
  precislovanie_gzip(${source} ${page})
  set(pages ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  foreach(language IN LISTS manual_UNPARSED_ARGUMENTS)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${language}/${name}.1.gz)
    precislovanie_gzip(${CMAKE_CURRENT_SOURCE_DIR}/${name}.${language}.1 ${page})
    list(APPEND pages ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
  endforeach()
  add_custom_target(${name}_manual_page ALL DEPENDS ${pages})
endfunction()
