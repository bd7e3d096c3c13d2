#include "checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace dwg {
namespace {

TEST(Checksum, KnownAnswers) {
  const std::string check = "123456789";
  const auto* p = reinterpret_cast<const uint8_t*>(check.data());
  EXPECT_EQ(crc16(0, p, check.size()), 0xBB3D);  // CRC-16/ARC check value
  EXPECT_EQ(crc32(0, p, check.size()), 0xCBF43926u);
  // Running in two pieces gives the same result as in one.
  EXPECT_EQ(crc16(crc16(0xC0C1, p, 4), p + 4, 5), crc16(0xC0C1, p, 9));
  EXPECT_EQ(crc32(crc32(0, p, 4), p + 4, 5), crc32(0, p, 9));
}

}  // namespace
}  // namespace dwg
