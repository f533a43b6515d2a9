# precislovanie.exe: the GUI-subsystem program, started by wWinMain.
add_executable(precislovanie WIN32 main_win32.cpp)
target_link_libraries(precislovanie PRIVATE precislovanie_win32 precislovanie_win32_resources
  precislovanie_warnings)
target_link_options(precislovanie PRIVATE -municode)
# At the top of the zip, beside its read-me.
install(TARGETS precislovanie RUNTIME DESTINATION .)
