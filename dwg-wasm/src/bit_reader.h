// Reader of the DWG bit codes over a byte span it does not own. Every read is checked against
// the bits present: running past the end throws DwgError instead of reading foreign memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dwg {

struct Handle {
  uint8_t code = 0;
  uint64_t value = 0;
};

struct Point3 {
  double x = 0, y = 0, z = 0;
};

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_bits_(uint64_t(size) * 8) {}

  uint64_t position() const { return pos_; }
  void seek(uint64_t bit);
  uint64_t size_bits() const { return size_bits_; }
  // Limits reads to the first `bits` bits (the data part of an object, before its handles).
  void set_end(uint64_t bits);
  bool at_end() const { return pos_ >= size_bits_; }

  bool B();
  unsigned BB();
  unsigned B3();  // 1 to 3 bits, stopping at the first 0
  uint8_t RC();
  uint16_t RS();
  uint32_t RL();
  uint64_t RLL();
  double RD();
  uint16_t BS();
  uint32_t BL();
  uint64_t BLL();
  double BD();
  double DD(double fallback);
  double BT();
  Point3 BE();
  Point3 BD3();
  Point3 RD2();
  uint64_t UMC();
  int64_t MC();
  uint32_t MS();
  Handle H();
  // Resolves a handle reference against the handle of the object that holds it.
  static uint64_t resolve(const Handle& h, uint64_t owner);
  // TV: 8-bit text of releases before 2007, decoded as Windows-1252 into UTF-8.
  std::string TV();
  // TU: UTF-16 text of 2007 and later.
  std::string TU();
  uint16_t OT2010();
  void skip_bytes(uint64_t count);

 private:
  void need(uint64_t bits) const;
  uint64_t bits(unsigned count);

  const uint8_t* data_;
  uint64_t size_bits_;
  uint64_t pos_ = 0;
};

std::string cp1252_to_utf8(const uint8_t* bytes, size_t size);
void append_utf8(std::string& out, uint32_t code_point);

}  // namespace dwg
