#!/usr/bin/env bash
# The Python package as its README installs it: a venv over Debian's Python
# and its packages, pip from the source folder with no index, then pytest.
# Usage: run.sh SOURCE_DIR WORK_DIR PREVOD
set -euo pipefail
source=$1 work=$2 prevod=$3
rm -rf "$work" && mkdir -p "$work"
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
# The machine's own pip settings (indexes, find-links) play no part.
export PIP_CONFIG_FILE=/dev/null PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1
"$work/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index "$source/python"
cd "$work"  # not the source folder, whose python/precislovanie has no _core
# pytest exits 5 where it collects no test: any status but 0 fails.
PRECISLOVANIE_PREVOD=$prevod "$work/venv/bin/python" -m pytest -p no:cacheprovider -q \
  --rootdir "$source/tests/python" "$source/tests/python"
