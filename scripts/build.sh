#!/usr/bin/env bash
# Builds the web archive and both launcher executables (Linux and Windows).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
# KORVADELO_BUILD moves every build output (default build/).
B=$(realpath -m "${KORVADELO_BUILD:-build}")

scripts/build-dwg-wasm.sh "$B/dwg-wasm"
node scripts/build-web.mjs

# Our DWG library's native tests (its units run by ctest with the launcher's).
cmake -S dwg-wasm -B "$B/dwg" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$B/dwg" -j"$jobs"

cmake -S desktop -B "$B/desktop" -DCMAKE_BUILD_TYPE=Release \
  -DKORVADELO_ARCHIVE="$B/korvadelo-web.zip" \
  -DKORVADELO_WINDOWS_EXE="$B/desktop-windows/korvadelo.exe" >/dev/null
cmake --build "$B/desktop" -j"$jobs"

if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  cmake -S desktop -B "$B/desktop-windows" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/desktop/cmake/mingw-w64-x86_64.cmake" \
    -DKORVADELO_ARCHIVE="$B/korvadelo-web.zip" -DKORVADELO_TESTS=OFF >/dev/null
  cmake --build "$B/desktop-windows" -j"$jobs"
fi
