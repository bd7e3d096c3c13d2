#!/usr/bin/env bash
# Builds the web archive and both launcher executables (Linux and Windows).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

node scripts/build-web.mjs

cmake -S desktop -B build/desktop -DCMAKE_BUILD_TYPE=Release \
  -DKORVADELO_ARCHIVE="$PWD/build/korvadelo-web.zip" >/dev/null
cmake --build build/desktop -j"$jobs"

if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
  cmake -S desktop -B build/desktop-windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/desktop/cmake/mingw-w64-x86_64.cmake" \
    -DKORVADELO_ARCHIVE="$PWD/build/korvadelo-web.zip" -DKORVADELO_TESTS=OFF >/dev/null
  cmake --build build/desktop-windows -j"$jobs"
fi
