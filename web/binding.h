// The functions the page's script calls in the core (exported by
// web/CMakeLists.txt); web/binding.cpp says what each answers.
#pragma once

#include <cstddef>

extern "C" {
const char* web_form();
void web_set_text(std::size_t index, const char* text, std::size_t size);
const char* web_click(std::size_t index);
const char* web_number(const char* text, std::size_t size);
const char* web_list(const char* text, std::size_t size, int e164, std::size_t tableLines);
const char* web_list_text();
std::size_t web_list_text_size();
const char* web_file(const char* optionsJson);
const char* web_workbook(int ods, const char* optionsJson);
}
