/*
 * Decodes DWG bit codes from a byte span, reading each byte most significant bit first, while pos_
 * counts bits from the start of the span. Every read reaches the data through bits(), which calls
 * need() first, so running past size_bits_ throws DwgError. set_end() can only lower that limit.
 * Fixed-width values are assembled little-endian, and the compressed codes choose their form from
 * a two-bit prefix. The text readers build UTF-8 through cp1252_to_utf8 and append_utf8.
 */
#include "bit_reader.h"

#include <cstring>

#include "dwg_error.h"

namespace dwg {

namespace {
// Shared by need(), seek() and skip_bytes(), so every overrun reports the same message.
const char* kPastEnd = "los datos terminan antes de lo que declara el archivo";
}

void BitReader::need(uint64_t count) const {
  // Checks count against size_bits_ before subtracting, so pos_ + count is never formed and cannot
  // wrap. With size_bits_ 80 and pos_ 78, a request for 4 bits fails because 78 > 76.
  if (count > size_bits_ || pos_ > size_bits_ - count) throw DwgError(kPastEnd);
}

void BitReader::seek(uint64_t bit) {
  if (bit > size_bits_) throw DwgError(kPastEnd);
  pos_ = bit;
}

void BitReader::set_end(uint64_t bits) {
  // Only ever lowers the limit, so a declared object size can narrow reads but never extend them
  // past the buffer.
  if (bits < size_bits_) size_bits_ = bits;
}

// Bit p lives in byte p >> 3 at shift 7 - (p & 7). With byte 0xA0 at pos_ 0, bits(3) returns 0b101
// = 5 and leaves pos_ at 3.
uint64_t BitReader::bits(unsigned count) {
  need(count);
  uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) {
    const uint64_t p = pos_ + i;
    value = (value << 1) | ((data_[p >> 3] >> (7 - (p & 7))) & 1u);
  }
  pos_ += count;
  return value;
}

