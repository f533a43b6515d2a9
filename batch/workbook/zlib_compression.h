// Compression through Debian's zlib (prevod and the tests).
#pragma once

#include "batch/workbook/compression.h"

namespace batch::workbook {

Compression& ZlibCompression();

}  // namespace batch::workbook
