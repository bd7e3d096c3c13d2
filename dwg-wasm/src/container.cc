/*
 * Splits a DWG file into the raw bytes of its class, handle-map and object sections, choosing the
 * layout from the six-byte version tag. In the 2000 layout, fixed records point straight into the
 * file, and the whole file serves as object data. In 2004 and later, a masked header locates a
 * page map, which yields page addresses, and then a section map, which lists each section's pages;
 * each page is unmasked, checked and decompressed into place. Offsets and lengths from the file
 * pass through need() before use. In lenient mode, failing 2000 records and 2004 data pages are
 * noted in skipped instead of aborting.
 */
#include "container.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "dwg_error.h"
#include "lz77.h"

namespace dwg {

namespace {

// Built from single bytes, so the result does not depend on host byte order or alignment.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32); }

const char* kTruncated = "el archivo está truncado";

// Compares length with what follows offset instead of adding the two, so huge values cannot wrap.
// An offset past the end fails even for length 0.
void need(size_t size, uint64_t offset, uint64_t length) {
  if (offset > size || length > size - offset) throw DwgError(kTruncated);
}

// Sections of the 2000 layout are framed by a 16-byte sentinel and a 32-bit size.
std::vector<uint8_t> framed_section(const uint8_t* data, size_t size, uint64_t at) {
  // The 16 sentinel bytes are skipped unchecked, and the length stored after them bounds the
  // copied body.
  need(size, at, 20);
  const uint32_t length = le32(data + at + 16);
  need(size, at + 20, length);
  return std::vector<uint8_t>(data + at + 20, data + at + 20 + length);
}

Sections read_2000(const uint8_t* data, size_t size, bool lenient) {
  Sections s;
  s.release = Release::R2000;
  need(size, 0, 0x19);
  s.maintenance = data[0x0b];
  // Each record is nine bytes: a section number, a 32-bit file offset and a 32-bit length. Capping
  // the count at 16 keeps the table within 0x19 + 144 bytes.
  const uint32_t count = le32(data + 0x15);
  if (count > 16) throw DwgError("la tabla de secciones declara demasiadas entradas");
  need(size, 0x19, uint64_t(count) * 9);
  bool have_classes = false, have_handles = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* rec = data + 0x19 + i * 9;
    const uint8_t number = rec[0];
    const uint32_t seeker = le32(rec + 1), length = le32(rec + 5);
    // The try covers the bounds checks. In lenient mode an out-of-range record is noted and the
    // loop moves on to the next one.
    try {
      need(size, seeker, length);
      if (number == 1) {
        s.classes = framed_section(data, size, seeker);
        have_classes = true;
        s.scan_from = uint64_t(seeker) + length;
      } else if (number == 2) {
        // The handle map is copied raw, with no sentinel framing.
        s.handles.assign(data + seeker, data + seeker + length);
        have_handles = true;
      }
    } catch (const DwgError&) {
      if (!lenient) throw;
      s.skipped.push_back("sección " + std::to_string(number) + " fuera del archivo");
    }
  }
  if (!have_handles && !lenient) throw DwgError("falta el mapa de objetos");
  if (!have_classes && !lenient) throw DwgError("falta la sección de clases");
  s.objects.assign(data, data + size);
  return s;
}

struct Page {
  int32_t number;
  uint64_t address;
  uint32_t size;
};

constexpr uint32_t kPageMapType = 0x41630e3b;
constexpr uint32_t kSectionMapType = 0x4163003b;
constexpr uint32_t kDataPageType = 0x4163043b;
// No section page of these releases holds more than this decompressed.
constexpr uint64_t kMaxPageBytes = 0x100000;
// A whole section may not claim more than this, whatever its pages say.
constexpr uint64_t kMaxSectionBytes = 512ull << 20;

// The 20-byte header starts with the type, decompressed size, compressed size and method. Method 2
// is inflated by lz77_decompress. Any other method means the page is stored, so it must hold at
// least the decompressed byte count.
std::vector<uint8_t> system_page(const uint8_t* data, size_t size, uint64_t at, uint32_t type) {
  need(size, at, 20);
  const uint8_t* h = data + at;
  if (le32(h) != type) throw DwgError("una página del sistema tiene un tipo inesperado");
  const uint32_t decompressed = le32(h + 4), compressed = le32(h + 8), method = le32(h + 12);
  // 16 × kMaxPageBytes, 16 MiB, caps what is handed to the decompressor or copied.
  if (decompressed > kMaxPageBytes * 16)
    throw DwgError("una página del sistema es demasiado grande");
  need(size, at + 20, compressed);
  if (method == 2) return lz77_decompress(h + 20, compressed, decompressed);
  if (compressed < decompressed) throw DwgError(kTruncated);
  return std::vector<uint8_t>(h + 20, h + 20 + decompressed);
}

struct SectionInfo {
  std::string name;
  uint64_t size = 0;
  uint32_t max_page = 0;
  bool compressed = false;
  bool encrypted = false;
  struct Part {
    int32_t page;
    uint32_t data_size;
    uint64_t offset;
  };
  std::vector<Part> parts;
};

Sections read_2004(const uint8_t* data, size_t size, Release release, bool lenient) {
  Sections s;
  s.release = release;
  need(size, 0, 0x80 + 0x6c);
  s.maintenance = data[0x0b];
  uint8_t header[0x6c];
  std::memcpy(header, data + 0x80, sizeof header);
  xor_header_mask(header, sizeof header);
  if (std::memcmp(header, "AcFssFcAJMB", 11) != 0)
    throw DwgError("la cabecera cifrada del archivo no es válida");
  const uint32_t section_map_id = le32(header + 0x5c);
  // The stored address is relative to 0x100.
  const uint64_t page_map_address = le64(header + 0x54) + 0x100;

  // Page map: page number → address; addresses run on from 0x100 in the order listed.
  const std::vector<uint8_t> map = system_page(data, size, page_map_address, kPageMapType);
  std::map<int32_t, Page> pages;
  uint64_t address = 0x100;
  // Entries are eight bytes: a number and a length. A negative number marks a gap followed by 16
  // more bytes, yet its length still advances address. Entries (1, 0x7400) and (2, 0x80) put page
  // 1 at 0x100 and page 2 at 0x7500. A repeated number keeps the later address.
  for (size_t at = 0; at + 8 <= map.size();) {
    const int32_t number = int32_t(le32(map.data() + at));
    const uint32_t length = le32(map.data() + at + 4);
    at += 8;
    if (number >= 0)
      pages[number] = {number, address, length};
    else
      at += 16;  // a gap: parent, left, right and a zero
    address += length;
  }
  auto page_at = [&](int32_t number) -> const Page& {
    auto it = pages.find(number);
    if (it == pages.end()) throw DwgError("una página citada no está en el mapa de páginas");
    return it->second;
  };

  const std::vector<uint8_t> smap =
      system_page(data, size, page_at(int32_t(section_map_id)).address, kSectionMapType);
  // The first word of the 20-byte map header is the number of descriptions.
  if (smap.size() < 20) throw DwgError("el mapa de secciones está vacío");
  const uint32_t descriptions = le32(smap.data());
  std::vector<SectionInfo> infos;
  size_t at = 20;
  for (uint32_t d = 0; d < descriptions; ++d) {
    // Each description is 96 bytes: size at 0, page count at 8 and max page at 12. Compression is
    // at 20 and encryption at 28, and a name of up to 64 bytes sits at 32. at never passes
    // smap.size(), so this subtraction cannot wrap.
    if (smap.size() - at < 96) throw DwgError("el mapa de secciones está truncado");
    const uint8_t* p = smap.data() + at;
    SectionInfo info;
    info.size = le64(p);
    const uint32_t page_count = le32(p + 8);
    info.max_page = le32(p + 12);
    info.compressed = le32(p + 20) == 2;
    info.encrypted = le32(p + 28) == 1;
    const char* name = reinterpret_cast<const char*>(p + 32);
    info.name.assign(name, strnlen(name, 64));
    at += 96;
    // Dividing rather than multiplying page_count by 16 keeps this test free of overflow.
    if (page_count > (smap.size() - at) / 16) throw DwgError("el mapa de secciones está truncado");
    for (uint32_t k = 0; k < page_count; ++k) {
      const uint8_t* q = smap.data() + at;
      info.parts.push_back({int32_t(le32(q)), le32(q + 4), le64(q + 8)});
      at += 16;
    }
    infos.push_back(std::move(info));
  }

  // Uses the first description with the matching name. A missing section throws only when required
  // and otherwise yields an empty vector.
  auto load = [&](const std::string& name, bool required) -> std::vector<uint8_t> {
    auto it = std::find_if(infos.begin(), infos.end(), [&](auto& i) { return i.name == name; });
    if (it == infos.end()) {
      if (required) throw DwgError("falta la sección " + name);
      return {};
    }
    const SectionInfo& info = *it;
    if (info.encrypted) throw DwgError("la sección " + name + " está cifrada");
    if (info.max_page > kMaxPageBytes)
      throw DwgError("la sección " + name + " declara páginas enormes");
    // A section may not outgrow its part count times max_page, nor 512 MiB. Three parts with
    // max_page 0x7400 allow 0x15C00 bytes.
    const uint64_t limit =
        std::min<uint64_t>(uint64_t(info.parts.size()) * info.max_page, kMaxSectionBytes);
    if (info.size > limit) throw DwgError("la sección " + name + " declara un tamaño imposible");
    // Zero-filled, so pages skipped in lenient mode leave zeros in their place.
    std::vector<uint8_t> out(size_t(info.size), 0);
    for (const auto& part : info.parts) {
      try {
        const Page& page = page_at(part.page);
        need(size, page.address, 32);
        uint8_t head[32];
        std::memcpy(head, data + page.address, 32);
        // All eight header words are XORed with a mask that depends on the page's own file
        // address.
        const uint32_t mask = 0x4164536bu ^ uint32_t(page.address);
        for (int w = 0; w < 8; ++w) {
          const uint32_t v = le32(head + w * 4) ^ mask;
          std::memcpy(head + w * 4, &v, 4);
        }
        if (le32(head) != kDataPageType) throw DwgError("una página de datos está dañada");
        // Word 2 of the unmasked header is the stored byte count, checked against the file before
        // any read.
        const uint32_t stored = le32(head + 8);
        need(size, page.address + 32, stored);
        if (part.offset > out.size()) throw DwgError("una página cae fuera de su sección");
        // room is what is left of the section after this page's offset. Decompressed output is
        // capped at max_page and then cut to room, so no page writes past out.
        const size_t room = out.size() - size_t(part.offset);
        std::vector<uint8_t> bytes;
        if (info.compressed) {
          bytes = lz77_decompress(data + page.address + 32, stored, info.max_page);
          if (bytes.size() > room) bytes.resize(room);
        } else {
          bytes.assign(data + page.address + 32,
                       data + page.address + 32 + std::min<size_t>(stored, room));
        }
        std::copy(bytes.begin(), bytes.end(), out.begin() + ptrdiff_t(part.offset));
      } catch (const DwgError& e) {
        // Strict mode rethrows with the section name appended. Lenient mode logs the page and goes
        // on to the next part.
        if (!lenient) throw DwgError(std::string(e.what()) + " (" + name + ")");
        s.skipped.push_back("página " + std::to_string(part.page) + " de " + name + ": " +
                            e.what());
      }
    }
    return out;
  };

  // Classes may be absent only in lenient mode. Their first 20 bytes are dropped, and a shorter
  // section leaves classes empty.
  std::vector<uint8_t> classes = load("AcDb:Classes", !lenient);
  if (classes.size() >= 20) s.classes.assign(classes.begin() + 20, classes.end());
  // Handles and objects stay required even in lenient mode.
  s.handles = load("AcDb:Handles", true);
  s.objects = load("AcDb:AcDbObjects", true);
  return s;
}

}  // namespace

