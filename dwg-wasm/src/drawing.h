// What the reader takes from a DWG: layers, line types, text styles, block definitions and the
// entities of each space, each entity already as its DXF group codes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "container.h"

namespace dwg {

struct DxfEntity {
  std::string type;  // DXF entity name
  uint64_t handle = 0;
  uint64_t owner = 0;         // block record handle, 0 when the entity sits in model space
  bool paper = false;         // in paper space
  uint64_t layer = 0;         // layer handle
  int color = 256;            // ACI, 256 by layer
  int32_t rgb = -1;           // true colour 0xRRGGBB, or -1
  int64_t transparency = -1;  // DXF 440 word, or -1 (by layer)
  std::string body;           // group codes after the common ones, "code\nvalue\n" each
  // Vertices of an old-style polyline, gathered from the VERTEX objects it owns.
  std::vector<double> vertices;  // x, y, bulge triples
};

struct Block {
  std::string name;
  double base[3] = {0, 0, 0};
};

struct Drawing {
  Release release = Release::R2000;
  std::map<uint64_t, std::string> layers;
  std::map<uint64_t, int> layer_colors;
  std::map<uint64_t, std::string> linetypes;
  std::map<uint64_t, std::string> styles;
  std::map<uint64_t, Block> blocks;  // by block record handle
  std::vector<DxfEntity> entities;   // in object map order
  size_t objects_total = 0;
  size_t objects_failed = 0;
  std::vector<std::string> skipped;
};

// Reads every object listed in the object map. `lenient`: an object that cannot be decoded is
// counted in objects_failed and skipped; otherwise its error ends the read.
Drawing read_drawing(const Sections& sections, bool lenient);

// The DXF text of a drawing (release AC1015 dialect, ASCII, UTF-8 texts).
std::string write_dxf(const Drawing& drawing);

// Number of entities in model and paper space (not counting block contents).
size_t space_entity_count(const Drawing& drawing);

}  // namespace dwg
