// Decoding of the objects listed in the object map into the Drawing: the common object and
// entity data of each release, the tables the DXF needs and the entity kinds the 2D editor
// draws.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bit_reader.h"
#include "checksum.h"
#include "drawing.h"
#include "dwg_error.h"

namespace dwg {

namespace {

// Fixed object type numbers.
enum Type : uint16_t {
  kText = 1,
  kAttrib = 2,
  kAttdef = 3,
  kInsert = 7,
  kMinsert = 8,
  kVertex2d = 10,
  kVertex3d = 11,
  kPolyline2d = 15,
  kPolyline3d = 16,
  kArc = 17,
  kCircle = 18,
  kLine = 19,
  // The dimension kinds take every number from 20 to 26, and entity() tests them as one range
  // rather than one by one.
  kDimFirst = 20,
  kDimLast = 26,
  kPoint = 27,
  kFace3d = 28,
  kSolid = 31,
  kTrace = 32,
  kEllipse = 35,
  kSpline = 36,
  kLeader = 45,
  kMText = 44,
  kBlockHeader = 49,
  kLayer = 51,
  kStyle = 53,
  kLtype = 57,
  kLwPolyline = 77,
  kHatch = 78,
};

// Formats a double for a DXF value with 17 significant digits, which is enough to round-trip any
// double. Non-finite input becomes 0, so text such as "nan" never reaches the output.
std::string num(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Collects DXF group-code and value pairs as text, with each code and each value on its own line.
// Every add returns *this so calls can be chained; for example add(40, 2.5) appends "40\n2.5\n".
class Codes {
 public:
  Codes& add(int code, const std::string& value) {
    text += std::to_string(code);
    text += '\n';
    text += value;
    text += '\n';
    return *this;
  }
  Codes& add(int code, double v) { return add(code, num(v)); }
  Codes& add(int code, int v) { return add(code, std::to_string(v)); }
  // Follows the DXF point convention: x under code, y under code + 10 and z under code + 20. For
  // example point(10, p) writes codes 10, 20 and 30.
  Codes& point(int code, const Point3& p) {
    add(code, p.x);
    add(code + 10, p.y);
    return add(code + 20, p.z);
  }
  std::string text;
};

// DXF text values may not hold line breaks.
std::string one_line(std::string s) {
  // Drops carriage returns and turns each line feed into the two characters \P. For example
  // "a\r\nb" becomes "a\Pb", so a value can never split the code and value lines.
  std::string out;
  for (char c : s) {
    if (c == '\r') continue;
    if (c == '\n')
      out += "\\P";
    else
      out += c;
  }
  return out;
}

// One object found in the map or by the scan: its handle, which the scan leaves at 0, and its byte
// offset into the objects data.
struct ObjectMapEntry {
  uint64_t handle;
  uint64_t offset;
};

// Each section starts with a big-endian 2-byte size that counts itself, then holds bit-packed
// pairs, then a 2-byte CRC that is not checked here. Handles and offsets are running sums of
// deltas, and both restart at 0 in each section. A size of 2 or less ends the map; for example, a
// section of size 10 holds 8 bytes of pairs and the next one starts 12 bytes later.
std::vector<ObjectMapEntry> read_object_map(const std::vector<uint8_t>& map, size_t objects_size) {
  std::vector<ObjectMapEntry> out;
  size_t pos = 0;
  while (pos + 2 <= map.size()) {
    const size_t section = (size_t(map[pos]) << 8) | map[pos + 1];
    if (section <= 2) break;
    // The declared size, which includes the 2 size bytes, must fit in what remains of the map; the
    // trailing CRC bytes are not required to.
    if (section > map.size() - pos) throw DwgError("el mapa de objetos está truncado");
    BitReader r(map.data() + pos + 2, section - 2);
    uint64_t handle = 0;
    int64_t offset = 0;
    while (r.position() < uint64_t(section - 2) * 8) {
      handle += r.UMC();
      // The offset delta is signed. A running offset below zero, or at or past the end of the
      // objects data, is rejected here, before read_drawing uses it as a pointer.
      offset += r.MC();
      if (offset < 0 || uint64_t(offset) >= objects_size)
        throw DwgError("el mapa de objetos apunta fuera del archivo");
      out.push_back({handle, uint64_t(offset)});
    }
    pos += section + 2;  // and its CRC
  }
  return out;
}

// A cheap test before the CRC: the type and the data size in bits must make sense.
bool plausible_object(const uint8_t* p, size_t size) {
  try {
    BitReader r(p, size);
    const uint16_t type = r.BS();
    const uint32_t bits = r.RL();
    return type < 1000 && bits >= 32 && bits <= uint64_t(size) * 8;
  } catch (const DwgError&) {
    return false;
  }
}

// Finds objects without the map, for a lenient read of a file whose map is lost: a place
// holds an object when the CRC after its size and data matches.
std::vector<ObjectMapEntry> scan_objects(const std::vector<uint8_t>& objects, uint64_t from) {
  std::vector<ObjectMapEntry> out;
  const size_t n = objects.size();
  for (size_t at = size_t(from); at + 4 < n;) {
    size_t size = 0, head = 0;
    // MS: one or two 16-bit words.
    const uint16_t w0 = uint16_t(objects[at] | (objects[at + 1] << 8));
    // When the high bit is set, a second word follows, and each word gives 15 bits, low word
    // first. For example w0 = 0x8005 and w1 = 0x0002 give 5 | 2 << 15 = 65541.
    if (w0 & 0x8000) {
      // Stops the scan when the second word and the bytes after it would not fit.
      if (at + 6 >= n) break;
      const uint16_t w1 = uint16_t(objects[at + 2] | (objects[at + 3] << 8));
      size = (w0 & 0x7fff) | (size_t(w1 & 0x7fff) << 15);
      head = 4;
    } else {
      size = w0;
      head = 2;
    }
    // The subtraction cannot underflow: the loop condition and the check above keep at + head + 2
    // below n. The bound also guarantees that the 2 CRC bytes read below lie inside the data.
    if (size >= 4 && size <= n - at - head - 2 &&
        plausible_object(objects.data() + at + head, size)) {
      const uint8_t* p = objects.data() + at;
      const uint16_t stored = uint16_t(p[head + size] | (p[head + size + 1] << 8));
      if (crc16(0xC0C1, p, head + size) == stored) {
        out.push_back({0, at});
        at += head + size + 2;
        continue;
      }
    }
    ++at;
  }
  return out;
}

struct ClassInfo {
  std::string dxf_name;
  bool entity = false;
};

// Maps each class number to its DXF name and entity flag. From 2004 the section starts with the
// last class number and a few fields that are skipped. From 2007 it returns an empty map without
// reading any entries, so read_drawing treats every type from 500 on as a non-entity there.
std::map<uint16_t, ClassInfo> read_classes(const std::vector<uint8_t>& data, Release release) {
  std::map<uint16_t, ClassInfo> out;
  if (data.empty()) return out;
  BitReader r(data.data(), data.size());
  try {
    // Before 2004 no last number is stored, so 0xffff keeps the loop going until the bits run out.
    uint16_t last = 0xffff;
    if (release >= Release::R2004) {
      if (release >= Release::R2010) r.RL();  // size of the high word, in later files
      last = uint16_t(r.BS());
      r.RC();
      r.RC();
      r.B();
    }
    std::unique_ptr<BitReader> strings;
    if (release >= Release::R2007) {
      // Class names live in a string stream at the end of the section data.
      const uint64_t end = uint64_t(data.size()) * 8;
      (void)end;
      return out;  // later releases: fixed types suffice for the entities we read
    }
    // Reads entries while more than 64 bits remain.
    while (r.size_bits() - r.position() > 8 * 8) {
      const uint16_t number = r.BS();
      r.BS();
      r.TV();
      r.TV();
      ClassInfo info;
      info.dxf_name = r.TV();
      r.B();
      // The class counts as an entity only when this short equals 0x1f2.
      info.entity = r.BS() == 0x1f2;
      if (release >= Release::R2004) {
        r.BL();
        r.BL();
        r.BL();
        r.BL();
        r.BL();
      }
      out[number] = info;
      // Ends at the declared last class number. Classes that are out of order past that number are
      // not read.
      if (number >= last) break;
    }
  } catch (const DwgError&) {
    // Classes only name the types above 500; what was read stays usable.
  }
  return out;
}

// Reads one object through three cursors over the same bytes: d_ for data, h_ for handles starting
// at data_bits_, and s_ for the string stream of 2007+ files. Calls must come in this order:
// set_handle_bits (from 2010), then begin(), then entity_common or object_common, then the
// type-specific reads. ref() takes handles in stream order, so skipping a read would misalign
// every later handle.
class ObjectReader {
 public:
  ObjectReader(const uint8_t* bytes, size_t size, Release release)
      : release_(release), d_(bytes, size), h_(bytes, size), s_(bytes, size) {}

  // Reads the object header; returns the type.
  uint16_t begin() {
    // From 2010 the object does not store its data size. It is found as the total bits minus the
    // handle stream size.
    if (release_ >= Release::R2010) {
      // The caller passed the handle stream size through set_handle_bits.
      type_ = d_.OT2010();
      data_bits_ = d_.size_bits() - handle_bits_;
    } else {
      type_ = d_.BS();
      data_bits_ = d_.RL();
    }
    // A larger value would put the handle cursor past the end of the object.
    if (data_bits_ > d_.size_bits()) throw DwgError("un objeto declara más datos de los que tiene");
    h_.seek(data_bits_);
    // For 2007+ this moves s_ to the start of the string stream, which is found from data_bits_.
    if (release_ >= Release::R2007) locate_strings();
    d_.set_end(data_bits_);
    // The object's own handle. ref() uses it to resolve relative handle forms.
    handle_ = d_.H().value;
    // Extended data: skipped.
    for (;;) {
      // Each extended-data block is a nonzero size, an application handle and that many bytes. A
      // size of 0 ends the list.
      const uint16_t size = d_.BS();
      if (size == 0) break;
      d_.H();
      d_.skip_bytes(size);
    }
    return type_;
  }
  // Must be called before begin() for 2010+ files, which use this value to find where the data
  // ends.
  void set_handle_bits(uint64_t bits) { handle_bits_ = bits; }

  uint64_t handle() const { return handle_; }
  BitReader& d() { return d_; }
  // From 2007 each call takes the next string from the string stream; before that, strings sit
  // inline in the data stream.
  std::string text() { return release_ >= Release::R2007 ? s_.TU() : d_.TV(); }
  // Reads the next handle from the handle stream and resolves relative forms against this object's
  // handle.
  uint64_t ref() { return BitReader::resolve(h_.H(), handle_); }
  Release release() const { return release_; }
  bool since(Release r) const { return release_ >= r; }

  // Mode 0 means an owner handle is stored, and mode 1 marks paper space (see Reader::add). Colour
  // 256, rgb -1 and transparency -1 are the values kept when the file gives none.
  struct EntityCommon {
    unsigned mode = 2;
    uint64_t owner = 0;
    uint64_t layer = 0;
    int color = 256;
    int32_t rgb = -1;
    int64_t transparency = -1;
  };

  // Reads the entity common data, then reads from the handle stream exactly the handles that data
  // announced, in the same order. A missing or extra ref() here would shift every handle the
  // type-specific code reads next.
  EntityCommon entity_common() {
    EntityCommon c;
    if (d_.B()) {
      // The graphic image, when present, is skipped; its size is 64-bit from 2010 and 32-bit
      // before.
      const uint64_t size = since(Release::R2010) ? d_.BLL() : d_.RL();
      d_.skip_bytes(size);
    }
    c.mode = d_.BB();
    const uint32_t reactors = d_.BL();
    // Each reactor needs at least one bit in the handle stream, so a larger count cannot be real.
    // This bound also keeps the loop below finite.
    if (reactors > d_.size_bits()) throw DwgError("un objeto declara demasiados reactores");
    bool xdic_missing = false;
    if (since(Release::R2004)) xdic_missing = d_.B();
    if (since(Release::R2013)) d_.B();
    bool nolinks = true;
    if (!since(Release::R2004)) nolinks = d_.B();
    bool color_book = false;
    if (since(Release::R2004)) {
      const uint16_t v = d_.BS();
      // From 2004 the colour is one short: the low 9 bits give the index and the high byte gives
      // flags. For example 0xA005 has flags 0xA0, which read a transparency long and then a
      // true-colour long, and index 5.
      if (v) {
        const unsigned flags = v >> 8;
        c.color = v & 0x1ff;
        // The transparency word comes before the true colour.
        if (flags & 0x20) c.transparency = d_.BL();
        if ((flags & 0x80) && !(flags & 0x40)) {
          const uint32_t word = d_.BL();
          // The word is kept as RGB only when its top byte is 0xC2; its low 24 bits are stored.
          if ((word >> 24) == 0xC2) c.rgb = int32_t(word & 0xffffff);
        }
        if (flags & 0x40) color_book = true;
      } else {
        // A zero short gives colour 0 and reads no further colour fields.
        c.color = 0;
      }
    } else {
      c.color = d_.BS();
    }
    d_.BD();
    // For these flags, and for material_flags, the value 3 means a handle for the item follows in
    // the handle stream below.
    const unsigned ltype_flags = d_.BB();
    const unsigned plot_flags = d_.BB();
    unsigned material_flags = 0;
    if (since(Release::R2007)) {
      material_flags = d_.BB();
      d_.RC();
    }
    bool vs[3] = {false, false, false};
    if (since(Release::R2010)) {
      vs[0] = d_.B();
      vs[1] = d_.B();
      vs[2] = d_.B();
    }
    d_.BS();
    d_.RC();
    // Handle stream, in the order of the data above.
    if (c.mode == 0) c.owner = ref();
    for (uint32_t i = 0; i < reactors; ++i) ref();
    if (!xdic_missing) ref();
    if (!nolinks) {
      ref();
      ref();
    }
    if (color_book) ref();
    c.layer = ref();
    if (ltype_flags == 3) ref();
    if (material_flags == 3) ref();
    if (plot_flags == 3) ref();
    // One handle is read for each visual-style flag that was set.
    for (bool v : vs)
      if (v) ref();
    return c;
  }

  // Common data of non-entity objects; returns the owner handle.
  uint64_t object_common() {
    const uint32_t reactors = d_.BL();
    if (reactors > d_.size_bits()) throw DwgError("un objeto declara demasiados reactores");
    bool xdic_missing = false;
    if (since(Release::R2004)) xdic_missing = d_.B();
    if (since(Release::R2013)) d_.B();
    const uint64_t owner = ref();
    for (uint32_t i = 0; i < reactors; ++i) ref();
    if (!xdic_missing) ref();
    return owner;
  }

 private:
  // For example, with data_bits_ = 1000 and the flag set, the size is read at bit 983, and a size
  // of 200 puts s_ at bit 783. When the size has its high bit set, the 16 bits before it supply
  // bits 15 and up, and the start moves back 16 bits.
  void locate_strings() {
    // A flag in the last data bit says whether a string stream precedes it; its size sits in
    // the 16 (or 32) bits before the flag.
    uint64_t end = data_bits_;
    if (end < 1) throw DwgError("objeto sin datos");
    s_.seek(end - 1);
    if (!s_.B()) return;
    if (end < 17) throw DwgError("objeto sin datos");
    s_.seek(end - 17);
    uint64_t size = s_.RS();
    uint64_t start = end - 17;
    if (size & 0x8000) {
      if (start < 16) throw DwgError("objeto sin datos");
      s_.seek(start - 16);
      const uint64_t hi = s_.RS();
      size = (size & 0x7fff) | (hi << 15);
      start -= 16;
    }
    // The stream has to lie entirely before its size field.
    if (size > start) throw DwgError("la zona de textos de un objeto no cabe en él");
    s_.seek(start - size);
  }

  Release release_;
  BitReader d_, h_, s_;
  uint16_t type_ = 0;
  uint64_t data_bits_ = 0, handle_bits_ = 0, handle_ = 0;
};

void read_table_entry_flags(ObjectReader& o) {
  // 2013+ files keep a single short of the three flags of older ones.
  if (o.since(Release::R2013)) {
    o.d().BS();
    return;
  }
  // Before 2013 these are a bit, a bit short and another bit. All are skipped, but each must be
  // read to keep the cursor in step.
  o.d().B();
  o.d().BS();
  o.d().B();
}

// Returns only the colour index, sign-extended from 16 bits, so 0xffff comes back as -1. From 2004
// a long, a flag byte and up to two strings follow; they are read only to move past them.
int read_cmc(ObjectReader& o) {
  BitReader& d = o.d();
  int index = int16_t(d.BS());
  if (o.since(Release::R2004)) {
    d.BL();
    const uint8_t flags = d.RC();
    if (flags & 1) o.text();
    if (flags & 2) o.text();
  }
  return index;
}

// Turns decoded objects into Drawing records. Entities become DxfEntity entries whose body is DXF
// group-code text, and table records fill the name maps. polyline_index links each old-style
// polyline to the vertex objects owned by it.
struct Reader {
  Drawing& out;
  std::map<uint64_t, size_t> polyline_index;  // polyline handle → index in out.entities

  // Keeps the owner only for mode 0 and sets paper for mode 1. codes is taken by value so that its
  // text can be moved into the entity.
  void add(ObjectReader& o, const ObjectReader::EntityCommon& c, const char* type, Codes codes) {
    DxfEntity e;
    e.type = type;
    e.handle = o.handle();
    e.owner = c.mode == 0 ? c.owner : 0;
    e.paper = c.mode == 1;
    e.layer = c.layer;
    e.color = c.color;
    e.rgb = c.rgb;
    e.transparency = c.transparency;
    e.body = std::move(codes.text);
    out.entities.push_back(std::move(e));
  }

  // Dispatches on the fixed type or, for class types, on the class name. A type with no branch has
  // its common data read and is then dropped without adding an entity.
  void entity(ObjectReader& o, uint16_t type, const std::string& class_name) {
    BitReader& d = o.d();
    const ObjectReader::EntityCommon c = o.entity_common();
    if (type == kLine) {
      // When the flag is set, both z values stay 0. Each end coordinate is read as a DD that uses
      // the matching start coordinate as its default.
      const bool z_zero = d.B();
      Point3 a, b;
      a.x = d.RD();
      b.x = d.DD(a.x);
      a.y = d.RD();
      b.y = d.DD(a.y);
      if (!z_zero) {
        a.z = d.RD();
        b.z = d.DD(a.z);
      }
      // Thickness and extrusion are read but not written to the body.
      d.BT();
      d.BE();
      Codes k;
      k.add(100, "AcDbLine").point(10, a).point(11, b);
      add(o, c, "LINE", k);
    } else if (type == kCircle || type == kArc) {
      const Point3 center = d.BD3();
      const double radius = d.BD();
      d.BT();
      d.BE();
      double a0 = 0, a1 = 0;
      if (type == kArc) {
        a0 = d.BD();
        a1 = d.BD();
      }
      Codes k;
      k.add(100, "AcDbCircle").point(10, center).add(40, radius);
      if (type == kArc) {
        // Angles are stored in radians and written in degrees; for example π/2 becomes 90.
        k.add(100, "AcDbArc").add(50, a0 * 180 / M_PI).add(51, a1 * 180 / M_PI);
        add(o, c, "ARC", k);
      } else {
        add(o, c, "CIRCLE", k);
      }
    } else if (type == kPoint) {
      Point3 p = d.BD3();
      d.BT();
      d.BE();
      d.BD();
      Codes k;
      k.add(100, "AcDbPoint").point(10, p);
      add(o, c, "POINT", k);
    } else if (type == kEllipse) {
      const Point3 center = d.BD3();
      const Point3 axis = d.BD3();
      d.BD3();
      // The skipped vector sits between the major axis and the ratio. The start and end parameters
      // are written as read, without conversion to degrees.
      const double ratio = d.BD(), a0 = d.BD(), a1 = d.BD();
      Codes k;
      k.add(100, "AcDbEllipse")
          .point(10, center)
          .point(11, axis)
          .add(40, ratio)
          .add(41, a0)
          .add(42, a1);
      add(o, c, "ELLIPSE", k);
    } else if (type == kText || type == kAttdef || type == kAttrib) {
      // Each set bit means a field is absent and keeps its default: 1 elevation, 2 alignment
      // point, 4 oblique, 8 rotation, 0x10 width, and 0x20 to 0x80 generation and the two
      // alignments. For example flags 0x0a leave the alignment point equal to the insertion point
      // and the rotation at 0.
      const uint8_t flags = d.RC();
      double elevation = 0;
      if (!(flags & 1)) elevation = d.RD();
      Point3 ins = d.RD2();
      ins.z = elevation;
      Point3 align = ins;
      if (!(flags & 2)) {
        align.x = d.DD(ins.x);
        align.y = d.DD(ins.y);
      }
      d.BE();
      d.BT();
      double oblique = 0, rotation = 0, width = 1;
      if (!(flags & 4)) oblique = d.RD();
      if (!(flags & 8)) rotation = d.RD();
      const double height = d.RD();
      if (!(flags & 0x10)) width = d.RD();
      const std::string value = o.text();
      int generation = 0, halign = 0, valign = 0;
      if (!(flags & 0x20)) generation = d.BS();
      if (!(flags & 0x40)) halign = d.BS();
      if (!(flags & 0x80)) valign = d.BS();
      // Attribute definitions are not drawn; attribute values of the 2010+ layout (which may
      // hold paragraph text) are not read yet.
      if (type == kAttdef || (type == kAttrib && o.since(Release::R2010))) return;
      Codes k;
      k.add(100, "AcDbText").point(10, ins).add(40, height).add(1, one_line(value));
      k.add(50, rotation * 180 / M_PI).add(41, width).add(51, oblique * 180 / M_PI);
      k.add(71, generation).add(72, halign);
      // The alignment point is written only when some alignment is set.
      if (halign || valign) k.point(11, align);
      // An attribute writes its tag and flags in its own subclass and puts the vertical alignment
      // under code 74. Plain text instead repeats the AcDbText marker and writes it under code 73.
      if (type == kAttrib) {
        const std::string tag = o.text();
        d.BS();
        const int attr_flags = d.RC();
        k.add(100, "AcDbAttribute").add(2, one_line(tag)).add(70, attr_flags).add(74, valign);
        add(o, c, "ATTRIB", k);
        return;
      }
      k.add(100, "AcDbText").add(73, valign);
      add(o, c, "TEXT", k);
    } else if (type == kMText) {
      const Point3 ins = d.BD3();
      d.BD3();
      const Point3 xdir = d.BD3();
      // From 2007 an extra double comes before width and height and is skipped.
      if (o.since(Release::R2007)) d.BD();
      const double width = d.BD(), height = d.BD();
      const int attachment = d.BS();
      d.BS();
      d.BD();
      d.BD();
      const std::string value = o.text();
      d.BS();
      const double spacing = d.BD();
      Codes k;
      k.add(100, "AcDbMText").point(10, ins).add(40, height).add(41, width);
      k.add(71, attachment).add(44, spacing).point(11, xdir).add(1, one_line(value));
      add(o, c, "MTEXT", k);
    } else if (type == kSolid || type == kTrace || type == kFace3d) {
      Point3 p[4];
      // For a face, each corner after the first is delta-coded from the corner before it. Solid
      // and trace store 2D corners at one shared elevation.
      if (type == kFace3d) {
        const bool no_flags = d.B();
        const bool z_zero = d.B();
        p[0].x = d.RD();
        p[0].y = d.RD();
        if (!z_zero) p[0].z = d.RD();
        for (int i = 1; i < 4; ++i) {
          p[i].x = d.DD(p[i - 1].x);
          p[i].y = d.DD(p[i - 1].y);
          p[i].z = d.DD(p[i - 1].z);
        }
        if (!no_flags) d.BS();
      } else {
        d.BT();
        const double elevation = d.BD();
        for (auto& q : p) {
          q = d.RD2();
          q.z = elevation;
        }
        d.BE();
      }
      Codes k;
      k.add(100, type == kFace3d ? "AcDbFace" : "AcDbTrace");
      for (int i = 0; i < 4; ++i) k.point(10 + i, p[i]);
      // Both TRACE and SOLID come out as SOLID.
      add(o, c, type == kFace3d ? "3DFACE" : "SOLID", k);
    } else if (type == kSpline) {
      spline(o, c);
    } else if (type == kLeader) {
      leader(o, c);
    } else if (type == kHatch || class_name == "HATCH") {
      hatch(o, c);
    } else if (type == kLwPolyline || class_name == "LWPOLYLINE") {
      lwpolyline(o, c);
    } else if (type == kInsert || type == kMinsert) {
      insert(o, type == kMinsert, c);
    } else if (type >= kDimFirst && type <= kDimLast) {
      dimension(o, c);
    } else if (type == kPolyline2d || type == kPolyline3d) {
      polyline(o, type == kPolyline3d, c);
    } else if (type == kVertex2d || type == kVertex3d) {
      vertex(o, type == kVertex3d, c);
    }
  }

  // The flag bits select optional fields: 8 gives the elevation; 4, 2 and the vector for 1 are
  // skipped; 16 and 32 give the bulge and width counts; 1024 gives a vertex id count from 2010.
  // Bit 512 becomes the closed flag, 70 = 1.
  void lwpolyline(ObjectReader& o, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    const uint16_t flags = d.BS();
    double elevation = 0;
    if (flags & 4) d.BD();
    if (flags & 8) elevation = d.BD();
    if (flags & 2) d.BD();
    if (flags & 1) d.BD3();
    const uint32_t count = d.BL();
    uint32_t bulges = 0, ids = 0, widths = 0;
    if (flags & 16) bulges = d.BL();
    if (o.since(Release::R2010) && (flags & 1024)) ids = d.BL();
    if (flags & 32) widths = d.BL();
    // Each vertex takes at least two bits: a count above that is a lie.
    if (count > d.size_bits() / 2 || bulges > count || widths > count || ids > count)
      throw DwgError("una polilínea declara más vértices de los que caben");
    std::vector<Point3> pts(count);
    for (uint32_t i = 0; i < count; ++i) {
      if (i == 0) {
        pts[i] = d.RD2();
      } else {
        pts[i].x = d.DD(pts[i - 1].x);
        pts[i].y = d.DD(pts[i - 1].y);
      }
    }
    // When bulges is smaller than count, the remaining bulges stay 0 and are not written.
    std::vector<double> bulge(count, 0.0);
    for (uint32_t i = 0; i < bulges; ++i) bulge[i] = d.BD();
    for (uint32_t i = 0; i < ids; ++i) d.BL();
    for (uint32_t i = 0; i < widths; ++i) {
      d.BD();
      d.BD();
    }
    Codes k;
    k.add(100, "AcDbPolyline").add(90, int(count)).add(70, (flags & 512) ? 1 : 0);
    if (elevation != 0) k.add(38, elevation);
    for (uint32_t i = 0; i < count; ++i) {
      k.add(10, pts[i].x).add(20, pts[i].y);
      if (bulge[i] != 0) k.add(42, bulge[i]);
    }
    add(o, c, "LWPOLYLINE", k);
  }

  // Counts read from the file bound every loop: each item takes at least a bit.
  static void check_count(BitReader& d, uint64_t count) {
    if (count > d.size_bits() - d.position())
      throw DwgError("un sombreado declara demasiados elementos");
  }

  // Scenario 2 means fit points and scenario 1 means control points. From 2013 the flags can
  // override it: bit 1 forces fit data and knot_param 15 forces control points, and the latter
  // wins when both apply. Code 70 always carries bit 8.
  void spline(ObjectReader& o, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    uint32_t scenario = d.BL();
    if (o.since(Release::R2013)) {
      const uint32_t flags = d.BL();
      const uint32_t knot_param = d.BL();
      if (flags & 1) scenario = 2;
      if (knot_param == 15) scenario = 1;
    }
    const uint32_t degree = d.BL();
    Codes k;
    k.add(100, "AcDbSpline");
    if (scenario == 2) {
      // A double and two vectors before the fit count are skipped.
      d.BD();
      d.BD3();
      d.BD3();
      const uint32_t fits = d.BL();
      check_count(d, fits);
      k.add(70, 8).add(71, int(degree)).add(72, 0).add(73, 0).add(74, int(fits));
      for (uint32_t i = 0; i < fits; ++i) k.point(11, d.BD3());
    } else if (scenario == 1) {
      const bool rational = d.B(), closed = d.B(), periodic = d.B();
      d.BD();
      d.BD();
      const uint32_t knots = d.BL(), controls = d.BL();
      const bool weighted = d.B();
      check_count(d, knots);
      check_count(d, controls);
      // For example, a closed rational spline gives 1 | 4 | 8 = 13.
      const int flags = (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0) | 8;
      k.add(70, flags).add(71, int(degree)).add(72, int(knots)).add(73, int(controls)).add(74, 0);
      for (uint32_t i = 0; i < knots; ++i) k.add(40, d.BD());
      for (uint32_t i = 0; i < controls; ++i) {
        k.point(10, d.BD3());
        // A weight follows each control point only when the spline is weighted.
        if (weighted) k.add(41, d.BD());
      }
    } else {
      throw DwgError("una curva spline tiene un tipo desconocido");
    }
    add(o, c, "SPLINE", k);
  }

  // Keeps only the path type and the points. The flag and short before them are skipped, and the
  // data after the points is never read.
  void leader(ObjectReader& o, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    d.B();
    d.BS();
    const int path = d.BS();
    const uint32_t count = d.BL();
    check_count(d, count);
    Codes k;
    k.add(100, "AcDbLeader").add(72, path).add(76, int(count));
    for (uint32_t i = 0; i < count; ++i) k.point(10, d.BD3());
    add(o, c, "LEADER", k);
  }

  void hatch(ObjectReader& o, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    // From 2004 a gradient block comes first; its colours are read only to step past them.
    if (o.since(Release::R2004)) {
      d.BL();  // gradient fill
      d.BL();
      d.BD();
      d.BD();
      d.BL();
      d.BD();
      const uint32_t colors = d.BL();
      check_count(d, colors);
      for (uint32_t i = 0; i < colors; ++i) {
        d.BD();
        read_cmc(o);
      }
      o.text();
    }
    const double elevation = d.BD();
    const Point3 extrusion = d.BD3();
    const std::string name = o.text();
    const bool solid = d.B();
    const bool associative = d.B();
    const uint32_t paths = d.BL();
    check_count(d, paths);
    Codes k;
    k.add(100, "AcDbHatch").add(10, 0.0).add(20, 0.0).add(30, elevation).point(210, extrusion);
    k.add(2, name).add(70, solid ? 1 : 0).add(71, associative ? 1 : 0).add(91, int(paths));
    bool derived = false;
    uint64_t boundary_handles = 0;
    for (uint32_t p = 0; p < paths; ++p) {
      const uint32_t flag = d.BL();
      // A path with bit 4 marks the hatch so that one extra double is read after the pattern data.
      if (flag & 4) derived = true;
      k.add(92, int(flag));
      // Paths without bit 2 are edge lists; kind 1 holds two points, 2 a centre, radius and
      // angles, 3 a centre, axis, ratio and angles, and 4 spline data. Paths with bit 2 are
      // polylines with optional bulges.
      if (!(flag & 2)) {
        const uint32_t edges = d.BL();
        check_count(d, edges);
        k.add(93, int(edges));
        for (uint32_t e = 0; e < edges; ++e) {
          const uint8_t kind = d.RC();
          k.add(72, int(kind));
          if (kind == 1) {
            const Point3 a = d.RD2(), b = d.RD2();
            k.add(10, a.x).add(20, a.y).add(11, b.x).add(21, b.y);
          } else if (kind == 2) {
            const Point3 center = d.RD2();
            const double radius = d.BD(), a0 = d.BD(), a1 = d.BD();
            const bool ccw = d.B();
            k.add(10, center.x).add(20, center.y).add(40, radius);
            k.add(50, a0 * 180 / M_PI).add(51, a1 * 180 / M_PI).add(73, ccw ? 1 : 0);
          } else if (kind == 3) {
            const Point3 center = d.RD2(), axis = d.RD2();
            const double ratio = d.BD(), a0 = d.BD(), a1 = d.BD();
            const bool ccw = d.B();
            k.add(10, center.x).add(20, center.y).add(11, axis.x).add(21, axis.y).add(40, ratio);
            k.add(50, a0 * 180 / M_PI).add(51, a1 * 180 / M_PI).add(73, ccw ? 1 : 0);
          } else if (kind == 4) {
            const uint32_t degree = d.BL();
            const bool rational = d.B(), periodic = d.B();
            const uint32_t knots = d.BL(), controls = d.BL();
            check_count(d, knots);
            check_count(d, controls);
            k.add(94, int(degree)).add(73, rational ? 1 : 0).add(74, periodic ? 1 : 0);
            k.add(95, int(knots)).add(96, int(controls));
            for (uint32_t i = 0; i < knots; ++i) k.add(40, d.BD());
            for (uint32_t i = 0; i < controls; ++i) {
              const Point3 q = d.RD2();
              k.add(10, q.x).add(20, q.y);
              if (rational) k.add(42, d.BD());
            }
            // From 2010 a spline edge adds fit points, followed by two tangents only when there is
            // at least one fit point.
            if (o.since(Release::R2010)) {
              const uint32_t fits = d.BL();
              check_count(d, fits);
              k.add(97, int(fits));
              for (uint32_t i = 0; i < fits; ++i) {
                const Point3 q = d.RD2();
                k.add(11, q.x).add(21, q.y);
              }
              if (fits) {
                const Point3 t0 = d.RD2(), t1 = d.RD2();
                k.add(12, t0.x).add(22, t0.y).add(13, t1.x).add(23, t1.y);
              }
            }
          } else {
            throw DwgError("un sombreado tiene un borde de tipo desconocido");
          }
        }
      } else {
        const bool bulges = d.B();
        const bool closed = d.B();
        const uint32_t count = d.BL();
        check_count(d, count);
        k.add(72, bulges ? 1 : 0).add(73, closed ? 1 : 0).add(93, int(count));
        for (uint32_t i = 0; i < count; ++i) {
          const Point3 q = d.RD2();
          k.add(10, q.x).add(20, q.y);
          if (bulges) k.add(42, d.BD());
        }
      }
      // Only the count of boundary handles is read, so code 97 is always written as 0.
      const uint32_t handles = d.BL();
      check_count(d, handles);
      boundary_handles += handles;
      k.add(97, 0);
    }
    k.add(75, int(d.BS())).add(76, int(d.BS()));
    // Pattern data is present only for a hatch that is not solid.
    if (!solid) {
      const double angle = d.BD(), scale = d.BD();
      const bool dbl = d.B();
      const uint16_t lines = d.BS();
      check_count(d, lines);
      k.add(52, angle * 180 / M_PI).add(41, scale).add(77, dbl ? 1 : 0).add(78, int(lines));
      for (uint16_t i = 0; i < lines; ++i) {
        const double line_angle = d.BD();
        const double bx = d.BD(), by = d.BD(), ox = d.BD(), oy = d.BD();
        const uint16_t dashes = d.BS();
        check_count(d, dashes);
        k.add(53, line_angle * 180 / M_PI).add(43, bx).add(44, by).add(45, ox).add(46, oy);
        k.add(79, int(dashes));
        for (uint16_t j = 0; j < dashes; ++j) k.add(49, d.BD());
      }
    }
    if (derived) k.add(47, d.BD());
    const uint32_t seeds = d.BL();
    check_count(d, seeds);
    k.add(98, int(seeds));
    for (uint32_t i = 0; i < seeds; ++i) {
      const Point3 q = d.RD2();
      k.add(10, q.x).add(20, q.y);
    }
    (void)boundary_handles;  // the boundary objects are referenced, not needed to draw
    add(o, c, "HATCH", k);
  }

  // For MINSERT, grid is true and adds column and row counts and their spacing. The block is named
  // as the byte 0x01 followed by the block record's handle in decimal, not by the block's name.
  void insert(ObjectReader& o, bool grid, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    const Point3 ins = d.BD3();
    Point3 scale{1, 1, 1};
    // The scale encoding is: 0 reads x raw and y, z as deltas from x; 1 keeps x at 1 and reads y,
    // z as deltas from 1; 2 reads one raw value for all three; 3 leaves all three at 1.
    switch (d.BB()) {
      case 0:
        scale.x = d.RD();
        scale.y = d.DD(scale.x);
        scale.z = d.DD(scale.x);
        break;
      case 1:
        scale.y = d.DD(1.0);
        scale.z = d.DD(1.0);
        break;
      case 2:
        scale.x = scale.y = scale.z = d.RD();
        break;
      default:
        break;
    }
    const double rotation = d.BD();
    d.BD3();
    const bool attribs = d.B();
    // From 2004 a count of owned attributes follows when attributes are present.
    if (attribs && o.since(Release::R2004)) d.BL();
    int cols = 1, rows = 1;
    double col_gap = 0, row_gap = 0;
    if (grid) {
      cols = d.BS();
      rows = d.BS();
      col_gap = d.BD();
      row_gap = d.BD();
    }
    // This is the first handle after the common ones, which is the block record.
    const uint64_t block = o.ref();
    Codes k;
    k.add(100, "AcDbBlockReference").add(2, "\x01" + std::to_string(block)).point(10, ins);
    k.add(41, scale.x).add(42, scale.y).add(43, scale.z).add(50, rotation * 180 / M_PI);
    if (grid) k.add(70, cols).add(71, rows).add(44, col_gap).add(45, row_gap);
    add(o, c, "INSERT", k);
  }

  // A dimension is drawn by its anonymous block: it becomes a plain reference to that block.
  void dimension(ObjectReader& o, const ObjectReader::EntityCommon& c) {
    // Only handles are read. They come from their own cursor, so leaving the data stream unread
    // does not shift them.
    o.ref();  // dimension style
    const uint64_t block = o.ref();
    Codes k;
    k.add(100, "AcDbDimension").add(2, "\x01" + std::to_string(block));
    add(o, c, "DIMENSION", k);
  }

  // Writes an LWPOLYLINE carrying only the closed flag and records its position. Vertex objects
  // owned by this handle then append their coordinates to it.
  void polyline(ObjectReader& o, bool three_d, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    bool closed = false;
    if (three_d) {
      d.RC();
      closed = d.RC() & 1;
    } else {
      closed = d.BS() & 1;
      d.BS();
      d.BD();
      d.BD();
      d.BT();
      d.BD();
      d.BE();
    }
    Codes k;
    k.add(100, "AcDbPolyline").add(70, closed ? 1 : 0);
    // Taken before the push, so the value is the index of the entity that add appends.
    polyline_index[o.handle()] = out.entities.size();
    add(o, c, "LWPOLYLINE", k);
  }

  // Appends an x, y and bulge triplet to the owning polyline; 3D vertices always get bulge 0. A
  // vertex whose owner has not been recorded yet is dropped, and no vertex becomes an entity of
  // its own.
  void vertex(ObjectReader& o, bool three_d, const ObjectReader::EntityCommon& c) {
    BitReader& d = o.d();
    d.RC();
    const Point3 p = d.BD3();
    double bulge = 0;
    if (!three_d) {
      const double start = d.BD();
      // A second double follows only when the first one is not negative.
      if (start >= 0) d.BD();
      bulge = d.BD();
    }
    auto it = polyline_index.find(c.owner);
    if (it == polyline_index.end()) return;
    auto& v = out.entities[it->second].vertices;
    v.push_back(p.x);
    v.push_back(p.y);
    v.push_back(bulge);
  }

  // Reads the record after its common data. Layers keep a name and a colour, linetypes and styles
  // only a name, and block records a name and a base point.
  void table(ObjectReader& o, uint16_t type) {
    BitReader& d = o.d();
    o.object_common();
    if (type == kLayer) {
      const std::string name = o.text();
      out.layers[o.handle()] = name;
      // Written before the colour is read, so a throw from read_cmc leaves this value in place.
      out.layer_colors[o.handle()] = 7;
      read_table_entry_flags(o);
      d.BS();
      // The name is what the drawing needs; a colour this reader cannot follow stays white.
      try {
        out.layer_colors[o.handle()] = read_cmc(o);
      } catch (const DwgError&) {
      }
    } else if (type == kLtype || type == kStyle) {
      const std::string name = o.text();
      read_table_entry_flags(o);
      (type == kLtype ? out.linetypes : out.styles)[o.handle()] = name;
    } else if (type == kBlockHeader) {
      // operator[] creates the block entry, with the base at its defaults, on first sight.
      Block& b = out.blocks[o.handle()];
      b.name = o.text();
      // The base point only moves the block's contents; a record this reader cannot follow
      // keeps its name with the base at the origin.
      try {
        read_table_entry_flags(o);
        d.B();
        d.B();
        const bool xref = d.B();
        const bool overlaid = d.B();
        d.B();
        // From 2004 a long is present only for blocks that are neither external nor overlaid.
        if (o.since(Release::R2004) && !xref && !overlaid) d.BL();
        const Point3 base = d.BD3();
        b.base[0] = base.x;
        b.base[1] = base.y;
        b.base[2] = base.z;
      } catch (const DwgError&) {
      }
    }
  }
};

}  // namespace

// Reads the object map or, leniently, survives its loss; a 2000 file with an empty map is scanned
// for objects instead. Each entry is then decoded in map order: table records fill the name maps,
// entity types become entities, and other objects are only counted. A failing object either
// rethrows with its handle and type appended or, when lenient, adds to objects_failed.
Drawing read_drawing(const Sections& sections, bool lenient) {
  Drawing out;
  out.release = sections.release;
  out.skipped = sections.skipped;
  std::vector<ObjectMapEntry> map;
  try {
    map = read_object_map(sections.handles, sections.objects.size());
  } catch (const DwgError& e) {
    if (!lenient) throw;
    out.skipped.push_back(std::string("mapa de objetos: ") + e.what());
  }
  // The scan runs only for 2000 files, and only when the map gave no entries, whether it failed or
  // was empty.
  if (lenient && map.empty() && sections.release == Release::R2000) {
    map = scan_objects(sections.objects, sections.scan_from);
  }
  const auto classes = read_classes(sections.classes, sections.release);
  Reader reader{out, {}};
  const uint8_t* base = sections.objects.data();
  const size_t total = sections.objects.size();
  for (const auto& entry : map) {
    // Counted before decoding, so objects_total also includes the objects that fail.
    ++out.objects_total;
    uint16_t type = 0;
    try {
      // The entry's offset is already known to lie below total, so this length is at least 1.
      BitReader head(base + entry.offset, total - size_t(entry.offset));
      const uint32_t size = head.MS();
      uint64_t handle_bits = 0;
      if (sections.release >= Release::R2010) handle_bits = head.UMC();
      const uint64_t start = head.position() / 8;
      // The declared size must fit after the header within the objects data.
      if (size > total - entry.offset - start) throw DwgError("un objeto sobrepasa su sección");
      ObjectReader o(base + entry.offset + start, size, sections.release);
      if (handle_bits > uint64_t(size) * 8)
        throw DwgError("un objeto declara más referencias de las que tiene");
      o.set_handle_bits(handle_bits);
      type = o.begin();
      std::string class_name;
      // Fixed types below 42 count as entities, as do MText, LwPolyline and Hatch. From 500 on,
      // the class flag decides, and unknown classes are not entities.
      bool is_entity = type < 42 || type == kMText || type == kLwPolyline || type == kHatch;
      if (type >= 500) {
        auto it = classes.find(type);
        if (it != classes.end()) {
          class_name = it->second.dxf_name;
          is_entity = it->second.entity;
        } else {
          is_entity = false;
        }
      }
      if (type == kBlockHeader || type == kLayer || type == kLtype || type == kStyle) {
        reader.table(o, type);
      } else if (is_entity) {
        reader.entity(o, type, class_name);
      }
    } catch (const DwgError& e) {
      // type stays 0 when the failure happens before begin() returns.
      if (!lenient)
        throw DwgError(std::string(e.what()) + " (objeto " + std::to_string(entry.handle) +
                       ", tipo " + std::to_string(type) + ")");
      ++out.objects_failed;
    }
  }
  return out;
}

}  // namespace dwg
