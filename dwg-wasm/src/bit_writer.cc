/*
 * Encodes values into a growing byte vector bit by bit, most significant bit of each byte first,
 * in the forms BitReader decodes. Every write ends in bits(), which appends a zero byte whenever
 * pos_ enters a new one, so the unwritten tail of the last byte stays zero. patch() later
 * overwrites bits already laid down, and align() pads to a byte edge. The compressed codes pick
 * the shortest form by comparing bit patterns, and the text writers convert UTF-8 through
 * utf8_to_utf16 first.
 */
#include "bit_writer.h"

#include <cmath>
#include <cstring>

#include "dwg_error.h"

namespace dwg {

// New bytes start at zero, so only 1 bits need setting. This holds only because pos_ never moves
// backward.
void BitWriter::bits(uint64_t value, unsigned count) {
  for (unsigned i = count; i-- > 0;) {
    if ((pos_ >> 3) >= data_.size()) data_.push_back(0);
    if ((value >> i) & 1) data_[pos_ >> 3] |= uint8_t(0x80u >> (pos_ & 7));
    ++pos_;
  }
}

// Sets and clears each bit, so it can overwrite earlier values. data_ is indexed without growing,
// so at + count must stay within bits already written.
void BitWriter::patch(uint64_t at, uint64_t value, unsigned count) {
  for (unsigned i = count; i-- > 0; ++at) {
    const uint8_t mask = uint8_t(0x80u >> (at & 7));
    if ((value >> i) & 1)
      data_[at >> 3] |= mask;
    else
      data_[at >> 3] &= uint8_t(~mask);
  }
}

void BitWriter::align() {
  while (pos_ & 7) bits(0, 1);
}

void BitWriter::B3(unsigned v) {
  // 0 → "0", 2 → "10", 6 → "110", 7 → "111"
  if (v == 0) return B(false);
  // Any value other than 0, 2 and 6 is written as 111, which reads back as 7.
  if (v == 2) return bits(2, 2);
  if (v == 6) return bits(6, 3);
  bits(7, 3);
}

void BitWriter::RS(uint16_t v) {
  RC(uint8_t(v));
  RC(uint8_t(v >> 8));
}
void BitWriter::RL(uint32_t v) {
  RS(uint16_t(v));
  RS(uint16_t(v >> 16));
}
void BitWriter::RLL(uint64_t v) {
  RL(uint32_t(v));
  RL(uint32_t(v >> 32));
}
void BitWriter::RD(double v) {
  uint64_t raw;
  std::memcpy(&raw, &v, 8);
  RLL(raw);
}

// 256 has its own prefix with no value bits, and 1 to 255 take a single byte.
void BitWriter::BS(uint16_t v) {
  if (v == 0) {
    BB(2);
  } else if (v == 256) {
    BB(3);
  } else if (v < 256) {
    BB(1);
    RC(uint8_t(v));
  } else {
    BB(0);
    RS(v);
  }
}

// Prefix 3 is never written, because BitReader::BL rejects it.
void BitWriter::BL(uint32_t v) {
  if (v == 0) {
    BB(2);
  } else if (v < 256) {
    BB(1);
    RC(uint8_t(v));
  } else {
    BB(0);
    RL(v);
  }
}

// Writes the count of significant bytes, then those bytes low first. 0x1234 gives the count bits
// 010 followed by 0x34 0x12.
void BitWriter::BLL(uint64_t v) {
  unsigned count = 0;
  for (uint64_t t = v; t; t >>= 8) ++count;
  bits(count, 3);
  for (unsigned i = 0; i < count; ++i) RC(uint8_t(v >> (8 * i)));
}

// Compares bit patterns, so only exact +0.0 and 1.0 take the short forms, and -0.0 is written in
// full.
void BitWriter::BD(double v) {
  uint64_t raw, one, zero = 0;
  const double d1 = 1.0;
  std::memcpy(&raw, &v, 8);
  std::memcpy(&one, &d1, 8);
  if (raw == one) {
    BB(1);
  } else if (raw == zero) {
    BB(2);
  } else {
    BB(0);
    RD(v);
  }
}

// Picks the smallest prefix whose untouched bytes match fallback. Bytes 4 and 5 are written before
// 0 to 3, the order DD reads them.
void BitWriter::DD(double v, double fallback) {
  uint8_t a[8], f[8];
  std::memcpy(a, &v, 8);
  std::memcpy(f, &fallback, 8);
  if (std::memcmp(a, f, 8) == 0) {
    BB(0);
  } else if (std::memcmp(a + 4, f + 4, 4) == 0) {
    BB(1);
    for (int i = 0; i < 4; ++i) RC(a[i]);
  } else if (std::memcmp(a + 6, f + 6, 2) == 0) {
    BB(2);
    RC(a[4]);
    RC(a[5]);
    for (int i = 0; i < 4; ++i) RC(a[i]);
  } else {
    BB(3);
    RD(v);
  }
}

// Only +0.0 uses the flag, while -0.0 fails the signbit test and goes through BD.
void BitWriter::BT(double v) {
  if (v == 0.0 && !std::signbit(v)) {
    B(true);
  } else {
    B(false);
    BD(v);
  }
}

// The default (0, 0, 1) is matched by bit pattern, so a -0.0 component forces the full BD3.
void BitWriter::BE(const Point3& v) {
  uint64_t z;
  const double one = 1.0;
  uint64_t one_raw, x_raw, y_raw;
  std::memcpy(&z, &v.z, 8);
  std::memcpy(&one_raw, &one, 8);
  std::memcpy(&x_raw, &v.x, 8);
  std::memcpy(&y_raw, &v.y, 8);
  if (x_raw == 0 && y_raw == 0 && z == one_raw) {
    B(true);
  } else {
    B(false);
    BD3(v);
  }
}

void BitWriter::BD3(const Point3& v) {
  BD(v.x);
  BD(v.y);
  BD(v.z);
}
void BitWriter::RD2(const Point3& v) {
  RD(v.x);
  RD(v.y);
}

// Sets the high bit while more groups remain. 150 becomes 0x96 0x01, and 0 becomes the single byte
// 0x00.
void BitWriter::UMC(uint64_t v) {
  do {
    uint8_t b = uint8_t(v & 0x7f);
    v >>= 7;
    if (v) b |= 0x80;
    RC(b);
  } while (v);
}

// Writes the magnitude, with 0x40 of the final byte as the sign, so -5 becomes the single byte
// 0x45.
void BitWriter::MC(int64_t v) {
  const bool negative = v < 0;
  uint64_t m = negative ? uint64_t(-v) : uint64_t(v);
  // 7 bits per byte; the last byte holds 6 bits and the sign.
  while (m >= 0x40) {
    RC(uint8_t(0x80 | (m & 0x7f)));
    m >>= 7;
  }
  RC(uint8_t(m | (negative ? 0x40 : 0)));
}

// 0x8000 becomes the words 0x8000 and 0x0001, since bit 15 of each word marks continuation.
void BitWriter::MS(uint32_t v) {
  while (v >= 0x8000) {
    RS(uint16_t(0x8000 | (v & 0x7fff)));
    v >>= 15;
  }
  RS(uint16_t(v));
}

// Code 5 with value 300 gives 0x52 0x01 0x2C, and value 0 writes only the head byte.
void BitWriter::H(uint8_t code, uint64_t value) {
  unsigned count = 0;
  for (uint64_t t = value; t; t >>= 8) ++count;
  RC(uint8_t((code << 4) | count));
  for (unsigned i = count; i-- > 0;) RC(uint8_t(value >> (8 * i)));
}

// The lead byte picks the length, and continuation bytes are masked but not validated. A lead byte
// with too few bytes after it becomes U+FFFD and advances one byte.
std::u16string utf8_to_utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1f) << 6) | (uint8_t(s[i + 1]) & 0x3f);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0f) << 12) | ((uint8_t(s[i + 1]) & 0x3f) << 6) | (uint8_t(s[i + 2]) & 0x3f);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((uint8_t(s[i + 1]) & 0x3f) << 12) |
           ((uint8_t(s[i + 2]) & 0x3f) << 6) | (uint8_t(s[i + 3]) & 0x3f);
      len = 4;
    }
    i += len;
    // A code point above 0xFFFF is split into a surrogate pair, so 0x1F600 gives 0xD83D 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3ff)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

