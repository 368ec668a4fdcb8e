#!/usr/bin/env bash
# Cross-builds the Windows program and its tests in one command:
#
#   bash scripts/build-windows.sh [cmake options...]
#
# Installs what is missing (setup-deps.sh --windows), builds the cross Qt
# once (build-qt-mingw.sh, cached outside the checkout), then configures and
# builds BUILD_DIR (default build-windows). The program with its DLLs and
# plugins is then in BUILD_DIR/tarvik_admin_windows/. The tests run with
#   ctest --test-dir build-windows
# which starts each test program under wine (scripts/wine-run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh --windows
qt_prefix=$(bash scripts/build-qt-mingw.sh | tail -n 1)
build_dir=${BUILD_DIR:-build-windows}
jobs=${JOBS:-$(nproc)}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DTARVIK_QT_PREFIX="$qt_prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DTARVIK_BUILD_BENCH=OFF "$@"
else
  cmake -S . -B "$build_dir" -DTARVIK_QT_PREFIX="$qt_prefix" "$@" >/dev/null
fi
cmake --build "$build_dir" -j "$jobs"