// Steps a linear congruential sequence from seed 1 with 32-bit wraparound and XORs each byte with
// bits 16 to 23 of the new state. Applying it twice restores the input.
void xor_header_mask(uint8_t* bytes, size_t size) {
  uint32_t seed = 1;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 0x343fd + 0x269ec3;
    bytes[i] ^= uint8_t(seed >> 16);
  }
}

Release release_of(const uint8_t* data, size_t size) {
  // Requires the AC10 prefix and six bytes, and the full six-character tag must then match one of
  // the listed tags exactly.
  if (size < 6 || std::memcmp(data, "AC10", 4) != 0)
    throw DwgError("el archivo no tiene una cabecera DWG");
  const std::string tag(reinterpret_cast<const char*>(data), 6);
  if (tag == "AC1015") return Release::R2000;
  if (tag == "AC1018") return Release::R2004;
  if (tag == "AC1021") return Release::R2007;
  if (tag == "AC1024") return Release::R2010;
  if (tag == "AC1027") return Release::R2013;
  if (tag == "AC1032") return Release::R2018;
  throw DwgError("la versión " + tag + " no está admitida");
}

Sections read_sections(const uint8_t* data, size_t size, bool lenient) {
  const Release release = release_of(data, size);
  if (release == Release::R2000) return read_2000(data, size, lenient);
  // AC1021 is recognised by release_of but refused here. Every other release takes the 2004 page
  // layout.
  if (release == Release::R2007) throw DwgError("la versión AC1021 (2007) no está admitida");
  return read_2004(data, size, release, lenient);
}

}  // namespace dwg
