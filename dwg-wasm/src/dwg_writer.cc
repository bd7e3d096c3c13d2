// The AC1032 writer: objects in the 2010+ encoding (type as OT, the data, string and handle
// streams apart), the sections that hold them, and the 2004-style page container.
#include "dwg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bit_writer.h"
#include "checksum.h"
#include "container.h"
#include "dwg_error.h"
#include "lz77.h"

namespace dwg {

std::vector<uint8_t> write_container(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections);

namespace {

// Fixed object types.
enum : uint16_t {
  kText = 1,
  kBlock = 4,
  kEndblk = 5,
  kArc = 17,
  kCircle = 18,
  kLine = 19,
  kPoint = 27,
  kFace3d = 28,
  kSolid = 31,
  kEllipse = 35,
  kDictionary = 42,
  kMText = 44,
  kBlockControl = 48,
  kBlockHeader = 49,
  kLayerControl = 50,
  kLayer = 51,
  kStyleControl = 52,
  kStyle = 53,
  kLtypeControl = 56,
  kLtype = 57,
  kViewControl = 60,
  kUcsControl = 62,
  kVportControl = 64,
  kAppidControl = 66,
  kAppid = 67,
  kDimstyleControl = 68,
  kDimstyle = 69,
  kVport = 65,
  kLwPolyline = 77,
  kHatch = 78,
  // LAYOUT objects carry their fixed type, as AutoCAD writes them, yet the classes section
  // still declares the LAYOUT class, as the first and only one.
  kLayout = 82,
  kLayoutClass = 500,
};

// Handle codes of references.
constexpr uint8_t kSoftOwner = 2, kHardOwner = 3, kSoftPtr = 4, kHardPtr = 5;

// Handles of the fixed objects of every file.
enum : uint64_t {
  hBlockControl = 0x1,
  hLayerControl = 0x2,
  hStyleControl = 0x3,
  hLtypeControl = 0x5,
  hViewControl = 0x6,
  hUcsControl = 0x7,
  hVportControl = 0x8,
  hAppidControl = 0x9,
  hDimstyleControl = 0xA,
  hNamedObjects = 0xC,
  hGroupDict = 0xD,
  hLayoutDict = 0xE,
  hLayer0 = 0x10,
  hStandard = 0x11,
  hAppAcad = 0x12,
  hByBlock = 0x14,
  hByLayer = 0x15,
  hContinuous = 0x16,
  hMlineDict = 0x17,
  hModelSpace = 0x1F,
  hModelBlock = 0x20,
  hModelEnd = 0x21,
  hModelLayout = 0x22,
  hStandardDim = 0x27,
  hActiveVport = 0x29,
  hPaperSpace = 0x58,
  hPaperBlock = 0x59,
  hPaperEnd = 0x5A,
  hPaperLayout = 0x5B,
  hFirstFree = 0x100,
};

double num(const std::string& v) {
  const double d = std::strtod(v.c_str(), nullptr);
  return std::isfinite(d) ? d : 0.0;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// One object being encoded: the data stream, the strings that the 2007+ layout keeps apart at
// the end of the data, and the handle stream.
class Obj {
 public:
  Obj(uint16_t type, uint64_t handle) : handle_(handle) {
    d.OT2010(type);
    d.H(0, handle);
    d.BS(0);  // no extended data
  }
  uint64_t handle() const { return handle_; }
  void text(const std::string& s) { s_.TU(s); }
  void ref(uint8_t code, uint64_t value) { h_.H(code, value); }

  // Common data of a non-entity object; the owner is written to the handle stream.
  void object_common(uint64_t owner, const std::vector<uint64_t>& reactors = {}) {
    d.BL(uint32_t(reactors.size()));
    d.B(true);   // no extension dictionary
    d.B(false);  // no data store data
    ref(kSoftPtr, owner);
    for (uint64_t r : reactors) ref(kSoftPtr, r);
  }

  // Size, handle-stream size, bytes and CRC: one entry of the object stream.
  std::vector<uint8_t> finish() {
    // The strings close the data, then their size in bits and the flag saying they are there.
    const uint64_t string_bits = s_.position();
    if (string_bits) {
      const std::vector<uint8_t>& sb = s_.bytes();
      for (uint64_t i = 0; i < string_bits; ++i) d.B((sb[i >> 3] >> (7 - (i & 7))) & 1);
      if (string_bits < 0x8000) {
        d.RS(uint16_t(string_bits));
      } else {
        d.RS(uint16_t(string_bits >> 15));
        d.RS(uint16_t(0x8000 | (string_bits & 0x7fff)));
      }
      d.B(true);
    } else {
      d.B(false);
    }
    const uint64_t data_bits = d.position();
    const std::vector<uint8_t>& hb = h_.bytes();
    for (uint64_t i = 0; i < h_.position(); ++i) d.B((hb[i >> 3] >> (7 - (i & 7))) & 1);
    d.align();
    const std::vector<uint8_t>& body = d.bytes();
    BitWriter head;
    head.MS(uint32_t(body.size()));
    head.UMC(uint64_t(body.size()) * 8 - data_bits);
    std::vector<uint8_t> out = head.take();
    out.insert(out.end(), body.begin(), body.end());
    const uint16_t crc = crc16(0xC0C1, out.data(), out.size());
    out.push_back(uint8_t(crc));
    out.push_back(uint8_t(crc >> 8));
    return out;
  }

  BitWriter d;

 private:
  uint64_t handle_;
  BitWriter s_, h_;
};

// DWG lineweight index of a DXF lineweight in hundredths of a millimetre.
uint8_t lineweight_index(int lw) {
  if (lw == -1) return 0x1D;
  if (lw == -2) return 0x1E;
  if (lw < 0) return 0x1F;
  static const int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  int best = 0;
  for (int i = 0; i < 24; ++i)
    if (std::abs(kWeights[i] - lw) < std::abs(kWeights[best] - lw)) best = i;
  return uint8_t(best);
}

struct Point2 {
  double x = 0, y = 0;
};

// The values of one entity's group codes, looked up by code.
class Codes {
 public:
  explicit Codes(const std::vector<std::pair<int, std::string>>& c) : c_(c) {}
  bool has(int code) const {
    return std::any_of(c_.begin(), c_.end(), [&](auto& p) { return p.first == code; });
  }
  double get(int code, double fallback = 0) const {
    for (auto& p : c_)
      if (p.first == code) return num(p.second);
    return fallback;
  }
  std::string str(int code, const std::string& fallback = "") const {
    for (auto& p : c_)
      if (p.first == code) return p.second;
    return fallback;
  }
  Point3 point(int code) const { return {get(code), get(code + 10), get(code + 20)}; }
  const std::vector<std::pair<int, std::string>>& all() const { return c_; }

 private:
  const std::vector<std::pair<int, std::string>>& c_;
};

constexpr double kDeg = M_PI / 180.0;

std::vector<uint8_t> summary_info_section();
std::vector<uint8_t> preview_section();
std::vector<uint8_t> app_info_section();
std::vector<uint8_t> template_section(int insunits);

class FileWriter {
 public:
  explicit FileWriter(const WDrawing& d) : d_(d) {}

  std::vector<uint8_t> run(size_t* written);

 private:
  uint64_t next() { return next_handle_++; }
  void add(Obj& o) { objects_.push_back({o.handle(), o.finish()}); }

  void entity_common(Obj& o, const WEntity& e);
  bool entity(const WEntity& e, uint64_t handle);
  void hatch(Obj& o, const Codes& k);
  void tables();
  std::vector<uint8_t> header_section();
  std::vector<uint8_t> classes_section();
  std::vector<uint8_t> aux_header_section();
  std::vector<uint8_t> free_space_section();
  std::vector<uint8_t> handles_section(std::vector<uint8_t>& objects_out);
  void control(uint16_t type, uint64_t handle, const std::vector<uint64_t>& entries,
               const std::vector<uint64_t>& extra = {});
  void dictionary(uint64_t handle, uint64_t owner,
                  const std::vector<std::pair<std::string, uint64_t>>& items);
  void block_pair(uint64_t record, uint64_t begin, uint64_t end, const std::string& name,
                  bool paper, const std::vector<uint64_t>& owned, uint64_t layout);
  void layout(uint64_t handle, const std::string& name, int tab, uint64_t block);
  void active_vport();
  void standard_dimstyle();

  const WDrawing& d_;
  uint64_t next_handle_ = hFirstFree;
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> objects_;
  std::map<std::string, uint64_t> layer_handles_, ltype_handles_, style_handles_;
  std::vector<uint64_t> layers_, ltypes_, styles_;
};

void FileWriter::entity_common(Obj& o, const WEntity& e) {
  BitWriter& d = o.d;
  d.B(false);             // no preview graphics
  d.BB(e.paper ? 1 : 2);  // paper or model space: no owner handle
  d.BL(0);                // reactors
  d.B(true);              // no extension dictionary
  d.B(false);             // no data store data
  // Colour: index and flags, then the transparency (the DXF 440 word) and the true colour
  // when their flags say they follow, in that order.
  unsigned flags = 0;
  if (e.rgb >= 0) flags |= 0x80;
  if (e.transparency >= 0) flags |= 0x20;
  int index = e.color;
  if (index < 0 || index > 256) index = 256;
  d.BS(uint16_t((flags << 8) | unsigned(index)));
  if (e.transparency >= 0) d.BL(uint32_t(e.transparency));
  if (e.rgb >= 0) d.BL(0xC2000000u | uint32_t(e.rgb));
  d.BD(1.0);  // line type scale
  const std::string lt = upper(e.ltype);
  uint64_t ltype = 0;
  unsigned ltype_flags = 0;
  if (lt == "BYBLOCK") {
    ltype_flags = 1;
  } else if (!lt.empty() && lt != "BYLAYER") {
    auto it = ltype_handles_.find(lt);
    if (it != ltype_handles_.end()) {
      ltype_flags = 3;
      ltype = it->second;
    }
  }
  d.BB(ltype_flags);
  d.BB(0);  // plot style by layer
  d.BB(0);  // material by layer
  d.RC(0);  // shadows
  d.B(false);
  d.B(false);
  d.B(false);  // no visual styles
  d.BS(0);     // visible
  d.RC(lineweight_index(e.lineweight));
  auto it = layer_handles_.find(upper(e.layer));
  o.ref(kHardPtr, it == layer_handles_.end() ? hLayer0 : it->second);
  if (ltype_flags == 3) o.ref(kHardPtr, ltype);
}

void FileWriter::hatch(Obj& o, const Codes& k) {
  BitWriter& d = o.d;
  d.BL(0);  // not a gradient
  d.BL(0);
  d.BD(0);
  d.BD(0);
  d.BL(0);
  d.BD(0);
  d.BL(0);  // no gradient colours
  o.text("");
  d.BD(k.get(30));
  d.BD3({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
  const std::string name = k.str(2, "SOLID");
  o.text(name);
  const bool solid = k.get(70) != 0;
  d.B(solid);
  d.B(false);  // not associative
  // Boundary paths, in the order of their codes.
  struct Path {
    uint32_t flag = 0;
    bool polyline = false, closed = true, bulges = false;
    std::vector<Point2> pts;
    std::vector<double> bulge;
    std::vector<std::pair<Point2, Point2>> lines;
  };
  std::vector<Path> paths;
  const auto& c = k.all();
  size_t i = 0;
  while (i < c.size() && c[i].first != 91) ++i;
  const int count = i < c.size() ? int(num(c[i].second)) : 0;
  ++i;
  for (int p = 0; p < count && i < c.size(); ++p) {
    while (i < c.size() && c[i].first != 92) ++i;
    if (i >= c.size()) break;
    Path path;
    path.flag = uint32_t(num(c[i].second));
    path.polyline = path.flag & 2;
    ++i;
    if (path.polyline) {
      for (; i < c.size() && c[i].first != 97 && c[i].first != 92; ++i) {
        const int code = c[i].first;
        if (code == 72) path.bulges = num(c[i].second) != 0;
        if (code == 73) path.closed = num(c[i].second) != 0;
        if (code == 10) path.pts.push_back({num(c[i].second), 0});
        if (code == 20 && !path.pts.empty()) path.pts.back().y = num(c[i].second);
        if (code == 42) {
          path.bulge.resize(path.pts.size(), 0.0);
          if (!path.pts.empty()) path.bulge.back() = num(c[i].second);
        }
      }
    } else {
      // Edges: only straight ones are kept, as a closed run of points.
      for (; i < c.size() && c[i].first != 97 && c[i].first != 92; ++i) {
        const int code = c[i].first;
        if (code == 10) path.lines.push_back({{num(c[i].second), 0}, {}});
        if (code == 20 && !path.lines.empty()) path.lines.back().first.y = num(c[i].second);
        if (code == 11 && !path.lines.empty()) path.lines.back().second.x = num(c[i].second);
        if (code == 21 && !path.lines.empty()) path.lines.back().second.y = num(c[i].second);
      }
    }
    while (i < c.size() && c[i].first != 92 && c[i].first != 75) ++i;
    paths.push_back(std::move(path));
  }
  d.BL(uint32_t(paths.size()));
  for (const Path& path : paths) {
    d.BL(path.flag);
    if (path.polyline) {
      const bool bulges = path.bulges && !path.bulge.empty();
      d.B(bulges);
      d.B(path.closed);
      d.BL(uint32_t(path.pts.size()));
      for (size_t v = 0; v < path.pts.size(); ++v) {
        d.RD(path.pts[v].x);
        d.RD(path.pts[v].y);
        if (bulges) d.BD(v < path.bulge.size() ? path.bulge[v] : 0.0);
      }
    } else {
      d.BL(uint32_t(path.lines.size()));
      for (const auto& seg : path.lines) {
        d.RC(1);
        d.RD(seg.first.x);
        d.RD(seg.first.y);
        d.RD(seg.second.x);
        d.RD(seg.second.y);
      }
    }
    d.BL(0);  // no boundary objects
  }
  d.BS(uint16_t(k.get(75, 1)));
  d.BS(uint16_t(k.get(76, 1)));
  if (!solid) {
    d.BD(k.get(52) * kDeg);
    d.BD(k.get(41, 1));
    d.B(k.get(77) != 0);
    // Pattern lines: 53 angle, 43/44 base, 45/46 offset, 79 dash count, 49 dashes.
    struct Line {
      double angle = 0, bx = 0, by = 0, ox = 0, oy = 0;
      std::vector<double> dashes;
    };
    std::vector<Line> lines;
    for (const auto& [code, value] : c) {
      if (code == 53) {
        Line l;
        l.angle = num(value) * kDeg;
        lines.push_back(l);
      }
      if (lines.empty()) continue;
      if (code == 43) lines.back().bx = num(value);
      if (code == 44) lines.back().by = num(value);
      if (code == 45) lines.back().ox = num(value);
      if (code == 46) lines.back().oy = num(value);
      if (code == 49) lines.back().dashes.push_back(num(value));
    }
    d.BS(uint16_t(lines.size()));
    for (const Line& l : lines) {
      d.BD(l.angle);
      d.BD(l.bx);
      d.BD(l.by);
      d.BD(l.ox);
      d.BD(l.oy);
      d.BS(uint16_t(l.dashes.size()));
      for (double v : l.dashes) d.BD(v);
    }
  }
  d.BL(0);  // no seed points
}

bool FileWriter::entity(const WEntity& e, uint64_t handle) {
  const Codes k(e.codes);
  const std::string& t = e.type;
  uint16_t type = 0;
  if (t == "LINE")
    type = kLine;
  else if (t == "CIRCLE")
    type = kCircle;
  else if (t == "ARC")
    type = kArc;
  else if (t == "POINT")
    type = kPoint;
  else if (t == "ELLIPSE")
    type = kEllipse;
  else if (t == "TEXT")
    type = kText;
  else if (t == "MTEXT")
    type = kMText;
  else if (t == "LWPOLYLINE")
    type = kLwPolyline;
  else if (t == "HATCH")
    type = kHatch;
  else if (t == "SOLID")
    type = kSolid;
  else if (t == "3DFACE")
    type = kFace3d;
  else
    return false;
  Obj o(type, handle);
  entity_common(o, e);
  BitWriter& d = o.d;
  switch (type) {
    case kLine: {
      const Point3 a = k.point(10), b = k.point(11);
      const bool flat = a.z == 0 && b.z == 0;
      d.B(flat);
      d.RD(a.x);
      d.DD(b.x, a.x);
      d.RD(a.y);
      d.DD(b.y, a.y);
      if (!flat) {
        d.RD(a.z);
        d.DD(b.z, a.z);
      }
      d.BT(k.get(39));
      d.BE({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      break;
    }
    case kCircle:
    case kArc:
      d.BD3(k.point(10));
      d.BD(k.get(40));
      d.BT(k.get(39));
      d.BE({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      if (type == kArc) {
        d.BD(k.get(50) * kDeg);
        d.BD(k.get(51) * kDeg);
      }
      break;
    case kPoint:
      d.BD3(k.point(10));
      d.BT(k.get(39));
      d.BE({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      d.BD(k.get(50) * kDeg);
      break;
    case kEllipse:
      d.BD3(k.point(10));
      d.BD3(k.point(11));
      d.BD3({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      d.BD(k.get(40, 1));
      d.BD(k.get(41, 0));
      d.BD(k.get(42, 2 * M_PI));
      break;
    case kText: {
      const Point3 ins = k.point(10);
      const bool has_align = k.has(11);
      const Point3 align = has_align ? k.point(11) : ins;
      const double oblique = k.get(51) * kDeg, rotation = k.get(50) * kDeg;
      const double width = k.get(41, 1);
      const int gen = int(k.get(71)), h = int(k.get(72)), v = int(k.get(73));
      uint8_t flags = 0;
      if (ins.z == 0) flags |= 1;
      if (!has_align) flags |= 2;
      if (oblique == 0) flags |= 4;
      if (rotation == 0) flags |= 8;
      if (width == 1) flags |= 0x10;
      if (gen == 0) flags |= 0x20;
      if (h == 0) flags |= 0x40;
      if (v == 0) flags |= 0x80;
      d.RC(flags);
      if (!(flags & 1)) d.RD(ins.z);
      d.RD(ins.x);
      d.RD(ins.y);
      if (!(flags & 2)) {
        d.DD(align.x, ins.x);
        d.DD(align.y, ins.y);
      }
      d.BE({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      d.BT(k.get(39));
      if (!(flags & 4)) d.RD(oblique);
      if (!(flags & 8)) d.RD(rotation);
      d.RD(k.get(40, 0.2));
      if (!(flags & 0x10)) d.RD(width);
      o.text(k.str(1));
      if (!(flags & 0x20)) d.BS(uint16_t(gen));
      if (!(flags & 0x40)) d.BS(uint16_t(h));
      if (!(flags & 0x80)) d.BS(uint16_t(v));
      break;
    }
    case kMText: {
      const double rotation = k.get(50) * kDeg;
      d.BD3(k.point(10));
      d.BD3({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      Point3 xdir{std::cos(rotation), std::sin(rotation), 0};
      if (k.has(11)) xdir = k.point(11);
      d.BD3(xdir);
      d.BD(k.get(41));  // box width
      d.BD(0);          // box height
      d.BD(k.get(40, 0.2));
      d.BS(uint16_t(k.get(71, 1)));
      d.BS(1);  // left to right
      d.BD(0);  // extents
      d.BD(0);
      // Every paragraph of the text, the DXF's 3 chunks before its 1.
      std::string value;
      for (const auto& [code, v] : k.all())
        if (code == 3) value += v;
      value += k.str(1);
      o.text(value);
      d.BS(1);  // at least
      d.BD(k.get(44, 1));
      d.B(false);
      d.BL(0);     // no background
      d.B(false);  // no annotative copy of the placement follows
      break;
    }
    case kLwPolyline: {
      std::vector<Point2> pts;
      std::vector<double> bulge, w0, w1;
      for (const auto& [code, value] : k.all()) {
        if (code == 10) {
          pts.push_back({num(value), 0});
          bulge.push_back(0);
          w0.push_back(0);
          w1.push_back(0);
        }
        if (pts.empty()) continue;
        if (code == 20) pts.back().y = num(value);
        if (code == 42) bulge.back() = num(value);
        if (code == 40) w0.back() = num(value);
        if (code == 41) w1.back() = num(value);
      }
      const bool any_bulge =
          std::any_of(bulge.begin(), bulge.end(), [](double b) { return b != 0; });
      bool any_width = false;
      for (size_t i = 0; i < pts.size(); ++i) any_width = any_width || w0[i] != 0 || w1[i] != 0;
      const double elevation = k.get(38), const_width = k.get(43);
      uint16_t flags = 0;
      if (const_width != 0) flags |= 4;
      if (elevation != 0) flags |= 8;
      if (any_bulge) flags |= 16;
      if (any_width) flags |= 32;
      if (int(k.get(70)) & 1) flags |= 512;
      d.BS(flags);
      if (flags & 4) d.BD(const_width);
      if (flags & 8) d.BD(elevation);
      d.BL(uint32_t(pts.size()));
      if (flags & 16) d.BL(uint32_t(pts.size()));
      if (flags & 32) d.BL(uint32_t(pts.size()));
      for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0) {
          d.RD(pts[i].x);
          d.RD(pts[i].y);
        } else {
          d.DD(pts[i].x, pts[i - 1].x);
          d.DD(pts[i].y, pts[i - 1].y);
        }
      }
      if (flags & 16)
        for (double b : bulge) d.BD(b);
      if (flags & 32)
        for (size_t i = 0; i < pts.size(); ++i) {
          d.BD(w0[i]);
          d.BD(w1[i]);
        }
      break;
    }
    case kHatch:
      hatch(o, k);
      break;
    case kSolid: {
      d.BT(k.get(39));
      d.BD(k.get(30));
      for (int c = 10; c <= 13; ++c) {
        d.RD(k.get(c));
        d.RD(k.get(c + 10));
      }
      d.BE({k.get(210, 0), k.get(220, 0), k.get(230, 1)});
      break;
    }
    case kFace3d: {
      Point3 p[4];
      for (int c = 0; c < 4; ++c) p[c] = k.point(10 + c);
      const bool flat = p[0].z == 0 && p[1].z == 0 && p[2].z == 0 && p[3].z == 0;
      const int edges = int(k.get(70));
      d.B(edges == 0);
      d.B(flat);
      d.RD(p[0].x);
      d.RD(p[0].y);
      if (!flat) d.RD(p[0].z);
      for (int c = 1; c < 4; ++c) {
        d.DD(p[c].x, p[c - 1].x);
        d.DD(p[c].y, p[c - 1].y);
        d.DD(p[c].z, p[c - 1].z);
      }
      if (edges != 0) d.BS(uint16_t(edges));
      break;
    }
    default:
      break;
  }
  if (type == kText || type == kMText) {
    auto it = style_handles_.find(upper(k.str(7, "STANDARD")));
    o.ref(kHardPtr, it == style_handles_.end() ? hStandard : it->second);
  }
  add(o);
  return true;
}

void FileWriter::control(uint16_t type, uint64_t handle, const std::vector<uint64_t>& entries,
                         const std::vector<uint64_t>& extra) {
  Obj o(type, handle);
  o.object_common(0);
  o.d.BL(uint32_t(entries.size()));
  if (type == kDimstyleControl) o.d.RC(0);
  for (uint64_t e : entries) o.ref(kSoftOwner, e);
  for (uint64_t e : extra) o.ref(kHardOwner, e);
  add(o);
}

void FileWriter::dictionary(uint64_t handle, uint64_t owner,
                            const std::vector<std::pair<std::string, uint64_t>>& items) {
  Obj o(kDictionary, handle);
  o.object_common(owner);
  o.d.BL(uint32_t(items.size()));
  o.d.BS(1);  // cloning: keep existing
  o.d.RC(0);
  for (const auto& [name, h] : items) {
    o.text(name);
    o.ref(kSoftOwner, h);
  }
  add(o);
}

// Table record flags of 2013+ files: a single short (0, not from an external reference).
void entry_flags(Obj& o, const std::string& name) {
  o.text(name);
  o.d.BS(0);
}

void FileWriter::block_pair(uint64_t record, uint64_t begin, uint64_t end, const std::string& name,
                            bool paper, const std::vector<uint64_t>& owned, uint64_t layout) {
  Obj r(kBlockHeader, record);
  r.object_common(hBlockControl);
  entry_flags(r, name);
  r.d.B(false);  // anonymous
  r.d.B(false);  // attributes
  r.d.B(false);  // external reference
  r.d.B(false);  // overlaid
  r.d.B(false);  // loaded
  r.d.BL(uint32_t(owned.size()));
  r.d.BD3({0, 0, 0});
  r.text("");  // external path
  r.d.RC(0);   // no inserts
  r.text("");  // description
  r.d.BL(0);   // no preview
  r.d.BS(uint16_t(d_.insunits));
  r.d.B(true);  // explodable
  r.d.RC(0);    // any scaling
  r.ref(kHardPtr, 0);
  r.ref(kHardOwner, begin);
  for (uint64_t h : owned) r.ref(kHardOwner, h);
  r.ref(kHardOwner, end);
  r.ref(kHardPtr, layout);
  add(r);
  for (int k = 0; k < 2; ++k) {
    Obj e(k == 0 ? kBlock : kEndblk, k == 0 ? begin : end);
    WEntity common;
    common.paper = paper;
    entity_common(e, common);
    if (k == 0) e.text(name);
    add(e);
  }
}

// A layout: its plot settings (none chosen: the printer's defaults on an A4-sized sheet), then
// the layout's own limits, base point and UCS, and the block record it shows.
void FileWriter::layout(uint64_t handle, const std::string& name, int tab, uint64_t block) {
  Obj o(kLayout, handle);
  o.object_common(hLayoutDict, {hLayoutDict});
  o.text("");                             // page setup name
  o.text("none_device");                  // printer
  o.d.BS(tab == 0 ? 1712 : 688);          // plot flags
  for (int i = 0; i < 4; ++i) o.d.BD(0);  // margins
  o.d.BD(210);                            // paper width
  o.d.BD(297);                            // paper height
  o.text("ISO_A4_(210.00_x_297.00_MM)");
  o.d.BD(0);  // plot origin
  o.d.BD(0);
  o.d.BS(1);                 // millimetres
  o.d.BS(0);                 // rotation
  o.d.BS(tab == 0 ? 1 : 5);  // extents, or the layout
  o.d.BD(0);                 // window
  o.d.BD(0);
  o.d.BD(0);
  o.d.BD(0);
  o.d.BD(1);   // real world units
  o.d.BD(1);   // drawing units
  o.text("");  // style sheet
  o.d.BS(0);   // scale type
  o.d.BD(1);   // scale factor
  o.d.BD(0);   // paper image origin
  o.d.BD(0);
  o.d.BS(0);  // shade plot: as displayed
  o.d.BS(2);  // resolution level
  o.d.BS(300);
  o.text(name);
  o.d.BL(uint32_t(tab));
  o.d.BS(1);  // line type scale of paper space
  o.d.BD3({0, 0, 0});
  o.d.RD(0);  // limits
  o.d.RD(0);
  o.d.RD(tab == 0 ? 12 : 297);
  o.d.RD(tab == 0 ? 9 : 210);
  o.d.BD3({0, 0, 0});  // base point
  o.d.BD3({1, 0, 0});
  o.d.BD3({0, 1, 0});
  o.d.BD(0);           // elevation
  o.d.BS(0);           // not orthographic
  o.d.BD3({0, 0, 0});  // extents
  o.d.BD3({0, 0, 0});
  o.d.BL(0);           // no viewports
  o.ref(kHardPtr, 0);  // plot view
  o.ref(kSoftPtr, 0);  // visual style
  o.ref(kSoftPtr, block);
  o.ref(kSoftPtr, tab == 0 ? uint64_t{hActiveVport} : uint64_t{0});  // last active viewport
  o.ref(kHardPtr, 0);                                                // base UCS
  o.ref(kHardPtr, 0);                                                // named UCS
  add(o);
}

// The "*Active" viewport record: the model view a program opens with.
void FileWriter::active_vport() {
  Obj o(kVport, hActiveVport);
  o.object_common(hVportControl);
  entry_flags(o, "*Active");
  o.d.BD(10);   // view height
  o.d.BD(15);   // view width
  o.d.RD(7.5);  // view centre
  o.d.RD(5);
  o.d.BD3({0, 0, 0});  // target
  o.d.BD3({0, 0, 1});  // direction
  o.d.BD(0);           // twist
  o.d.BD(50);          // lens length
  o.d.BD(0);           // front and back clip
  o.d.BD(0);
  o.d.bits(0, 4);  // view mode
  o.d.RC(0);       // render mode
  o.d.B(true);     // default lights
  o.d.RC(1);
  o.d.BD(0);     // brightness
  o.d.BD(0);     // contrast
  o.d.CMC(250);  // ambient colour
  o.d.RD(0);     // lower left
  o.d.RD(0);
  o.d.RD(1);  // upper right
  o.d.RD(1);
  o.d.B(false);    // UCS follow
  o.d.BS(1000);    // circle zoom
  o.d.B(true);     // fast zoom
  o.d.bits(3, 2);  // UCS icon
  o.d.B(false);    // grid
  o.d.RD(0.5);
  o.d.RD(0.5);
  o.d.B(false);  // snap
  o.d.B(false);
  o.d.BS(0);
  o.d.BD(0);
  o.d.RD(0);
  o.d.RD(0);
  o.d.RD(0.5);
  o.d.RD(0.5);
  o.d.B(false);
  o.d.B(true);  // UCS per viewport
  o.d.BD3({0, 0, 0});
  o.d.BD3({1, 0, 0});
  o.d.BD3({0, 1, 0});
  o.d.BD(0);
  o.d.BS(0);
  o.d.BS(7);             // grid flags
  o.d.BS(5);             // major grid lines
  o.ref(kHardPtr, 0);    // external reference
  o.ref(kSoftPtr, 0);    // background
  o.ref(kHardPtr, 0);    // visual style
  o.ref(kHardOwner, 0);  // sun
  o.ref(kHardPtr, 0);    // named UCS
  o.ref(kHardPtr, 0);    // base UCS
  add(o);
}

// The "Standard" dimension style, with the usual imperial defaults.
void FileWriter::standard_dimstyle() {
  Obj o(kDimstyle, hStandardDim);
  o.object_common(hDimstyleControl);
  entry_flags(o, "Standard");
  o.text("");  // DIMPOST
  o.text("");  // DIMAPOST
  // DIMSCALE DIMASZ DIMEXO DIMDLI DIMEXE DIMRND DIMDLE DIMTP DIMTM DIMFXL DIMJOGANG
  for (double v : {1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0, 1.0, M_PI / 4}) o.d.BD(v);
  o.d.BS(0);                                                         // DIMTFILL
  o.d.CMC(0);                                                        // DIMTFILLCLR
  for (bool b : {false, false, true, true, false, false}) o.d.B(b);  // DIMTOL .. DIMSE2
  for (int v : {0, 0, 0, 0}) o.d.BS(uint16_t(v));  // DIMTAD DIMZIN DIMAZIN DIMARCSYM
  // DIMTXT DIMCEN DIMTSZ DIMALTF DIMLFAC DIMTVP DIMTFAC DIMGAP DIMALTRND
  for (double v : {0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09, 0.0}) o.d.BD(v);
  o.d.B(false);                              // DIMALT
  o.d.BS(2);                                 // DIMALTD
  for (int i = 0; i < 4; ++i) o.d.B(false);  // DIMTOFL DIMSAH DIMTIX DIMSOXD
  o.d.CMC(0);
  o.d.CMC(0);
  o.d.CMC(0);  // DIMCLRD DIMCLRE DIMCLRT
  // DIMADEC DIMDEC DIMTDEC DIMALTU DIMALTTD DIMAUNIT DIMFRAC DIMLUNIT DIMDSEP DIMTMOVE DIMJUST
  for (int v : {0, 4, 4, 2, 2, 0, 0, 2, 46, 0, 0}) o.d.BS(uint16_t(v));
  o.d.B(false);                                    // DIMSD1
  o.d.B(false);                                    // DIMSD2
  for (int v : {1, 0, 0, 0}) o.d.BS(uint16_t(v));  // DIMTOLJ DIMTZIN DIMALTZ DIMALTTZ
  o.d.B(false);                                    // DIMUPT
  o.d.BS(3);                                       // DIMATFIT
  o.d.B(false);                                    // DIMFXLON
  o.d.B(false);                                    // DIMTXTDIRECTION
  o.d.BD(100);                                     // DIMALTMZF
  o.text("");
  o.d.BD(100);  // DIMMZF
  o.text("");
  o.d.BS(uint16_t(-2));
  o.d.BS(uint16_t(-2));  // DIMLWD DIMLWE
  o.d.B(false);
  o.ref(kHardPtr, 0);                              // external reference
  o.ref(kHardPtr, hStandard);                      // DIMTXSTY
  for (int i = 0; i < 7; ++i) o.ref(kHardPtr, 0);  // arrow blocks and dimension line types
  add(o);
}

void FileWriter::tables() {
  // Line types: ByBlock, ByLayer, Continuous, then those of the drawing.
  ltype_handles_["BYBLOCK"] = hByBlock;
  ltype_handles_["BYLAYER"] = hByLayer;
  ltype_handles_["CONTINUOUS"] = hContinuous;
  struct LT {
    uint64_t handle;
    WLtype def;
  };
  std::vector<LT> lts = {{hByBlock, {"ByBlock", "", {}}},
                         {hByLayer, {"ByLayer", "", {}}},
                         {hContinuous, {"Continuous", "Solid line", {}}}};
  for (const WLtype& lt : d_.ltypes) {
    const std::string key = upper(lt.name);
    if (ltype_handles_.count(key)) continue;
    const uint64_t h = next();
    ltype_handles_[key] = h;
    lts.push_back({h, lt});
  }
  for (const LT& lt : lts) {
    Obj o(kLtype, lt.handle);
    o.object_common(hLtypeControl);
    entry_flags(o, lt.def.name);
    o.text(lt.def.description);
    double length = 0;
    for (double v : lt.def.dashes) length += std::fabs(v);
    o.d.BD(length);
    o.d.RC('A');
    o.d.RC(uint8_t(lt.def.dashes.size()));
    for (double v : lt.def.dashes) {
      o.d.BD(v);
      o.d.BS(0);
      o.d.RD(0);
      o.d.RD(0);
      o.d.BD(1);
      o.d.BD(0);
      o.d.BS(0);
    }
    o.ref(kHardPtr, 0);  // no external reference
    for (size_t i = 0; i < lt.def.dashes.size(); ++i) o.ref(kHardPtr, 0);
    add(o);
    if (lt.handle != hByBlock && lt.handle != hByLayer) ltypes_.push_back(lt.handle);
  }

  // Layers: "0" first, then the drawing's in table order, then any only named by entities.
  std::vector<WLayer> layers = {{"0", 7, "Continuous"}};
  for (const WLayer& l : d_.layers)
    if (upper(l.name) == "0")
      layers[0] = {"0", l.color, l.ltype.empty() ? "Continuous" : l.ltype};
    else
      layers.push_back(l);
  for (const WEntity& e : d_.entities) layers.push_back({e.layer, 7, "Continuous"});
  for (const WLayer& l : layers) {
    const std::string key = upper(l.name);
    if (key.empty() || layer_handles_.count(key)) continue;
    const uint64_t h = key == "0" ? hLayer0 : next();
    layer_handles_[key] = h;
    layers_.push_back(h);
    Obj o(kLayer, h);
    o.object_common(hLayerControl);
    entry_flags(o, l.name);
    const bool off = l.color < 0;
    // plotted, default line weight
    o.d.BS(uint16_t((off ? 2 : 0) | 16 | (0x1F << 5)));
    const int index = std::abs(l.color);
    o.d.CMC(off ? -(index ? index : 7) : (index ? index : 7));
    auto lt = ltype_handles_.find(upper(l.ltype.empty() ? "Continuous" : l.ltype));
    o.ref(kHardPtr, 0);  // external reference block
    o.ref(kHardPtr, 0);  // plot style
    o.ref(kHardPtr, 0);  // material
    o.ref(kHardPtr, lt == ltype_handles_.end() ? hContinuous : lt->second);
    o.ref(kHardPtr, 0);
    add(o);
  }

  // Text styles: "Standard" and those of the drawing.
  WStyle standard;
  standard.name = "Standard";
  std::vector<WStyle> styles = {standard};
  for (const WStyle& s : d_.styles)
    if (upper(s.name) == "STANDARD") {
      styles[0] = s;
      styles[0].name = "Standard";
    } else {
      styles.push_back(s);
    }
  for (const WStyle& s : styles) {
    const std::string key = upper(s.name);
    if (style_handles_.count(key)) continue;
    const uint64_t h = key == "STANDARD" ? hStandard : next();
    style_handles_[key] = h;
    styles_.push_back(h);
    Obj o(kStyle, h);
    o.object_common(hStyleControl);
    entry_flags(o, s.name);
    o.d.B(false);  // vertical
    o.d.B(false);  // shape file
    o.d.BD(s.fixed_height);
    o.d.BD(s.width);
    o.d.BD(s.oblique * kDeg);
    o.d.RC(uint8_t(s.generation));
    o.d.BD(s.last_height);
    o.text(s.font);
    o.text(s.bigfont);
    o.ref(kHardPtr, 0);
    add(o);
  }

  Obj app(kAppid, hAppAcad);
  app.object_common(hAppidControl);
  entry_flags(app, "ACAD");
  app.d.RC(0);
  app.ref(kHardPtr, 0);
  add(app);
}

std::vector<uint8_t> FileWriter::run(size_t* written) {
  tables();
  std::vector<uint64_t> model, paper;
  size_t count = 0;
  for (const WEntity& e : d_.entities) {
    const uint64_t h = next_handle_;
    if (entity(e, h)) {
      ++next_handle_;
      ++count;
      (e.paper ? paper : model).push_back(h);
    }
  }
  if (written) *written = count;
  block_pair(hModelSpace, hModelBlock, hModelEnd, "*Model_Space", false, model, hModelLayout);
  block_pair(hPaperSpace, hPaperBlock, hPaperEnd, "*Paper_Space", true, paper, hPaperLayout);
  layout(hModelLayout, "Model", 0, hModelSpace);
  layout(hPaperLayout, "Presentación1", 1, hPaperSpace);
  active_vport();
  standard_dimstyle();

  control(kBlockControl, hBlockControl, {}, {hModelSpace, hPaperSpace});
  control(kLayerControl, hLayerControl, layers_);
  control(kStyleControl, hStyleControl, styles_);
  control(kLtypeControl, hLtypeControl, ltypes_, {hByBlock, hByLayer});
  control(kViewControl, hViewControl, {});
  control(kUcsControl, hUcsControl, {});
  control(kVportControl, hVportControl, {hActiveVport});
  control(kAppidControl, hAppidControl, {hAppAcad});
  control(kDimstyleControl, hDimstyleControl, {hStandardDim});
  dictionary(
      hNamedObjects, 0,
      {{"ACAD_GROUP", hGroupDict}, {"ACAD_LAYOUT", hLayoutDict}, {"ACAD_MLINESTYLE", hMlineDict}});
  dictionary(hGroupDict, hNamedObjects, {});
  dictionary(hLayoutDict, hNamedObjects,
             {{"Model", hModelLayout}, {"Presentación1", hPaperLayout}});
  dictionary(hMlineDict, hNamedObjects, {});

  std::sort(objects_.begin(), objects_.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<uint8_t> objects;
  std::vector<uint8_t> handles = handles_section(objects);

  struct Section {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<Section> sections;
  // The small sections first, as programs of the format lay them out, then the drawing.
  sections.push_back({"AcDb:SummaryInfo", summary_info_section()});
  sections.push_back({"AcDb:Preview", preview_section()});
  sections.push_back({"AcDb:AppInfo", app_info_section()});
  sections.push_back({"AcDb:FileDepList", std::vector<uint8_t>(8, 0)});  // no features or files
  sections.push_back({"AcDb:RevHistory", std::vector<uint8_t>(12, 0)});  // no revisions
  sections.push_back({"AcDb:ObjFreeSpace", free_space_section()});
  sections.push_back({"AcDb:Template", template_section(d_.insunits)});
  sections.push_back({"AcDb:AuxHeader", aux_header_section()});
  sections.push_back({"AcDb:Header", header_section()});
  sections.push_back({"AcDb:Classes", classes_section()});
  sections.push_back({"AcDb:Handles", std::move(handles)});
  sections.push_back({"AcDb:AcDbObjects", std::move(objects)});
  std::vector<std::pair<std::string, std::vector<uint8_t>>> list;
  for (auto& s : sections) list.push_back({s.name, std::move(s.data)});
  return write_container(list);
}

// The object stream (after its 0x0DCA marker) and the object map of handle and offset deltas,
// cut into parts of at most 2032 bytes, each closed by a big-endian CRC.
std::vector<uint8_t> FileWriter::handles_section(std::vector<uint8_t>& objects_out) {
  objects_out = {0xCA, 0x0D, 0, 0};
  std::vector<std::pair<uint64_t, uint64_t>> map;
  for (const auto& [handle, bytes] : objects_) {
    map.push_back({handle, objects_out.size()});
    objects_out.insert(objects_out.end(), bytes.begin(), bytes.end());
  }
  std::vector<uint8_t> out;
  size_t i = 0;
  while (true) {
    BitWriter part;
    uint64_t last_handle = 0, last_offset = 0;
    while (i < map.size()) {
      BitWriter entry;
      entry.UMC(map[i].first - last_handle);
      entry.MC(int64_t(map[i].second) - int64_t(last_offset));
      if (part.bytes().size() + entry.bytes().size() > 2030) break;
      part.bytes_raw(entry.bytes().data(), entry.bytes().size());
      last_handle = map[i].first;
      last_offset = map[i].second;
      ++i;
    }
    std::vector<uint8_t> chunk;
    const size_t size = part.bytes().size() + 2;
    chunk.push_back(uint8_t(size >> 8));
    chunk.push_back(uint8_t(size));
    chunk.insert(chunk.end(), part.bytes().begin(), part.bytes().end());
    const uint16_t crc = crc16(0xC0C1, chunk.data(), chunk.size());
    chunk.push_back(uint8_t(crc >> 8));
    chunk.push_back(uint8_t(crc));
    out.insert(out.end(), chunk.begin(), chunk.end());
    if (size == 2) break;
  }
  return out;
}

const uint8_t kHeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                  0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t kHeaderEnd[16] = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
const uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                   0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const uint8_t kClassesEnd[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

class Streams {
 public:
  BitWriter d, s, h;
  // Data with the string stream and its flag, then the handles; returns the whole and the
  // bit length before the handles, counted from the start of the leading 32-bit size.
  std::vector<uint8_t> join(uint64_t& data_bits) {
    BitWriter out;
    out.RL(0);
    const std::vector<uint8_t>& db = d.bytes();
    for (uint64_t i = 0; i < d.position(); ++i) out.B((db[i >> 3] >> (7 - (i & 7))) & 1);
    const uint64_t string_bits = s.position();
    const std::vector<uint8_t>& sb = s.bytes();
    for (uint64_t i = 0; i < string_bits; ++i) out.B((sb[i >> 3] >> (7 - (i & 7))) & 1);
    if (string_bits < 0x8000) {
      out.RS(uint16_t(string_bits));
    } else {
      out.RS(uint16_t(string_bits >> 15));
      out.RS(uint16_t(0x8000 | (string_bits & 0x7fff)));
    }
    out.B(true);
    data_bits = out.position();
    const std::vector<uint8_t>& hb = h.bytes();
    for (uint64_t i = 0; i < h.position(); ++i) out.B((hb[i >> 3] >> (7 - (i & 7))) & 1);
    out.align();
    out.patch(0, 0, 32);
    std::vector<uint8_t> bytes = out.take();
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(data_bits >> (8 * i));
    return bytes;
  }
};

std::vector<uint8_t> frame(const uint8_t* start, const uint8_t* end,
                           const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(start, start + 16);
  put32(out, uint32_t(body.size()));
  put32(out, 0);  // high part of the size
  out.insert(out.end(), body.begin(), body.end());
  const uint16_t crc = crc16(0xC0C1, out.data() + 16, out.size() - 16);
  out.push_back(uint8_t(crc));
  out.push_back(uint8_t(crc >> 8));
  out.insert(out.end(), end, end + 16);
  return out;
}

void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

// Text of the small sections: its length in UTF-16 units counting the closing NUL, then the
// units and the NUL.
void put_text16(std::vector<uint8_t>& v, const std::string& s) {
  const std::u16string u = utf8_to_utf16(s);
  put16(v, uint16_t(u.size() + 1));
  for (char16_t c : u) put16(v, uint16_t(c));
  put16(v, 0);
}

// Creation and update date of written files (Julian day, milliseconds), as in the header.
constexpr uint32_t kJulianDay = 2459709;

// Document properties, all empty: title, subject, author, keywords, comments, last saved by,
// revision and hyperlink base, then the editing time, the dates and no custom properties.
std::vector<uint8_t> summary_info_section() {
  std::vector<uint8_t> v;
  for (int i = 0; i < 8; ++i) put_text16(v, "");
  for (uint32_t x : {0u, 0u, kJulianDay, 0u, kJulianDay, 0u}) put32(v, x);
  put16(v, 0);
  put32(v, 0);
  put32(v, 0);
  return v;
}

// No thumbnail: the sentinels around an empty image list.
std::vector<uint8_t> preview_section() {
  static const uint8_t start[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                    0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  static const uint8_t end[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                  0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
  std::vector<uint8_t> v(start, start + 16);
  put32(v, 1);  // size of what follows: the image count
  v.push_back(0);
  v.insert(v.end(), end, end + 16);
  return v;
}

// The program that wrote the file: name, version, comment and product description, each after
// a 16-byte checksum left at zero.
std::vector<uint8_t> app_info_section() {
  std::vector<uint8_t> v;
  put32(v, 3);
  put_text16(v, "AppInfoDataList");
  put32(v, 2);
  v.resize(v.size() + 16, 0);
  put_text16(v, "1.0");
  v.resize(v.size() + 16, 0);
  put_text16(v, "");
  v.resize(v.size() + 16, 0);
  put_text16(v,
             "<ProductInformation name =\"KORVADELO\" build_version=\"1.0\" "
             "registry_version=\"1.0\" install_id_string=\"KORVADELO\" "
             "registry_localeID=\"3082\"/>");
  return v;
}

// The template description (none) and the measurement system: metric for metric units.
std::vector<uint8_t> template_section(int insunits) {
  std::vector<uint8_t> v;
  put_text16(v, "");
  const bool metric = insunits >= 4 && insunits <= 7;
  put16(v, metric ? 1 : 0);
  return v;
}

std::vector<uint8_t> FileWriter::free_space_section() {
  std::vector<uint8_t> v;
  put32(v, 0);
  put32(v, 0);
  put32(v, uint32_t(objects_.size()));  // about how many objects there are
  put32(v, 0);
  put32(v, kJulianDay);  // TDUPDATE
  put32(v, 0);
  v.push_back(4);  // pairs of 64-bit values that follow
  for (uint32_t x : {0x32u, 0u, 0x64u, 0u, 0x200u, 0u, 0xFFFFFFFFu, 0u}) {
    put32(v, x);
    put32(v, 0);
  }
  return v;
}

// The auxiliary header: release codes, save counts, dates and the handle seed.
std::vector<uint8_t> FileWriter::aux_header_section() {
  constexpr uint16_t kRelease = 33;  // AC1032
  std::vector<uint8_t> v = {0xFF, 0x77, 0x01};
  put16(v, kRelease);
  put32(v, 0);  // maintenance release
  put32(v, 1);  // saves
  put32(v, 0xFFFFFFFFu);
  put16(v, 1);  // saves, in two parts
  put16(v, 0);
  put32(v, 0);
  for (int i = 0; i < 2; ++i) {  // release of the file and of the writing program
    put16(v, kRelease);
    put32(v, 0);
  }
  for (uint16_t x : {0x0004, 0x0565, 0x0000, 0x0000, 0x0000, 0x0001}) put16(v, x);
  for (int i = 0; i < 5; ++i) put32(v, 0);
  for (uint32_t x : {kJulianDay, 0u, kJulianDay, 0u}) put32(v, x);             // TDCREATE TDUPDATE
  put32(v, next_handle_ < 0x7FFFFFFF ? uint32_t(next_handle_) : 0xFFFFFFFFu);  // HANDSEED
  put32(v, 0);                                                                 // plot stamp
  put16(v, 0);
  put16(v, 1);  // saves
  for (int i = 0; i < 3; ++i) put32(v, 0);
  put32(v, 1);  // saves
  for (int i = 0; i < 4; ++i) put32(v, 0);
  return v;
}

std::vector<uint8_t> FileWriter::classes_section() {
  Streams st;
  st.d.BS(kLayoutClass);  // highest class number
  st.d.RC(0);
  st.d.RC(0);
  st.d.B(true);
  st.d.BS(kLayoutClass);
  st.d.BS(0);  // proxy flags
  st.s.TU("ObjectDBX Classes");
  st.s.TU("AcDbLayout");
  st.s.TU("LAYOUT");
  st.d.B(false);   // not a zombie
  st.d.BS(0x1F3);  // an object, not an entity
  st.d.BL(2);      // instances
  st.d.BL(0);      // release and maintenance release
  st.d.BL(0);
  st.d.BL(0);
  st.d.BL(0);
  uint64_t bits = 0;
  return frame(kClassesStart, kClassesEnd, st.join(bits));
}

std::vector<uint8_t> FileWriter::header_section() {
  Streams st;
  BitWriter& d = st.d;
  auto T = [&](const std::string& s) { st.s.TU(s); };
  auto H = [&](uint8_t code, uint64_t v) { st.h.H(code, v); };
  auto P3 = [&](double x, double y, double z) { d.BD3({x, y, z}); };
  d.BLL(0);
  d.BD(412148564080.0);
  d.BD(1);
  d.BD(1);
  d.BD(1);
  T("m");
  T("");
  T("");
  T("");
  d.BL(24);
  d.BL(0);
  // DIMASO DIMSHO PLINEGEN ORTHOMODE REGENMODE FILLMODE QTEXTMODE PSLTSCALE LIMCHECK (unknown)
  // USRTIMER SKPOLY ANGDIR SPLFRAME MIRRTEXT WORLDVIEW TILEMODE PLIMCHECK VISRETAIN DISPSILH
  // PELLIPSE
  for (bool b : {true,  true,  false, false, true, true, false, true, false, false, true,
                 false, false, false, false, true, true, false, true, false, false})
    d.B(b);
  // PROXYGRAPHICS TREEDEPTH LUNITS LUPREC AUNITS AUPREC ATTMODE PDMODE
  for (int v : {1, 3020, 2, 4, 0, 0, 1, 0}) d.BS(uint16_t(v));
  d.BL(0);
  d.BL(0);
  d.BL(0);
  // USERI1-5 SPLINESEGS SURFU SURFV SURFTYPE SURFTAB1 SURFTAB2 SPLINETYPE SHADEDGE SHADEDIF
  // UNITMODE MAXACTVP ISOLINES CMLJUST TEXTQLTY
  for (int v : {0, 0, 0, 0, 0, 8, 6, 6, 6, 6, 6, 6, 3, 70, 0, 64, 4, 0, 50}) d.BS(uint16_t(v));
  // LTSCALE TEXTSIZE TRACEWID SKETCHINC FILLETRAD THICKNESS ANGBASE PDSIZE PLINEWID USERR1-5
  // CHAMFERA-D FACETRES CMLSCALE CELTSCALE
  for (double v : {1.0, 0.2, 0.05, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                   0.0, 0.0, 0.0,  0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0})
    d.BD(v);
  T(".");  // MENU
  // TDCREATE, TDUPDATE (Julian day and milliseconds), three unknowns, TDINDWG, TDUSRTIMER
  for (uint32_t v : {2459709u, 0u, 2459709u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) d.BL(v);
  d.CMC(256);                 // CECOLOR by layer
  d.H(0, next_handle_);       // HANDSEED
  H(kHardPtr, hLayer0);       // CLAYER
  H(kHardPtr, hStandard);     // TEXTSTYLE
  H(kHardPtr, hByLayer);      // CELTYPE
  H(kHardPtr, 0);             // CMATERIAL
  H(kHardPtr, hStandardDim);  // DIMSTYLE
  H(kHardPtr, 0);             // CMLSTYLE
  d.BD(0);                    // PSVPSCALE
  for (int space = 0; space < 2; ++space) {
    P3(0, 0, 0);  // INSBASE
    P3(1e20, 1e20, 1e20);
    P3(-1e20, -1e20, -1e20);
    d.RD2({0, 0, 0});
    d.RD2({12, 9, 0});
    d.BD(0);  // ELEVATION
    P3(0, 0, 0);
    P3(1, 0, 0);
    P3(0, 1, 0);
    H(kHardPtr, 0);  // UCSNAME
    H(kHardPtr, 0);  // UCSORTHOREF
    d.BS(0);
    H(kHardPtr, 0);  // UCSBASE
    for (int i = 0; i < 6; ++i) P3(0, 0, 0);
  }
  T("");  // DIMPOST
  T("");  // DIMAPOST
  // DIMSCALE DIMASZ DIMEXO DIMDLI DIMEXE DIMRND DIMDLE DIMTP DIMTM DIMFXL DIMJOGANG
  for (double v : {1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0, 1.0, M_PI / 4}) d.BD(v);
  d.BS(0);                                                         // DIMTFILL
  d.CMC(0);                                                        // DIMTFILLCLR
  for (bool b : {false, false, true, true, false, false}) d.B(b);  // DIMTOL .. DIMSE2
  for (int v : {0, 0, 0, 0}) d.BS(uint16_t(v));  // DIMTAD DIMZIN DIMAZIN DIMARCSYM
  // DIMTXT DIMCEN DIMTSZ DIMALTF DIMLFAC DIMTVP DIMTFAC DIMGAP DIMALTRND
  for (double v : {0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09, 0.0}) d.BD(v);
  d.B(false);  // DIMALT
  d.BS(2);     // DIMALTD
  d.B(false);  // DIMTOFL
  d.B(false);  // DIMSAH
  d.B(false);  // DIMTIX
  d.B(false);  // DIMSOXD
  d.CMC(0);
  d.CMC(0);
  d.CMC(0);  // DIMCLRD DIMCLRE DIMCLRT
  // DIMADEC DIMDEC DIMTDEC DIMALTU DIMALTTD DIMAUNIT DIMFRAC DIMLUNIT DIMDSEP DIMTMOVE DIMJUST
  for (int v : {0, 4, 4, 2, 2, 0, 0, 2, 46, 0, 0}) d.BS(uint16_t(v));
  d.B(false);                                    // DIMSD1
  d.B(false);                                    // DIMSD2
  for (int v : {1, 0, 0, 0}) d.BS(uint16_t(v));  // DIMTOLJ DIMTZIN DIMALTZ DIMALTTZ
  d.B(false);                                    // DIMUPT
  d.BS(3);                                       // DIMATFIT
  d.B(false);                                    // DIMFXLON
  d.B(false);                                    // DIMTXTDIRECTION
  d.BD(100);                                     // DIMALTMZF
  T("");
  d.BD(100);  // DIMMZF
  T("");
  H(kHardPtr, hStandard);                      // DIMTXSTY
  for (int i = 0; i < 7; ++i) H(kHardPtr, 0);  // arrow blocks and dimension line types
  d.BS(uint16_t(-2));
  d.BS(uint16_t(-2));  // DIMLWD DIMLWE
  for (uint64_t v : {uint64_t(hBlockControl), uint64_t(hLayerControl), uint64_t(hStyleControl),
                     uint64_t(hLtypeControl), uint64_t(hViewControl), uint64_t(hUcsControl),
                     uint64_t(hVportControl), uint64_t(hAppidControl), uint64_t(hDimstyleControl)})
    H(kHardOwner, v);
  H(kHardPtr, hGroupDict);
  H(kHardPtr, hMlineDict);
  H(kHardOwner, hNamedObjects);
  d.BS(1);   // TSTACKALIGN
  d.BS(70);  // TSTACKSIZE
  T("");     // HYPERLINKBASE
  T("");     // STYLESHEET
  H(kHardPtr, hLayoutDict);
  for (int i = 0; i < 6; ++i) H(kHardPtr, 0);  // plot settings, plot styles, materials, ...
  // CELWEIGHT default, line weights shown, extended names, and the usual bits
  d.BL(0x1F | 0x200 | 0x800);
  d.BS(uint16_t(d_.insunits));
  d.BS(0);  // CEPSNTYPE
  T("");    // FINGERPRINTGUID
  T("");    // VERSIONGUID
  for (int v : {127, 0, 1, 2, 2, 0}) d.RC(uint8_t(v));
  d.BS(257);
  d.BS(257);
  d.RC(0);
  d.RC(0);
  T("");  // PROJECTNAME
  H(kHardPtr, hPaperSpace);
  H(kHardPtr, hModelSpace);
  H(kHardPtr, hByLayer);
  H(kHardPtr, hByBlock);
  H(kHardPtr, hContinuous);
  d.B(false);  // CAMERADISPLAY
  d.BL(0);
  d.BL(0);
  d.BD(0);
  // STEPSPERSEC STEPSIZE 3DDWFPREC LENSLENGTH CAMERAHEIGHT
  for (double v : {2.0, 6.0, 2.0, 50.0, 0.0}) d.BD(v);
  d.RC(0);
  d.RC(1);  // SOLIDHIST SHOWHIST
  // PSOLWIDTH PSOLHEIGHT LOFTANG1 LOFTANG2 LOFTMAG1 LOFTMAG2
  for (double v : {0.25, 4.0, M_PI / 2, M_PI / 2, 0.0, 0.0}) d.BD(v);
  d.BS(7);  // LOFTPARAM
  d.RC(1);  // LOFTNORMALS
  d.BD(37.795);
  d.BD(-122.394);
  d.BD(0);
  d.BL(uint32_t(-8000));  // TIMEZONE
  for (int v : {1, 1, 2, 0}) d.RC(uint8_t(v));
  d.B(true);
  d.CMC(1);  // INTERFERECOLOR
  H(kHardPtr, 0);
  H(kHardPtr, 0);
  H(kHardPtr, 0);
  d.RC(0);  // CSHADOW
  d.BD(0);
  uint64_t bits = 0;
  return frame(kHeaderStart, kHeaderEnd, st.join(bits));
}

}  // namespace

uint32_t page_checksum(uint32_t seed, const uint8_t* data, size_t size) {
  uint32_t sum1 = seed & 0xffff, sum2 = seed >> 16;
  while (size) {
    const size_t chunk = std::min<size_t>(0x15b0, size);
    size -= chunk;
    for (size_t i = 0; i < chunk; ++i) {
      sum1 += *data++;
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return (sum2 << 16) | (sum1 & 0xffff);
}

namespace {

constexpr uint32_t kPageMapType = 0x41630e3b;
constexpr uint32_t kSectionMapType = 0x4163003b;
constexpr uint32_t kDataPageType = 0x4163043b;
constexpr uint32_t kPageBytes = 0x7400;

void set32(uint8_t* p, uint32_t x) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(x >> (8 * i));
}
void set64(uint8_t* p, uint64_t x) {
  set32(p, uint32_t(x));
  set32(p + 4, uint32_t(x >> 32));
}
uint32_t align32(uint32_t n) { return (n + 0x1f) & ~0x1fu; }

// Compresses; inputs too short for the format are padded with zeros (the section size keeps
// the true length).
std::vector<uint8_t> compress(std::vector<uint8_t> data) {
  if (!data.empty() && data.size() < 4) data.resize(4, 0);
  return lz77_compress(data.data(), data.size());
}

std::vector<uint8_t> system_page(uint32_t type, const std::vector<uint8_t>& data,
                                 uint32_t page_size) {
  const std::vector<uint8_t> packed = compress(data);
  std::vector<uint8_t> page(page_size ? page_size : align32(uint32_t(20 + packed.size())), 0);
  if (20 + packed.size() > page.size()) throw DwgError("una página del sistema no cabe");
  set32(&page[0], type);
  set32(&page[4], uint32_t(data.size()));
  set32(&page[8], uint32_t(packed.size()));
  set32(&page[12], 2);
  set32(&page[16], 0);
  uint32_t sum = page_checksum(0, page.data(), 20);
  sum = page_checksum(sum, packed.data(), packed.size());
  set32(&page[16], sum);
  std::copy(packed.begin(), packed.end(), page.begin() + 20);
  return page;
}

}  // namespace

std::vector<uint8_t> write_container(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections) {
  std::vector<uint8_t> file(0x100, 0);
  struct PageEntry {
    uint32_t number;
    uint32_t size;
  };
  std::vector<PageEntry> pages;
  // Where the data of the sections the file header points at begins.
  std::map<std::string, uint32_t> data_at;
  struct Part {
    uint32_t page, size;
    uint64_t offset;
  };
  std::vector<uint8_t> smap(20, 0);
  uint32_t page_number = 0;
  const uint32_t count = uint32_t(sections.size());
  set32(&smap[0], count);
  set32(&smap[4], 2);
  set32(&smap[8], kPageBytes);
  set32(&smap[12], 0);
  set32(&smap[16], count);
  for (size_t s = 0; s < sections.size(); ++s) {
    const auto& [name, data] = sections[s];
    const uint32_t id = uint32_t(s + 1);
    // Document properties, thumbnail and application are stored plain in one page each, whose
    // size is the data's rounded up to 0x80 bytes.
    const bool plain =
        name == "AcDb:SummaryInfo" || name == "AcDb:Preview" || name == "AcDb:AppInfo";
    const uint32_t max_page =
        plain ? std::max<uint32_t>(0x80, (uint32_t(data.size()) + 0x7f) & ~0x7fu) : kPageBytes;
    std::vector<Part> parts;
    for (size_t at = 0; at < data.size() || (at == 0 && data.empty()); at += max_page) {
      const size_t n = std::min<size_t>(max_page, data.size() - at);
      std::vector<uint8_t> chunk(data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + n));
      std::vector<uint8_t> packed;
      if (plain) {
        packed = chunk;
        packed.resize(max_page, 0);
      } else {
        packed = compress(chunk);
      }
      const uint64_t address = file.size();
      if (at == 0) data_at[name] = uint32_t(address + 32);
      const uint32_t page_size = align32(uint32_t(32 + packed.size()));
      uint8_t head[32] = {};
      set32(head, kDataPageType);
      set32(head + 4, id);
      set32(head + 8, uint32_t(packed.size()));
      set32(head + 12, page_size);
      set64(head + 16, at);
      const uint32_t data_sum = page_checksum(0, packed.data(), packed.size());
      set32(head + 28, data_sum);
      set32(head + 24, page_checksum(data_sum, head, 32));
      const uint32_t mask = 0x4164536bu ^ uint32_t(address);
      for (int w = 0; w < 8; ++w) {
        uint32_t v = uint32_t(head[w * 4]) | (uint32_t(head[w * 4 + 1]) << 8) |
                     (uint32_t(head[w * 4 + 2]) << 16) | (uint32_t(head[w * 4 + 3]) << 24);
        set32(head + w * 4, v ^ mask);
      }
      file.insert(file.end(), head, head + 32);
      file.insert(file.end(), packed.begin(), packed.end());
      file.resize(address + page_size, 0);
      pages.push_back({++page_number, page_size});
      parts.push_back({page_number, uint32_t(packed.size()), at});
      if (data.empty()) break;
    }
    uint8_t desc[96] = {};
    set64(desc, data.size());
    set32(desc + 8, uint32_t(parts.size()));
    set32(desc + 12, max_page);
    set32(desc + 16, 1);
    set32(desc + 20, plain ? 1 : 2);  // stored plain or compressed
    set32(desc + 24, id);
    set32(desc + 28, 0);  // not encrypted
    std::memcpy(desc + 32, name.data(), std::min<size_t>(name.size(), 63));
    smap.insert(smap.end(), desc, desc + 96);
    for (const Part& p : parts) {
      uint8_t rec[16];
      set32(rec, p.page);
      set32(rec + 4, p.size);
      set64(rec + 8, p.offset);
      smap.insert(smap.end(), rec, rec + 16);
    }
  }
  // The section map page, then the page map, which lists itself.
  const uint32_t smap_id = ++page_number;
  const uint64_t smap_address = file.size();
  const std::vector<uint8_t> smap_page = system_page(kSectionMapType, smap, 0);
  file.insert(file.end(), smap_page.begin(), smap_page.end());
  pages.push_back({smap_id, uint32_t(smap_page.size())});
  (void)smap_address;
  const uint32_t pmap_id = ++page_number;
  const uint64_t pmap_address = file.size();
  const size_t pmap_bytes = (pages.size() + 1) * 8;
  // Room for the worst case of the compressed page map: its size goes into itself.
  const uint32_t pmap_size = align32(uint32_t(20 + pmap_bytes + pmap_bytes / 15 + 64));
  pages.push_back({pmap_id, pmap_size});
  std::vector<uint8_t> pmap;
  for (const PageEntry& p : pages) {
    put32(pmap, p.number);
    put32(pmap, p.size);
  }
  const std::vector<uint8_t> pmap_page = system_page(kPageMapType, pmap, pmap_size);
  file.insert(file.end(), pmap_page.begin(), pmap_page.end());
  const uint64_t end = file.size();

  // The plain file header.
  std::memcpy(file.data(), "AC1032", 6);
  file[0x0B] = 0;  // maintenance release
  file[0x0C] = 3;
  set32(&file[0x0D], data_at["AcDb:Preview"]);
  file[0x11] = 0x21;  // writing application's release
  file[0x13] = 30;    // code page: ANSI 1252
  set32(&file[0x20], data_at["AcDb:SummaryInfo"]);
  set32(&file[0x28], 0x80);
  set32(&file[0x2C], data_at["AcDb:AppInfo"]);

  // The encrypted header.
  uint8_t h[0x6c] = {};
  std::memcpy(h, "AcFssFcAJMB", 12);
  set32(h + 0x10, 0x6c);
  set32(h + 0x14, 0x04);
  set32(h + 0x24, 1);
  set32(h + 0x28, pmap_id);
  set64(h + 0x2C, end - 0x100);
  set64(h + 0x34, end);  // the copy of this header at the end of the file
  set32(h + 0x40, uint32_t(pages.size()));
  set32(h + 0x44, 0x20);
  set32(h + 0x48, 0x80);
  set32(h + 0x4C, 0x40);
  set32(h + 0x50, pmap_id);
  set64(h + 0x54, pmap_address - 0x100);
  set32(h + 0x5C, smap_id);
  set32(h + 0x60, pmap_id);
  set32(h + 0x68, crc32(0, h, sizeof h));
  xor_header_mask(h, sizeof h);
  std::memcpy(&file[0x80], h, sizeof h);
  // The 20 bytes after it continue the same pseudo-random sequence.
  uint8_t tail[0x6c + 0x14] = {};
  xor_header_mask(tail, sizeof tail);
  std::memcpy(&file[0xEC], tail + 0x6c, 0x14);
  // A copy of the header block closes the file.
  file.insert(file.end(), file.begin() + 0x80, file.begin() + 0x100);
  return file;
}

std::vector<uint8_t> write_dwg(const WDrawing& drawing, size_t* written) {
  FileWriter w(drawing);
  return w.run(written);
}

}  // namespace dwg
