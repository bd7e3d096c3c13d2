// Writer of the DWG bit codes, the mirror of BitReader: every value written here reads back
// through the matching BitReader call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bit_reader.h"

namespace dwg {

class BitWriter {
 public:
  uint64_t position() const { return pos_; }
  // The bytes written so far; the last byte is padded with zero bits.
  const std::vector<uint8_t>& bytes() const { return data_; }
  std::vector<uint8_t> take() { return std::move(data_); }

  void bits(uint64_t value, unsigned count);  // most significant bit first
  void B(bool v) { bits(v ? 1 : 0, 1); }
  void BB(unsigned v) { bits(v & 3, 2); }
  void B3(unsigned v);
  void RC(uint8_t v) { bits(v, 8); }
  void RS(uint16_t v);
  void RL(uint32_t v);
  void RLL(uint64_t v);
  void RD(double v);
  void BS(uint16_t v);
  void BL(uint32_t v);
  void BLL(uint64_t v);
  void BD(double v);
  void DD(double v, double fallback);
  void BT(double v);
  void BE(const Point3& v);
  void BD3(const Point3& v);
  void RD2(const Point3& v);
  void UMC(uint64_t v);
  void MC(int64_t v);
  void MS(uint32_t v);
  // A handle reference: code and the value's significant bytes.
  void H(uint8_t code, uint64_t value);
  // TU: UTF-8 in, UTF-16 units out.
  void TU(const std::string& utf8);
  // TV: 8-bit text with its closing NUL counted (code page 1252; other characters become '?').
  void TV(const std::string& utf8);
  // Colour of 2004 and later: index, or a true colour (0xC2 in the high byte of the RGB word).
  void CMC(int index, int32_t rgb = -1);
  void OT2010(uint16_t type);
  void bytes_raw(const uint8_t* p, size_t n);
  // Writes `value` (count bits) at an earlier bit position, leaving the position unchanged.
  void patch(uint64_t at, uint64_t value, unsigned count);
  // Pads with zero bits to the next byte boundary.
  void align();

 private:
  std::vector<uint8_t> data_;
  uint64_t pos_ = 0;
};

// UTF-8 → UTF-16 code units (invalid sequences become U+FFFD).
std::u16string utf8_to_utf16(const std::string& s);

}  // namespace dwg
