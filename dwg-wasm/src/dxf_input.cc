// The DXF reader in front of the DWG writer: group-code pairs into the small WDrawing model.
#include <cstdlib>

#include "dwg_error.h"
#include "dwg_writer.h"

namespace dwg {

namespace {

// Removes spaces, tabs and carriage returns at both ends; it is used on group codes and on numeric
// and name values, where padding carries no meaning.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Values keep their leading and trailing spaces, which can be part of text content; only the '\r'
// of a CRLF line ending is dropped.
std::string strip_cr(std::string s) {
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

// Both conversions return 0 for text that is not a number and raise no error, so a malformed value
// silently becomes zero.
double to_num(const std::string& v) { return std::strtod(v.c_str(), nullptr); }
int to_int(const std::string& v) { return int(std::strtol(trim(v).c_str(), nullptr, 10)); }

struct Pair {
  int code;
  std::string value;
};

// Lines are taken two at a time: a code line, trimmed and read as a decimal integer, then a value
// line. For example "  10\r\n1.5\r\n" becomes the pair {10, "1.5"}.
std::vector<Pair> pairs_of(const std::string& text) {
  std::vector<Pair> out;
  size_t pos = 0;
  // A UTF-8 byte order mark is not part of the first group code.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  auto next_line = [&](std::string& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string code, value;
  while (next_line(code)) {
    const std::string c = trim(code);
    // A blank last line, as in text ending with an extra newline after EOF, ends reading; a blank
    // code line anywhere else fails the check below.
    if (c.empty() && pos >= text.size()) break;
    if (!next_line(value)) throw DwgError("falta el valor del código de grupo " + c);
    char* end = nullptr;
    const long n = std::strtol(c.c_str(), &end, 10);
    // The whole trimmed code must parse, so "10a" is rejected; the message shows at most 20
    // characters of it.
    if (c.empty() || *end != '\0') throw DwgError("código de grupo no válido: " + c.substr(0, 20));
    out.push_back({int(n), strip_cr(value)});
  }
  return out;
}

// 24-bit colour → the nearest of the basic indexed colours, for readers that only see the index.
int nearest_index(int32_t rgb) {
  static const int kColors[][4] = {{1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},
                                   {4, 0, 255, 255},   {5, 0, 0, 255},     {6, 255, 0, 255},
                                   {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192},
                                   {250, 51, 51, 51}};
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  // The start distance exceeds the largest possible one, 3·255² = 195075, so the first entry
  // always replaces the default 7.
  int best = 7, dist = 1 << 30;
  for (const auto& c : kColors) {
    const int d = (r - c[1]) * (r - c[1]) + (g - c[2]) * (g - c[2]) + (b - c[3]) * (b - c[3]);
    if (d < dist) {
      dist = d;
      best = c[0];
    }
  }
  return best;
}

}  // namespace

// Walks the pairs with a single index while remembering the current section and table name. Each
// branch advances the index itself, and pairs outside the known sections are skipped one at a
// time.
WDrawing parse_dxf(const std::string& text) {
  const std::vector<Pair> p = pairs_of(text);
  WDrawing d;
  std::string section, table;
  bool saw_eof = false;
  for (size_t i = 0; i < p.size();) {
    const Pair& g = p[i];
    if (g.code == 0 && g.value == "SECTION") {
      section = i + 1 < p.size() && p[i + 1].code == 2 ? trim(p[i + 1].value) : "";
      i += 2;
      continue;
    }
    if (g.code == 0 && g.value == "ENDSEC") {
      section.clear();
      ++i;
      continue;
    }
    if (g.code == 0 && g.value == "EOF") {
      saw_eof = true;
      break;
    }
    if (section == "HEADER") {
      // The value is read from the pair right after $INSUNITS, whatever its code.
      if (g.code == 9 && g.value == "$INSUNITS" && i + 1 < p.size()) {
        d.insunits = to_int(p[i + 1].value);
        i += 2;
        continue;
      }
      ++i;
      continue;
    }
    if (section == "TABLES") {
      if (g.code == 0 && g.value == "TABLE") {
        table = i + 1 < p.size() && p[i + 1].code == 2 ? trim(p[i + 1].value) : "";
        i += 2;
        continue;
      }
      // A record runs until the next code 0 pair. Code 2 names all three candidates, but only the
      // one matching the record kind is kept, and only if it has a name. Records of other tables
      // fall through to the skip below.
      if (g.code == 0 && (g.value == "LAYER" || g.value == "LTYPE" || g.value == "STYLE")) {
        const std::string kind = g.value;
        size_t j = i + 1;
        WLayer layer;
        WLtype ltype;
        WStyle style;
        for (; j < p.size() && p[j].code != 0; ++j) {
          const Pair& q = p[j];
          if (q.code == 2) layer.name = ltype.name = style.name = q.value;
          if (kind == "LAYER") {
            if (q.code == 62) layer.color = to_int(q.value);
            if (q.code == 6) layer.ltype = q.value;
          } else if (kind == "LTYPE") {
            if (q.code == 3) ltype.description = q.value;
            if (q.code == 49) ltype.dashes.push_back(to_num(q.value));
          } else {
            if (q.code == 3) style.font = q.value;
            if (q.code == 4) style.bigfont = q.value;
            if (q.code == 40) style.fixed_height = to_num(q.value);
            if (q.code == 41) style.width = to_num(q.value);
            if (q.code == 50) style.oblique = to_num(q.value);
            if (q.code == 71) style.generation = to_int(q.value);
            if (q.code == 42) style.last_height = to_num(q.value);
          }
        }
        if (kind == "LAYER" && !layer.name.empty()) d.layers.push_back(layer);
        if (kind == "LTYPE" && !ltype.name.empty()) d.ltypes.push_back(ltype);
        if (kind == "STYLE" && !style.name.empty()) d.styles.push_back(style);
        i = j;
        continue;
      }
      ++i;
      continue;
    }
    // Any code 0 pair here starts an entity, so VERTEX and SEQEND pairs become entities of their
    // own.
    if (section == "ENTITIES" && g.code == 0) {
      WEntity e;
      e.type = trim(g.value);
      size_t j = i + 1;
      for (; j < p.size() && p[j].code != 0; ++j) {
        const Pair& q = p[j];
        switch (q.code) {
          case 8:
            e.layer = q.value;
            break;
          case 6:
            e.ltype = q.value;
            break;
          case 62:
            e.color = to_int(q.value);
            break;
          case 420:
            // Masking to 24 bits keeps rgb non-negative even for a negative text value, so the
            // colour is still used.
            e.rgb = int32_t(std::strtol(trim(q.value).c_str(), nullptr, 10) & 0xffffff);
            break;
          case 370:
            e.lineweight = to_int(q.value);
            break;
          case 440:
            e.transparency = int32_t(std::strtoll(trim(q.value).c_str(), nullptr, 10));
            break;
          case 67:
            e.paper = to_int(q.value) == 1;
            break;
          // Handle, subclass markers, owner and layout name are dropped; every other code is kept
          // in order.
          case 5:
          case 100:
          case 330:
          case 410:
            break;
          default:
            e.codes.push_back({q.code, q.value});
        }
      }
      // Only a by-layer index is replaced. With rgb 0xFF8000 and no code 62 the entity gets index
      // 2, while an explicit 62 stays as written.
      if (e.rgb >= 0 && e.color == 256) e.color = nearest_index(e.rgb);
      d.entities.push_back(std::move(e));
      i = j;
      continue;
    }
    ++i;
  }
  // Empty text, or text with no pairs, fails. Text that has pairs but no EOF still yields a
  // drawing.
  if (!saw_eof && p.empty()) throw DwgError("el texto no contiene códigos de grupo");
  return d;
}

}  // namespace dwg
