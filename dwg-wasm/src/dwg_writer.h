// Writing DWG release AC1032 (the 2018 format) from a small drawing model read from DXF text:
// the file header with its encrypted block, the page map and section map, compressed data
// pages, and the sections AcDb:Header, AcDb:Classes, AcDb:Handles and AcDb:AcDbObjects, with the
// model and one paper layout and the "*Active" viewport.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dwg {

struct WLayer {
  std::string name;
  int color = 7;  // negative: layer off
  std::string ltype;
};

struct WLtype {
  std::string name;
  std::string description;
  std::vector<double> dashes;
};

struct WStyle {
  std::string name;
  std::string font = "txt.shx";
  std::string bigfont;
  double fixed_height = 0, width = 1, oblique = 0, last_height = 0.2;
  int generation = 0;
};

struct WEntity {
  std::string type;  // DXF entity name
  std::string layer = "0";
  std::string ltype;          // empty: by layer
  int color = 256;            // ACI; 256 by layer, 0 by block
  int32_t rgb = -1;           // true colour 0xRRGGBB, or -1
  int lineweight = -1;        // hundredths of mm; -1 by layer, -2 by block, -3 default
  int32_t transparency = -1;  // DXF 440 value, or -1
  bool paper = false;
  std::vector<std::pair<int, std::string>> codes;  // the entity's own group codes, in order
};

struct WDrawing {
  int insunits = 0;
  std::vector<WLayer> layers;
  std::vector<WLtype> ltypes;
  std::vector<WStyle> styles;
  std::vector<WEntity> entities;
};

// Reads the DXF subset written by the editor (and by most programs): header units, the line
// type, layer and style tables, and the entities section. Throws DwgError on malformed text.
WDrawing parse_dxf(const std::string& text);

// The AC1032 file of a drawing. Entities of kinds this writer does not know are left out;
// `written` (when given) receives the number of entities written.
std::vector<uint8_t> write_dwg(const WDrawing& drawing, size_t* written = nullptr);

// The checksum of 2004+ pages (two running sums modulo 0xFFF1).
uint32_t page_checksum(uint32_t seed, const uint8_t* data, size_t size);

// The page container of an AC1032 file holding the named sections, in order: data pages of at
// most 0x7400 bytes each, compressed, then the section map and the page map.
std::vector<uint8_t> write_container(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections);

}  // namespace dwg
