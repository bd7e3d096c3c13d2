// DXF text of a Drawing: header, the line type, layer and style tables, one block per block
// record that holds entities, and the entities of model and paper space.
#include <cstdio>
#include <map>
#include <set>

#include "drawing.h"

namespace dwg {

namespace {

// Writes uppercase hex with no prefix, so 255 becomes "FF".
std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

// Only s is uppercased, so the prefix must be given in capitals; "*Paper_Space0" matches
// "*PAPER_SPACE".
bool starts_with_ci(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size() || std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

enum class Space { kModel, kPaper, kBlock, kNone };

// block is the owning block record's handle for kBlock and 0 for every other space.
struct Placement {
  Space space;
  uint64_t block;
};

class Writer {
 public:
  // ATTRIB entities are indexed by owner handle as pointers into d_.entities, so the drawing must
  // outlive the Writer and stay unchanged.
  explicit Writer(const Drawing& d) : d_(d) {
    for (const auto& e : d_.entities)
      if (e.type == "ATTRIB") attribs_[e.owner].push_back(&e);
  }

  // An owner of 0 means top level, where the paper flag decides the space. Owners whose names
  // start with *MODEL_SPACE or *PAPER_SPACE map to those spaces. An owner not among the block
  // records gives kNone, so the entity reaches the output only another way, as attributes do
  // through their INSERT.
  Placement place(const DxfEntity& e) const {
    if (e.owner == 0) return {e.paper ? Space::kPaper : Space::kModel, 0};
    auto it = d_.blocks.find(e.owner);
    if (it == d_.blocks.end()) return {Space::kNone, 0};
    if (starts_with_ci(it->second.name, "*MODEL_SPACE")) return {Space::kModel, 0};
    if (starts_with_ci(it->second.name, "*PAPER_SPACE")) return {Space::kPaper, 0};
    return {Space::kBlock, e.owner};
  }

  // Sections are written in the order header, tables, blocks, entities, then EOF; the header only
  // declares AC1015 and a fixed $HANDSEED.
  std::string run() {
    pair(0, "SECTION").pair(2, "HEADER");
    pair(9, "$ACADVER").pair(1, "AC1015");
    pair(9, "$HANDSEED").pair(5, "FFFFF");
    pair(0, "ENDSEC");
    tables();
    blocks();
    pair(0, "SECTION").pair(2, "ENTITIES");
    for (const auto& e : d_.entities) {
      const Placement p = place(e);
      if (p.space == Space::kModel || p.space == Space::kPaper) entity(e, p.space == Space::kPaper);
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    // out_ is moved out, so each Writer yields its text once.
    return std::move(out_);
  }

 private:
  Writer& pair(int code, const std::string& value) {
    out_ += std::to_string(code);
    out_ += '\n';
    out_ += value;
    out_ += '\n';
    return *this;
  }

  // A missing or empty layer name falls back to "0".
  std::string layer_name(uint64_t handle) const {
    auto it = d_.layers.find(handle);
    return it == d_.layers.end() || it->second.empty() ? "0" : it->second;
  }

  std::string block_name(uint64_t handle) const {
    auto it = d_.blocks.find(handle);
    return it == d_.blocks.end() ? "" : it->second.name;
  }

  void tables() {
    pair(0, "SECTION").pair(2, "TABLES");
    pair(0, "TABLE").pair(2, "LTYPE").pair(70, std::to_string(d_.linetypes.size()));
    for (const auto& [h, name] : d_.linetypes) {
      // Every line type gets an empty description and no dash elements, so only its name and
      // handle carry over.
      pair(0, "LTYPE").pair(5, hex(h)).pair(2, name).pair(70, "0").pair(3, "");
      pair(72, "65").pair(73, "0").pair(40, "0");
    }
    pair(0, "ENDTAB");
    pair(0, "TABLE").pair(2, "LAYER").pair(70, std::to_string(d_.layers.size()));
    for (const auto& [h, name] : d_.layers) {
      auto c = d_.layer_colors.find(h);
      const int color = c == d_.layer_colors.end() ? 7 : c->second;
      pair(0, "LAYER").pair(5, hex(h)).pair(2, name).pair(70, "0");
      // A missing colour, or 0, becomes 7, and every layer gets CONTINUOUS as its line type.
      pair(62, std::to_string(color == 0 ? 7 : color)).pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "TABLE").pair(2, "STYLE").pair(70, std::to_string(d_.styles.size()));
    for (const auto& [h, name] : d_.styles) {
      if (name.empty()) continue;  // shape files carry no name
      pair(0, "STYLE").pair(5, hex(h)).pair(2, name).pair(70, "0").pair(40, "0");
      pair(41, "1").pair(50, "0").pair(71, "0").pair(42, "1").pair(3, "txt").pair(4, "");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
  }

  // Only block records that own at least one block-placed entity get a BLOCK; the set writes each
  // of them once, in handle order.
  void blocks() {
    pair(0, "SECTION").pair(2, "BLOCKS");
    std::set<uint64_t> used;
    for (const auto& e : d_.entities) {
      const Placement p = place(e);
      if (p.space == Space::kBlock) used.insert(p.block);
    }
    for (uint64_t h : used) {
      const Block& b = d_.blocks.at(h);
      pair(0, "BLOCK").pair(5, hex(h)).pair(8, "0").pair(2, b.name).pair(70, "0");
      pair(10, num(b.base[0])).pair(20, num(b.base[1])).pair(30, num(b.base[2])).pair(3, b.name);
      for (const auto& e : d_.entities)
        if (e.owner == h) entity(e, false);
      pair(0, "ENDBLK").pair(8, "0");
    }
    pair(0, "ENDSEC");
  }

  // %.17g keeps enough digits to read back the same double, so 0.1 is written as
  // 0.10000000000000001.
  static std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }

  void entity(const DxfEntity& e, bool paper) {
    pair(0, e.type).pair(5, hex(e.handle)).pair(100, "AcDbEntity");
    if (paper) pair(67, "1");
    pair(8, layer_name(e.layer));
    if (e.color != 256 && e.color >= 0) pair(62, std::to_string(e.color));
    if (e.rgb >= 0) pair(420, std::to_string(e.rgb));
    // The value is written only when it is positive and its top byte is set, e.g. 0x02000033 but
    // not 0x33.
    if (e.transparency > 0 && (e.transparency >> 24) != 0)
      pair(440, std::to_string(e.transparency));
    // Block names are resolved now that every block record is known.
    size_t at = 0;
    const std::string& body = e.body;
    // body holds code and value lines, each ending in '\n'. A code 2 value of '\x01' followed by a
    // decimal handle becomes that block's name, or empty if the handle is unknown; '\x01' then 42
    // gives the name of block 42.
    while (at < body.size()) {
      size_t nl = body.find('\n', at);
      size_t nl2 = body.find('\n', nl + 1);
      const std::string code = body.substr(at, nl - at);
      std::string value = body.substr(nl + 1, nl2 - nl - 1);
      if (code == "2" && !value.empty() && value[0] == '\x01')
        value = block_name(std::stoull(value.substr(1)));
      // std::stoi throws std::invalid_argument on a non-numeric code line.
      pair(std::stoi(code), value);
      at = nl2 + 1;
    }
    // Attributes follow as 66 1, then each ATTRIB written recursively in the insert's space, then
    // SEQEND on the insert's layer. An INSERT never reaches the vertex step.
    if (e.type == "INSERT") {
      auto it = attribs_.find(e.handle);
      if (it != attribs_.end()) {
        pair(66, "1");
        for (const DxfEntity* a : it->second) entity(*a, paper);
        pair(0, "SEQEND").pair(8, layer_name(e.layer));
      }
      return;
    }
    // vertices is a flat list of x, y, bulge triples: six values give 90 2 and two 10/20 pairs,
    // with 42 only for nonzero bulges. An LWPOLYLINE without vertices gets no 90.
    if (!e.vertices.empty() || e.type == "LWPOLYLINE") {
      if (e.vertices.empty()) return;
      pair(90, std::to_string(e.vertices.size() / 3));
      for (size_t i = 0; i + 2 < e.vertices.size(); i += 3) {
        pair(10, num(e.vertices[i])).pair(20, num(e.vertices[i + 1]));
        if (e.vertices[i + 2] != 0) pair(42, num(e.vertices[i + 2]));
      }
    }
  }

  const Drawing& d_;
  std::string out_;
  // Attribute values by the block reference that owns them.
  std::map<uint64_t, std::vector<const DxfEntity*>> attribs_;
};

}  // namespace

std::string write_dxf(const Drawing& drawing) { return Writer(drawing).run(); }

// Counts the entities that run puts in the ENTITIES section, using the same placement rule; block
// contents and attributes are not counted.
size_t space_entity_count(const Drawing& drawing) {
  size_t n = 0;
  Writer w(drawing);
  for (const auto& e : drawing.entities) {
    const Space s = w.place(e).space;
    if (s == Space::kModel || s == Space::kPaper) ++n;
  }
  return n;
}

}  // namespace dwg
