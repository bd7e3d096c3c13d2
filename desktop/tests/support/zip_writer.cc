/*
 * Writes zip archives in memory for tests, using zlib for compression and CRC-32. makeZip appends
 * each entry's local header and data to the output while it builds that entry's central record in
 * a second string. It then appends the directory and the end record that points at it. Declared
 * size and CRC can be forged per entry through ZipFile, so damaged archives are made the same way
 * as good ones.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace korvadelo::testing {
namespace {

// Zip fields are little-endian, so the low byte is written first.
void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string rawDeflate(const std::string& data) {
  z_stream s{};
  // Negative window bits give a raw deflate stream, with no zlib header or trailer, as zip method
  // 8 stores it. The call uses level 9 and memory level 8.
  if (deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound sizes the buffer so that a single Z_FINISH call completes the whole stream.
  std::string out(deflateBound(&s, data.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

}  // namespace

std::string makeZip(const std::vector<ZipFile>& files) {
  std::string out, central;
  for (const auto& f : files) {
    const std::string stored = f.deflate ? rawDeflate(f.content) : f.content;
    // The CRC is computed on the uncompressed content and then XORed with crcFlip, so a flip of 0
    // leaves it correct.
    const auto crc = f.crcFlip ^ static_cast<std::uint32_t>(
                                     crc32(0, reinterpret_cast<const Bytef*>(f.content.data()),
                                           static_cast<uInt>(f.content.size())));
    // The uncompressed size is the declared one when given, else the real length. The compressed
    // size written is always the real stored length.
    const std::uint32_t size =
        f.declaredSize.value_or(static_cast<std::uint32_t>(f.content.size()));
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint16_t method = f.deflate ? 8 : 0;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0x0800);  // names are UTF-8
    put16(out, method);
    // Time comes before date in both headers, as the format orders them.
    put16(out, f.dosTime);
    put16(out, f.dosDate);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(stored.size()));
    put32(out, size);
    put16(out, static_cast<std::uint16_t>(f.name.size()));
    // The extra field length is 0, so data starts at offset + 30 + name length. For "a.txt" that
    // is byte 35 of the first entry.
    put16(out, 0);
    out += f.name;
    out += stored;

    put32(central, 0x02014b50);
    // Version made by and version needed to extract, both 20.
    put16(central, 20);
    put16(central, 20);
    put16(central, 0x0800);
    put16(central, method);
    put16(central, f.dosTime);
    put16(central, f.dosDate);
    put32(central, crc);
    put32(central, static_cast<std::uint32_t>(stored.size()));
    put32(central, size);
    put16(central, static_cast<std::uint16_t>(f.name.size()));
    // Extra length, comment length, disk number start, and internal and external attributes are
    // all zero. The local header's offset follows them.
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += f.name;
  }
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  // The end record takes 22 bytes: disk numbers 0, entry counts for this disk and in total,
  // directory size and offset, and a comment length of 0 in its last two bytes.
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(files.size()));
  put16(out, static_cast<std::uint16_t>(files.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

std::vector<ZipFile> validArchiveFiles() {
  return {
      {"index.html",
       "<!doctype html><script>window.KORVADELO_ULMACAD_URL71 = location.origin + "
       "\"/ulmacad/editor/\";</script><button id=\"coordination-launch71\">2D</button>"},
      {"ulmacad/editor/index.html", "<!doctype html><title>2D</title>"},
      {"ulmacad/editor/coordination-live71.js", "window.live = 1;\n"},
  };
}

}  // namespace korvadelo::testing
