// Compression for the page: deflate through pako (Debian's node-pako, a
// synchronous port of zlib, loaded by the worker), since Debian's
// emscripten has no zlib and the browser's DecompressionStream is
// asynchronous while the workbook reader pulls bytes as it goes.
#pragma once

#include "batch/workbook/compression.h"

namespace web {

batch::workbook::Compression& PakoCompression();

}  // namespace web
