#!/usr/bin/env bash
# Installs what is missing, builds and starts tarvik_admin_linux in the current
# working directory (which holds tarvikadmin.ini and logger_filter.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup-deps.sh"
(cd "$here" && bash scripts/build.sh)
exec "$here/${BUILD_DIR:-build}/src/tarvik_admin_linux" "$@"
