#!/usr/bin/env bash
# Compiles our DWG library (dwg-wasm/) to WebAssembly with Debian's emscripten and gathers the
# files of the editor's vendor/dwg/ folder in $1 (build-web.mjs packs them into the archive).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
mkdir -p "$out"
sources=(dwg-wasm/src/bit_reader.cc dwg-wasm/src/checksum.cc dwg-wasm/src/lz77.cc
  dwg-wasm/src/container.cc dwg-wasm/src/objects.cc dwg-wasm/src/dxf_writer.cc
  dwg-wasm/src/convert.cc dwg-wasm/src/bit_writer.cc dwg-wasm/src/dxf_input.cc
  dwg-wasm/src/dwg_writer.cc dwg-wasm/src/wasm_api.cc)
glue="$out/ulmacad_dwg_glue.js"
# Rebuilt only when a source is newer than the module.
if [ ! -f "$out/ulmacad_dwg_bg.wasm" ] || [ -n "$(find dwg-wasm/src -newer "$out/ulmacad_dwg_bg.wasm" -print -quit)" ]; then
  # Debian's emscripten finds its JavaScript tools (acorn) among the Debian node packages.
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} em++ -std=c++20 -O2 -fwasm-exceptions -Idwg-wasm/src "${sources[@]}" -o "$glue" \
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createDwgModule -sENVIRONMENT=web \
    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sFILESYSTEM=0 \
    -sEXPORTED_FUNCTIONS=_dwg_alloc,_dwg_release,_dwg_run,_dwg_result_data,_dwg_result_size,_dwg_result_clear \
    -sEXPORTED_RUNTIME_METHODS=HEAPU8
  mv "$out/ulmacad_dwg_glue.wasm" "$out/ulmacad_dwg_bg.wasm"
fi
cp dwg-wasm/web/ulmacad_dwg.js dwg-wasm/web/ulmacad_dwg.d.ts dwg-wasm/web/package.json \
  dwg-wasm/web/NOTAS.txt "$out/"
