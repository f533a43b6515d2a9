// Resource ids, shared by the .rc file and the code.
#pragma once

// The program's icon: the lowest id, so the shell shows it for the file.
#define IDI_PRECISLOVANIE 1
