// Counts the program's heap allocations through a replaced operator new.
#pragma once

long long AllocationCount();
