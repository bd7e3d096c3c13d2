// The three operations of the browser bridge, with their byte limits and Spanish messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

constexpr size_t kMaxInputBytes = 104857600;  // 100 MiB, that size itself accepted
constexpr size_t kMinDwgBytes = 6;

// Full read: any damage fails with "No se pudo leer el DWG: " + detail.
std::string dwg_to_dxf(const uint8_t* data, size_t size);
// Lenient read: skips damaged pages, sections and objects and returns what it read.
std::string dwg_to_dxf_failsafe(const uint8_t* data, size_t size);
// DXF text (UTF-8) → DWG AC1032 bytes.
std::vector<uint8_t> dxf_to_dwg(const uint8_t* data, size_t size);

}  // namespace dwg
