// The section layer of a DWG file: finds the classes, the object map and the object stream of
// the 2000 layout (sections at fixed offsets) and of the 2004+ layout (compressed pages behind
// an encrypted header, a page map and a section map). Sizes and offsets read from the file are
// checked against the bytes present before any allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dwg {

enum class Release { R2000 = 15, R2004 = 18, R2007 = 21, R2010 = 24, R2013 = 27, R2018 = 32 };

struct Sections {
  Release release = Release::R2000;
  uint8_t maintenance = 0;
  std::vector<uint8_t> classes;  // the classes data, after its sentinel and size
  std::vector<uint8_t> handles;  // the object map
  // The object stream; in the 2000 layout object map offsets point into the whole file, so
  // this is the file itself.
  std::vector<uint8_t> objects;
  // Where objects may begin (2000 layout): the lenient read scans from here when the object
  // map is lost.
  uint64_t scan_from = 0;
  // Pages or sections skipped by a lenient read, in Spanish, for the report.
  std::vector<std::string> skipped;
};

// Reads the release from the first six bytes; throws DwgError for an unknown one.
Release release_of(const uint8_t* data, size_t size);

// `lenient`: a damaged page or section is left as zeros and noted in `skipped` instead of
// failing the whole read.
Sections read_sections(const uint8_t* data, size_t size, bool lenient);

// The byte mask of the 2004+ encrypted header (0x6C bytes at 0x80).
void xor_header_mask(uint8_t* bytes, size_t size);

}  // namespace dwg
