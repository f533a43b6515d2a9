# The files that name the contacts carry the build's values (BUILD_DIR,
# WEBSITE, EMAIL), and written with other values carry those and nothing of
# the build's: each template takes both from the one setting.
include(${SOURCE_DIR}/cmake/contacts.cmake)

function(expect_contacts dir website email absent)
  foreach(name IN LISTS PRECISLOVANIE_CONTACT_FILES)
    file(READ ${dir}/${name} text)
    set(needed_values "${website}" "${email}")
    if(name STREQUAL "packaging/changelog")
      # Its maintainer line has no web address.
      set(needed_values "${email}")
    endif()
    foreach(needed IN LISTS needed_values)
      string(FIND "${text}" "${needed}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${dir}/${name} lacks '${needed}'")
      endif()
    endforeach()
    foreach(unwanted IN LISTS absent ITEMS "@PRECISLOVANIE_")
      string(FIND "${text}" "${unwanted}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${dir}/${name} has '${unwanted}'")
      endif()
    endforeach()
  endforeach()
endfunction()

expect_contacts(${BUILD_DIR} "${WEBSITE}" "${EMAIL}" "")

# Other values: the first candidate that neither holds the build's value nor
# is held in it, whatever the build was configured with.
function(pick_other result value)
  foreach(candidate IN LISTS ARGN)
    string(FIND "${candidate}" "${value}" in_candidate)
    string(FIND "${value}" "${candidate}" in_value)
    if(in_candidate EQUAL -1 AND in_value EQUAL -1)
      set(${result} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
pick_other(other_website "${WEBSITE}" "https://kontakt.test/prevod/" "https://druhy.test/")
pick_other(other_email "${EMAIL}" "ludia@kontakt.test" "iny@druhy.test")
set(other_dir ${OUTPUT_DIR}/other)
file(REMOVE_RECURSE ${other_dir})
precislovanie_write_contacts(${SOURCE_DIR} ${other_dir} "1.00.0004" ${other_website} ${other_email})
expect_contacts(${other_dir} ${other_website} ${other_email} "${WEBSITE};${EMAIL}")
file(READ ${other_dir}/ui/contacts.h header)
foreach(needed "WebAddress = \"${other_website}\"" "EmailLine = \"e-mail: ${other_email}\"")
  string(FIND "${header}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "ui/contacts.h lacks '${needed}'")
  endif()
endforeach()
file(REMOVE_RECURSE ${other_dir})

# A value that would break a C++ string or a roff line stops the build.
foreach(bad "WEBSITE=https://a.test/\"x" "WEBSITE=precislovanie.example" "EMAIL=autori"
    "EMAIL=a b@c.test")
  string(REGEX MATCH "^[A-Z]+" which "${bad}")
  string(REGEX REPLACE "^[A-Z]+=" "" value "${bad}")
  set(website ${other_website})
  set(email ${other_email})
  string(TOLOWER ${which} which)
  set(${which} "${value}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT_DIR=${other_dir}
      "-DWEBSITE=${website}" "-DEMAIL=${email}" -P ${CMAKE_CURRENT_LIST_DIR}/write_contacts.cmake
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(status EQUAL 0)
    message(FATAL_ERROR "'${value}' was taken as ${which}")
  endif()
endforeach()
file(REMOVE_RECURSE ${other_dir})
