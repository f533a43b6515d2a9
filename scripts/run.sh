#!/usr/bin/env bash
# Builds the program and runs it on the window's start values.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh core qt
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
exec build/default/cli/prevod 0814 0925
