#!/usr/bin/env bash
# Builds the Windows program and its tests (build-windows.sh), runs every test
# under wine, and grabs the Windows main window with the screenshot program
# into BUILD_DIR/screenshots. Run it in a private network namespace when
# other loopback tests run at the same time (the test ports are fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-windows}
jobs=${JOBS:-$(nproc)}
bash scripts/build-windows.sh "$@"
export QT_QPA_PLATFORM=offscreen
status=0
# Under load wine now and then fails to make Qt's internal window for a new
# process ("CreateWindow() ... failed"), which stalls that test program; such
# a case gets one more run, and a case that fails twice fails the build.
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2 || status=$?
if [ "$status" -eq 0 ]; then
  mkdir -p "$build_dir/screenshots"
  qt_prefix=$(sed -n 's/^TARVIK_QT_PREFIX:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  scripts/wine-run.sh --qt "$qt_prefix" "$build_dir/tools/screenshots/tarvik_screenshots.exe" \
    "Z:$PWD/$build_dir/screenshots" mainwindow || status=$?
fi
# Wine's server and helpers end a few seconds after the last program.
scripts/wine-run.sh --wait-server
exit "$status"
