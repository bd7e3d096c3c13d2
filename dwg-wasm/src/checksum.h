// The two checksums of DWG files: the 16-bit CRC that closes sections and objects (a reflected
// CRC-16 with polynomial 0xA001 and a seed chosen by each caller) and the CRC-32 of the 2004+
// file header (the one of zip and PNG).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dwg {

uint16_t crc16(uint16_t seed, const uint8_t* data, size_t size);
uint32_t crc32(uint32_t seed, const uint8_t* data, size_t size);

}  // namespace dwg
