#!/usr/bin/env bash
# Builds the web page (preset web) and serves its folder on this machine:
# http://127.0.0.1:PORT/ (8080 unless given) until Ctrl+C. The folder,
# build/web/web/page, is ready for any static host as it is.
# Usage: scripts/serve-web.sh [PORT]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
port=${1:-8080}
scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
echo "serve-web: http://127.0.0.1:$port/ (Ctrl+C ends)"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build/web/web/page "$port"
