// The C entry points of the WebAssembly module; the loader script (web/ulmacad_dwg.js) wraps
// them as byte-array operations that throw the Spanish message on failure.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "convert.h"
#include "dwg_error.h"

namespace {
std::string result;
bool failed = false;
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* dwg_alloc(size_t size) {
  return static_cast<uint8_t*>(std::malloc(size ? size : 1));
}

EMSCRIPTEN_KEEPALIVE void dwg_release(uint8_t* p) { std::free(p); }

// op 0: full read, 1: lenient read, 2: DXF text to DWG. Returns 0 on success; the output (DXF
// text or DWG bytes) or the message is then in dwg_result_data/dwg_result_size.
EMSCRIPTEN_KEEPALIVE int dwg_run(int op, const uint8_t* data, size_t size) {
  try {
    if (op == 2) {
      const std::vector<uint8_t> dwg = dwg::dxf_to_dwg(data, size);
      result.assign(dwg.begin(), dwg.end());
    } else {
      result = op == 1 ? dwg::dwg_to_dxf_failsafe(data, size) : dwg::dwg_to_dxf(data, size);
    }
    failed = false;
  } catch (const dwg::DwgError& e) {
    result = e.what();
    failed = true;
  } catch (const std::bad_alloc&) {
    result = op == 2   ? "No se pudo escribir DWG: memoria insuficiente"
             : op == 1 ? "La recuperación parcial del DWG falló: memoria insuficiente"
                       : "No se pudo leer el DWG: memoria insuficiente";
    failed = true;
  }
  return failed ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* dwg_result_data() { return result.data(); }
EMSCRIPTEN_KEEPALIVE size_t dwg_result_size() { return result.size(); }
EMSCRIPTEN_KEEPALIVE void dwg_result_clear() { std::string().swap(result); }
}
