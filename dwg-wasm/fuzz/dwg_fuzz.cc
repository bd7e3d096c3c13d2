// libFuzzer target: both reads of arbitrary bytes either return DXF text or throw DwgError;
// anything else (a crash, an overflow, a leak, undefined behaviour) is a fault.
#include <cstddef>
#include <cstdint>

#include "convert.h"
#include "dwg_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    dwg::dwg_to_dxf(data, size);
  } catch (const dwg::DwgError&) {
  }
  try {
    dwg::dwg_to_dxf_failsafe(data, size);
  } catch (const dwg::DwgError&) {
  }
  return 0;
}
