/*
 * Decompresses and compresses a byte-oriented LZ77 stream: an optional opening literal run, then
 * opcodes that each encode a back-reference's length and distance plus a count of literals after
 * it, closed by opcode 0x11. The decoder checks every read against the input and every write
 * against the expected size, throwing DwgError on any breach. The encoder finds matches through
 * hash chains over three-byte prefixes in a 0x4000-byte window. It holds each match until the
 * literals behind it are counted, since small counts live in the match's own bytes.
 */
#include "lz77.h"

#include <algorithm>
#include <array>

#include "dwg_error.h"

namespace dwg {

namespace {

const char* kBroken = "una página comprimida está dañada";

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t next() {
    if (pos_ >= size_) throw DwgError(kBroken);
    return data_[pos_++];
  }
  const uint8_t* take(size_t count) {
    if (count > size_ - pos_) throw DwgError(kBroken);
    const uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Opcodes 1 to 15 give 4 to 18 literals. Opcode 0 adds 0xff per further zero byte, plus the final
// byte, to 0x0f, so 00 05 means 15 + 5 + 3 = 23.
size_t literal_length(Input& in, uint8_t op) {
  if (op != 0) return size_t(op) + 3;
  size_t total = 0x0f;
  uint8_t b;
  while ((b = in.next()) == 0) total += 0xff;
  return total + b + 3;
}

// Each zero byte extends the count by 0xff, so 00 00 07 gives 0xff + 0xff + 7 = 517.
size_t long_count(Input& in) {
  uint8_t b = in.next();
  if (b != 0) return b;
  size_t total = 0xff;
  while ((b = in.next()) == 0) total += 0xff;
  return total + b;
}

// Two bytes holding a 14-bit offset and, in the low two bits, a count of literals that follow.
size_t two_byte_offset(Input& in, size_t& literals) {
  const uint8_t first = in.next();
  const uint8_t second = in.next();
  literals = first & 3;
  // For example, first 0x0D and second 0x02 give one literal and offset 3 | 128 = 131.
  return size_t(first >> 2) | (size_t(second) << 6);
}

}  // namespace

std::vector<uint8_t> lz77_decompress(const uint8_t* data, size_t size, size_t expected) {
  std::vector<uint8_t> out;
  out.reserve(expected);
  Input in(data, size);
  auto copy_literals = [&](size_t count) {
    if (count > expected - out.size()) throw DwgError(kBroken);
    const uint8_t* p = in.take(count);
    out.insert(out.end(), p, p + count);
  };
  uint8_t op = in.next();
  // At the start, an opcode with a zero high nibble is a literal run rather than a match.
  if ((op & 0xf0) == 0) {
    copy_literals(literal_length(in, op));
    op = in.next();
  }
  // 0x11 ends the stream; any other opcode below 0x10 in this position is rejected.
  while (op != 0x11) {
    size_t count = 0, distance = 0, literals = 0;
    if (op == 0x10 || (op >= 0x12 && op <= 0x1f)) {
      // The 0x10 family adds 0x4000 to its distance; lz77_compress below never writes it.
      count = op == 0x10 ? long_count(in) + 9 : size_t(op & 0x0f) + 2;
      distance = two_byte_offset(in, literals) + 0x4000;
    } else if (op >= 0x20 && op <= 0x3f) {
      count = op == 0x20 ? long_count(in) + 0x21 : size_t(op) - 0x1e;
      distance = two_byte_offset(in, literals) + 1;
    } else if (op >= 0x40) {
      count = size_t(op >> 4) - 1;
      const uint8_t op2 = in.next();
      // For example, 45 03 gives count 3, distance ((3 << 2) | 1) + 1 = 14 and one literal after.
      distance = ((size_t(op2) << 2) | ((op & 0x0c) >> 2)) + 1;
      literals = op & 3;
    } else {
      throw DwgError(kBroken);
    }
    if (distance > out.size() || count > expected - out.size()) throw DwgError(kBroken);
    // Byte by byte: a match may overlap the bytes it is producing.
    size_t from = out.size() - distance;
    for (size_t i = 0; i < count; ++i) out.push_back(out[from + i]);
    // Literals counted in the match bits are copied at once; with none, the next opcode may open a
    // longer run of its own.
    if (literals == 0) {
      op = in.next();
      if ((op & 0xf0) == 0) {
        copy_literals(literal_length(in, op));
        op = in.next();
      }
    } else {
      copy_literals(literals);
      op = in.next();
    }
  }
  return out;
}

namespace {

// Zero bytes mark extension, so a value of 0 cannot be written; 517 becomes 00 00 07.
void put_extended(std::vector<uint8_t>& out, size_t value) {  // value >= 1
  if (value <= 0xff) {
    out.push_back(uint8_t(value));
    return;
  }
  out.push_back(0);
  value -= 0xff;
  while (value > 0xff) {
    out.push_back(0);
    value -= 0xff;
  }
  out.push_back(uint8_t(value));
}

// Runs of 1 to 3 literals go through a match's low bits instead, so a run here has at least 4
// bytes; a 19-byte run opens with 00 01.
void put_literal_run(std::vector<uint8_t>& out, const uint8_t* p, size_t count) {  // count >= 4
  if (count <= 18) {
    out.push_back(uint8_t(count - 3));
  } else {
    out.push_back(0);
    size_t value = count - 3 - 0x0f;
    while (value > 0xff) {
      out.push_back(0);
      value -= 0xff;
    }
    out.push_back(uint8_t(value));
  }
  out.insert(out.end(), p, p + count);
}

constexpr size_t kWindow = 0x4000;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 0x400;

}  // namespace

std::vector<uint8_t> lz77_compress(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  if (size == 0) {
    out.push_back(0x11);
    return out;
  }
  if (size < 4) throw DwgError("bloque demasiado corto para comprimir");
  // head maps a 15-bit hash of three bytes to the latest position having it, and prev links each
  // position to the earlier one with the same hash.
  std::vector<int64_t> head(1 << 15, -1), prev(size, -1);
  auto hash = [&](size_t i) {
    return ((size_t(data[i]) << 10) ^ (size_t(data[i + 1]) << 5) ^ data[i + 2]) & 0x7fff;
  };
  auto insert = [&](size_t i) {
    if (i + 2 >= size) return;
    const size_t h = hash(i);
    prev[i] = head[h];
    head[h] = int64_t(i);
  };
  size_t pos = 0, literal_start = 0;
  // The pending match, whose literal count is only known once the next match is found.
  size_t match_len = 0, match_dist = 0;
  bool have_match = false;
  auto emit_match = [&](size_t literals) {
    // More than three literals cannot fit in the two low bits, so 0 goes there and a full literal
    // run follows.
    const size_t lit_bits = literals <= 3 ? literals : 0;
    const size_t v = match_dist - 1;
    // The short form covers lengths 3 to 14 within 0x400 bytes. Length 3 at distance 14 with one
    // literal after gives 45 03.
    if (match_len <= 14 && match_dist <= 0x400) {
      out.push_back(uint8_t(((match_len + 1) << 4) | ((v & 3) << 2) | lit_bits));
      out.push_back(uint8_t(v >> 2));
    } else {
      if (match_len <= 33) {
        out.push_back(uint8_t(match_len + 0x1e));
      } else {
        out.push_back(0x20);
        put_extended(out, match_len - 0x21);
      }
      out.push_back(uint8_t(((v & 0x3f) << 2) | lit_bits));
      out.push_back(uint8_t(v >> 6));
    }
  };
  auto flush_literals = [&](size_t end) {
    const size_t count = end - literal_start;
    if (have_match) {
      emit_match(count);
      if (count > 3)
        put_literal_run(out, data + literal_start, count);
      else
        out.insert(out.end(), data + literal_start, data + end);
    } else if (count > 0) {
      put_literal_run(out, data + literal_start, count);
    }
  };
  // The stream opens with a literal run of at least four bytes.
  for (; pos < 4; ++pos) insert(pos);
  while (pos < size) {
    size_t best_len = 0, best_dist = 0;
    if (pos + kMinMatch <= size) {
      int64_t cand = head[hash(pos)];
      // Up to 32 candidates are tried, nearest first, and once one is beyond the window all later
      // ones are too. A match may run into the bytes at pos, which the decoder's byte-by-byte copy
      // reproduces.
      for (int chain = 0; cand >= 0 && chain < 32; ++chain, cand = prev[size_t(cand)]) {
        const size_t dist = pos - size_t(cand);
        if (dist > kWindow) break;
        size_t len = 0;
        const size_t limit = std::min(kMaxMatch, size - pos);
        while (len < limit && data[size_t(cand) + len] == data[pos + len]) ++len;
        if (len > best_len) {
          best_len = len;
          best_dist = dist;
        }
      }
    }
    if (best_len >= kMinMatch) {
      flush_literals(pos);
      have_match = true;
      match_len = best_len;
      match_dist = best_dist;
      for (size_t i = 0; i < best_len; ++i) insert(pos + i);
      pos += best_len;
      literal_start = pos;
    } else {
      insert(pos);
      ++pos;
    }
  }
  // The last match is written with the literals that trail it, then 0x11 closes the stream.
  flush_literals(size);
  out.push_back(0x11);
  return out;
}

}  // namespace dwg
