#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh core qt win32 package sql web workbooks python
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
ctest --preset default -j"$(nproc)"

# The 32-bit Windows program, cross-built, and its tests under Wine.
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j"$(nproc)"
ctest --preset mingw

# The web page in WebAssembly and its tests in headless Chromium, which
# compare it with the prevod built above.
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
ctest --preset web