void BitWriter::TU(const std::string& utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  // A 16-bit count of UTF-16 units, then the units, with no closing NUL (as AutoCAD writes
  // them).
  if (units.size() > 0xffff) throw DwgError("un texto supera los 65.535 caracteres");
  BS(uint16_t(units.size()));
  for (char16_t u : units) RS(uint16_t(u));
}

void BitWriter::TV(const std::string& utf8) {
  std::string raw;
  // Keeps each UTF-16 unit below 0x100 as its low byte and writes '?' for the rest.
  for (char16_t u : utf8_to_utf16(utf8)) raw.push_back(u < 0x100 ? char(u) : '?');
  // An empty text is a bare length 0 with no NUL. Otherwise the length counts the NUL, so "ab"
  // writes 3, 'a', 'b', 0.
  if (raw.empty()) return BS(0);
  BS(uint16_t(raw.size() + 1));
  for (char c : raw) RC(uint8_t(c));
  RC(0);
}

void BitWriter::CMC(int index, int32_t rgb) {
  // The index, then the colour word whose high byte tells its kind: 0xC0 by layer, 0xC1 by
  // block, 0xC2 true colour, 0xC3 indexed.
  BS(uint16_t(int16_t(index)));
  // A non-negative rgb wins. Otherwise index 256 means by layer, 0 means by block, and any other
  // index is written as its absolute value.
  if (rgb >= 0)
    BL(0xC2000000u | uint32_t(rgb & 0xffffff));
  else if (index == 256)
    BL(0xC0000000u);
  else if (index == 0)
    BL(0xC1000000u);
  else
    BL(0xC3000000u | uint32_t(index < 0 ? -index : index));
  RC(0);  // no colour name, no book name
}

// 0x1F2 is written as prefix 1 and byte 0x02. Values in neither byte range take a full short.
void BitWriter::OT2010(uint16_t type) {
  if (type < 256) {
    BB(0);
    RC(uint8_t(type));
  } else if (type >= 0x1f0 && type < 0x1f0 + 256) {
    BB(1);
    RC(uint8_t(type - 0x1f0));
  } else {
    BB(2);
    RS(type);
  }
}

void BitWriter::bytes_raw(const uint8_t* p, size_t n) {
  // Writing through RC works at any bit offset, not only after align().
  for (size_t i = 0; i < n; ++i) RC(p[i]);
}

}  // namespace dwg