bool BitReader::B() { return bits(1) != 0; }
unsigned BitReader::BB() { return unsigned(bits(2)); }
// Yields 0 for "0", 2 for "10", 6 for "110" and 7 for "111".
unsigned BitReader::B3() {
  unsigned value = 0;
  for (int i = 0; i < 3; ++i) {
    const unsigned b = B();
    value = (value << 1) | b;
    if (!b) break;
  }
  return value;
}
uint8_t BitReader::RC() { return uint8_t(bits(8)); }
// Holding the first byte in lo fixes the read order: the first byte read is the low one, and two
// RC() calls in one expression would leave that order unspecified.
uint16_t BitReader::RS() {
  const uint16_t lo = RC();
  return uint16_t(lo | (uint16_t(RC()) << 8));
}
uint32_t BitReader::RL() {
  const uint32_t lo = RS();
  return lo | (uint32_t(RS()) << 16);
}
uint64_t BitReader::RLL() {
  const uint64_t lo = RL();
  return lo | (uint64_t(RL()) << 32);
}
double BitReader::RD() {
  const uint64_t raw = RLL();
  double d;
  std::memcpy(&d, &raw, sizeof d);
  return d;
}
// Prefix 0 reads a full 16-bit value and 1 reads one byte. Prefix 2 gives 0 and 3 gives 256, and
// neither reads further bits.
uint16_t BitReader::BS() {
  switch (BB()) {
    case 0:
      return RS();
    case 1:
      return RC();
    case 2:
      return 0;
    default:
      return 256;
  }
}
uint32_t BitReader::BL() {
  switch (BB()) {
    case 0:
      return RL();
    case 1:
      return RC();
    case 2:
      return 0;
    default:
      throw DwgError("código de entero largo no válido");
  }
}
// A 3-bit byte count from 0 to 7 is followed by that many bytes, low byte first. Count 2 with
// bytes 0x34 0x12 gives 0x1234.
uint64_t BitReader::BLL() {
  const unsigned count = unsigned(bits(3));
  uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) value |= uint64_t(RC()) << (8 * i);
  return value;
}
double BitReader::BD() {
  switch (BB()) {
    case 0:
      return RD();
    case 1:
      return 1.0;
    case 2:
      return 0.0;
    default:
      throw DwgError("código de número real no válido");
  }
}
// Prefix 0 keeps fallback and 1 replaces its first four bytes. Prefix 2 replaces bytes 4 and 5 and
// then 0 to 3, and 3 reads a whole RD. Byte positions are those of the double in memory.
double BitReader::DD(double fallback) {
  uint8_t raw[8];
  std::memcpy(raw, &fallback, 8);
  switch (BB()) {
    case 0:
      return fallback;
    case 1:
      for (int i = 0; i < 4; ++i) raw[i] = RC();
      break;
    case 2:
      raw[4] = RC();
      raw[5] = RC();
      for (int i = 0; i < 4; ++i) raw[i] = RC();
      break;
    default:
      return RD();
  }
  double d;
  std::memcpy(&d, raw, 8);
  return d;
}
double BitReader::BT() { return B() ? 0.0 : BD(); }
Point3 BitReader::BE() {
  if (B()) return {0, 0, 1};
  return BD3();
}
Point3 BitReader::BD3() {
  Point3 p;
  p.x = BD();
  p.y = BD();
  p.z = BD();
  return p;
}
Point3 BitReader::RD2() {
  Point3 p;
  p.x = RD();
  p.y = RD();
  return p;
}
// Each byte carries seven bits, lowest group first, and its high bit means another byte follows.
// 0x96 0x01 gives 0x16 + (1 << 7) = 150. More than ten bytes throw.
uint64_t BitReader::UMC() {
  uint64_t value = 0;
  for (unsigned shift = 0; shift < 64; shift += 7) {
    const uint8_t b = RC();
    value |= uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80)) return value;
  }
  throw DwgError("entero modular demasiado largo");
}
// Continuation bytes carry seven bits, while the last carries six, with 0x40 as the sign. The
// single byte 0x45 gives -5. Nine bytes without an end throw.
int64_t BitReader::MC() {
  uint64_t value = 0;
  for (unsigned shift = 0; shift < 63; shift += 7) {
    const uint8_t b = RC();
    if (!(b & 0x80)) {
      value |= uint64_t(b & 0x3f) << shift;
      const int64_t v = int64_t(value);
      return (b & 0x40) ? -v : v;
    }
    value |= uint64_t(b & 0x7f) << shift;
  }
  throw DwgError("entero modular demasiado largo");
}
// Each 16-bit word carries fifteen bits, lowest group first, and bit 15 marks continuation. A
// third word that still continues throws.
uint32_t BitReader::MS() {
  uint32_t value = 0;
  for (unsigned shift = 0; shift < 32; shift += 15) {
    const uint16_t w = RS();
    value |= uint32_t(w & 0x7fff) << shift;
    if (!(w & 0x8000)) return value;
  }
  throw DwgError("tamaño modular demasiado largo");
}
// The high nibble is the code and the low nibble counts the value bytes, which come most
// significant first. Head 0x52 followed by 0x01 0x2C gives code 5 and value 300. A count above 8
// cannot fit 64 bits.
Handle BitReader::H() {
  Handle h;
  const uint8_t head = RC();
  h.code = head >> 4;
  const unsigned counter = head & 0x0f;
  if (counter > 8) throw DwgError("referencia de objeto no válida");
  for (unsigned i = 0; i < counter; ++i) h.value = (h.value << 8) | RC();
  return h;
}
// Code 6 gives owner + 1 and code 8 gives owner - 1. Codes 0xA and 0xC add or subtract the value,
// and any other code is an absolute handle. Owner 0x20 with code 0xC and value 3 gives 0x1D. The
// arithmetic is unsigned and wraps.
uint64_t BitReader::resolve(const Handle& h, uint64_t owner) {
  switch (h.code) {
    case 0x6:
      return owner + 1;
    case 0x8:
      return owner - 1;
    case 0xA:
      return owner + h.value;
    case 0xC:
      return owner - h.value;
    default:
      return h.value;
  }
}
std::string BitReader::TV() {
  const uint16_t length = BS();
  // Checking all length bytes at once fails before any of them is reserved or read.
  need(uint64_t(length) * 8);
  std::string raw;
  raw.reserve(length);
  for (uint16_t i = 0; i < length; ++i) raw.push_back(char(RC()));
  // Texts of these releases end with a NUL that is counted in the length.
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  return cp1252_to_utf8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}
// A NUL unit is dropped wherever it occurs, not only at the end.
std::string BitReader::TU() {
  const uint16_t length = BS();
  need(uint64_t(length) * 16);
  std::string out;
  for (uint16_t i = 0; i < length; ++i) {
    uint32_t unit = RS();
    // A high surrogate is paired only while another unit remains. D83D followed by DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
      const uint32_t low = RS();
      ++i;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    if (unit == 0) continue;
    append_utf8(out, unit);
  }
  return out;
}
// Prefix 0 reads one byte, and prefix 1 reads one byte offset by 0x1F0, so 0x02 gives 0x1F2.
// Prefixes 2 and 3 read a full short.
uint16_t BitReader::OT2010() {
  switch (BB()) {
    case 0:
      return RC();
    case 1:
      return uint16_t(RC() + 0x1f0);
    default:
      return RS();
  }
}
void BitReader::skip_bytes(uint64_t count) {
  // This first test keeps count * 8 from overflowing before need() weighs it against the position.
  if (count > size_bits_ / 8) throw DwgError(kPastEnd);
  need(count * 8);
  pos_ += count * 8;
}

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(char(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(char(0x80 | (cp & 0x3f)));
  }
}

// Bytes below 0x80 pass through, 0x80 to 0x9F go through kHigh, and 0xA0 to 0xFF become the code
// point of equal value. Each input byte yields at least one output byte, so size is a lower bound
// for reserve.
std::string cp1252_to_utf8(const uint8_t* bytes, size_t size) {
  // The 0x80..0x9F row of Windows-1252; the rest of the upper half is Latin-1.
  static const uint16_t kHigh[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  std::string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    if (b < 0x80)
      out.push_back(char(b));
    else if (b < 0xA0)
      append_utf8(out, kHigh[b - 0x80]);
    else
      append_utf8(out, b);
  }
  return out;
}

}  // namespace dwg
