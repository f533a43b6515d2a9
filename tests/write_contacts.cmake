# Writes the contact files into OUTPUT_DIR with WEBSITE and EMAIL.
include(${SOURCE_DIR}/cmake/contacts.cmake)
precislovanie_write_contacts(${SOURCE_DIR} ${OUTPUT_DIR} "1.00.0004" "${WEBSITE}" "${EMAIL}")
