# The web address and the e-mail address the programs give: the window's
# about command, the window's manual page, the Debian packages' copyright and
# changelog, and the Windows read-me, all from the one setting below.
include_guard(GLOBAL)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(PRECISLOVANIE_WEBSITE "https://precislovanie.example/" CACHE STRING
    "The web address the programs, the manual page and the packages give")
  set(PRECISLOVANIE_EMAIL "autori@precislovanie.example" CACHE STRING
    "The authors' e-mail address the programs, the manual page and the packages give")
endif()

# The files precislovanie_write_contacts makes, relative to its output folder.
set(PRECISLOVANIE_CONTACT_FILES ui/contacts.h app/precislovanie.1 packaging/copyright
  packaging/changelog packaging/CITAJMA.txt)

# precislovanie_write_contacts(SOURCE_DIR OUTPUT_DIR VERSION_TEXT WEBSITE EMAIL)
# writes each of PRECISLOVANIE_CONTACT_FILES from its template in SOURCE_DIR.
# The values go into C++ strings, roff and Debian's control formats, so a
# quote, a backslash or white space is refused rather than escaped.
function(precislovanie_write_contacts source_dir output_dir version_text website email)
  if(NOT website MATCHES "^https?://[^] \t\r\n\"\\\\<>]+$")
    message(FATAL_ERROR "PRECISLOVANIE_WEBSITE '${website}' is no http(s) address without "
      "spaces, quotes, backslashes or angle brackets")
  endif()
  if(NOT email MATCHES "^[^] \t\r\n\"\\\\<>@]+@[^] \t\r\n\"\\\\<>@]+$")
    message(FATAL_ERROR "PRECISLOVANIE_EMAIL '${email}' is no e-mail address without "
      "spaces, quotes, backslashes or angle brackets")
  endif()
  set(PRECISLOVANIE_WEBSITE "${website}")
  set(PRECISLOVANIE_EMAIL "${email}")
  set(PRECISLOVANIE_VERSION_TEXT "${version_text}")
  configure_file(${source_dir}/ui/contacts.h.in ${output_dir}/ui/contacts.h @ONLY)
  configure_file(${source_dir}/app/precislovanie.1 ${output_dir}/app/precislovanie.1 @ONLY)
  configure_file(${source_dir}/packaging/copyright ${output_dir}/packaging/copyright @ONLY)
  configure_file(${source_dir}/packaging/changelog ${output_dir}/packaging/changelog @ONLY)
  # UTF-8 with a byte order mark and CRLF, so that Notepad shows the Slovak
  # letters.
  string(ASCII 239 187 191 PRECISLOVANIE_BOM)
  configure_file(${source_dir}/packaging/CITAJMA.txt.in ${output_dir}/packaging/CITAJMA.txt
    @ONLY NEWLINE_STYLE CRLF)
endfunction()
