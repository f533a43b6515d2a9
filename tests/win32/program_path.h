// The built precislovanie.exe, named on the test program's command line.
#pragma once

#include <string>

const std::wstring& ProgramPath();
