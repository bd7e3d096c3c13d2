/*
 * Builds both CRC lookup tables at compile time and updates a reflected register one byte per
 * lookup. crc16 starts from the caller's seed unchanged and applies no final inversion. crc32
 * inverts on entry and exit, so seed 0 gives the plain CRC-32 and an earlier result can be passed
 * back as the seed to continue over more data.
 */
#include "checksum.h"

#include <array>

namespace dwg {

namespace {

constexpr std::array<uint16_t, 256> make_crc16_table() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = uint16_t(i);
    // Each entry is the register after byte i has been shifted through eight polynomial steps.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> make_crc32_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr auto kCrc16 = make_crc16_table();
constexpr auto kCrc32 = make_crc32_table();

}  // namespace

uint16_t crc16(uint16_t seed, const uint8_t* data, size_t size) {
  uint16_t crc = seed;
  for (size_t i = 0; i < size; ++i) crc = uint16_t((crc >> 8) ^ kCrc16[(crc ^ data[i]) & 0xff]);
  return crc;
}

uint32_t crc32(uint32_t seed, const uint8_t* data, size_t size) {
  uint32_t crc = ~seed;
  for (size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ kCrc32[(crc ^ data[i]) & 0xff];
  return ~crc;
}

}  // namespace dwg
