#include "bit_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dwg_error.h"

namespace dwg {
namespace {

// Packs bit strings ("0110…", blanks ignored) into bytes, most significant bit first.
std::vector<uint8_t> bits(const std::string& s) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : s) {
    if (c == ' ') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

TEST(BitReader, BitShortCodes) {
  struct Case {
    std::string bits;
    uint16_t value;
  } cases[] = {
      {"00 00000001 00000010", 0x0201},  // raw short, little endian
      {"01 11111111", 255},
      {"10", 0},
      {"11", 256},
  };
  for (const auto& c : cases) {
    const auto data = bits(c.bits);
    BitReader r(data.data(), data.size());
    EXPECT_EQ(r.BS(), c.value) << c.bits;
  }
}

TEST(BitReader, BitDoubleAndDefaultDouble) {
  std::vector<uint8_t> data = bits("01 10 00");
  BitReader r(data.data(), data.size());
  EXPECT_EQ(r.BD(), 1.0);
  EXPECT_EQ(r.BD(), 0.0);
  EXPECT_EQ(r.DD(12.5), 12.5);  // code 00 keeps the default
}

TEST(BitReader, ModularCharsAndHandles) {
  // 0x82 0x01 → 130 unsigned; 0xC1 alone is -1 signed... as two-byte: 0x81 0x41 → -(1 | 1<<7)
  const std::vector<uint8_t> data = {0x82, 0x01, 0x81, 0x41, 0x05, 0x52, 0x12, 0x34};
  BitReader r(data.data(), data.size());
  EXPECT_EQ(r.UMC(), 130u);
  EXPECT_EQ(r.MC(), -129);
  EXPECT_EQ(r.MC(), 5);
  const Handle h = r.H();
  EXPECT_EQ(h.code, 5);
  EXPECT_EQ(h.value, 0x1234u);
  EXPECT_EQ(BitReader::resolve({0xC, 3}, 100), 97u);
  EXPECT_EQ(BitReader::resolve({0x6, 0}, 100), 101u);
}

TEST(BitReader, NeverReadsPastTheEnd) {
  const std::vector<uint8_t> data = {0xff};
  BitReader r(data.data(), data.size());
  EXPECT_THROW(r.RS(), DwgError);
  // A text whose declared length runs past the data fails before allocating.
  const std::vector<uint8_t> text = bits("00 11111111 11111111");
  BitReader t(text.data(), text.size());
  EXPECT_THROW(t.TV(), DwgError);
}

TEST(BitReader, TextsAreUtf8) {
  // TV of length 2: 0xF1 ('ñ' in Windows-1252) and 0x80 ('€').
  const auto data = bits("01 00000010 11110001 10000000");
  BitReader r(data.data(), data.size());
  EXPECT_EQ(r.TV(), "ñ€");
}

}  // namespace
}  // namespace dwg
