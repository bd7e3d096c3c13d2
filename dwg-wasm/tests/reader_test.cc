#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "container.h"
#include "convert.h"
#include "drawing.h"
#include "dwg_error.h"

namespace dwg {
namespace {

std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(DWG_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Entity kinds of the ENTITIES section of a DXF text.
std::map<std::string, int> kinds(const std::string& dxf) {
  std::map<std::string, int> out;
  std::istringstream in(dxf);
  std::string code, value, section;
  bool in_entities = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (code == "2" && section == "SECTION") in_entities = value == "ENTITIES";
    if (code == "0") {
      section = value;
      if (value == "ENDSEC") in_entities = false;
      if (in_entities && value != "SECTION") ++out[value];
    }
  }
  return out;
}

// What an independent reader finds in each file, for the kinds this reader converts (old-style
// polylines arrive as LWPOLYLINE).
TEST(Reader, FixturesMatchAnIndependentReader) {
  using K = std::map<std::string, int>;
  const std::pair<const char*, K> cases[] = {
      {"empty.dwg", {}},
      {"geoloc.dwg", {}},
      {"export_sample.dwg",
       {{"LWPOLYLINE", 22},
        {"LINE", 91},
        {"CIRCLE", 41},
        {"ARC", 9},
        {"POINT", 1},
        {"TEXT", 21},
        {"MTEXT", 5},
        {"INSERT", 1},
        {"ELLIPSE", 11},
        {"DIMENSION", 7},
        {"HATCH", 14},
        {"SPLINE", 1}}},
      {"sample_AC1015.dwg",
       {{"POINT", 6},
        {"LINE", 26},
        {"LWPOLYLINE", 22},
        {"CIRCLE", 8},
        {"ARC", 1},
        {"ELLIPSE", 1},
        {"3DFACE", 1},
        {"TEXT", 29},
        {"MTEXT", 5},
        {"SOLID", 1},
        {"DIMENSION", 11},
        {"HATCH", 8},
        {"SPLINE", 2},
        {"ATTRIB", 4},
        {"SEQEND", 2},
        {"INSERT", 6}}},
  };
  for (const auto& [name, expected] : cases) {
    const auto bytes = fixture(name);
    if (bytes.empty()) GTEST_SKIP() << "sin archivos de muestra";
    EXPECT_EQ(kinds(dwg_to_dxf(bytes.data(), bytes.size())), expected) << name;
  }
  // The 2004 file holds the same drawing as the 2000 one.
  const auto a = fixture("sample_AC1015.dwg"), b = fixture("sample_AC1018.dwg");
  EXPECT_EQ(kinds(dwg_to_dxf(a.data(), a.size())), kinds(dwg_to_dxf(b.data(), b.size())));
}

TEST(Reader, SizeLimitsAndHeader) {
  std::vector<uint8_t> five = {'A', 'C', '1', '0', '1'};
  try {
    dwg_to_dxf(five.data(), five.size());
    FAIL();
  } catch (const DwgError& e) {
    EXPECT_STREQ(e.what(), "El archivo DWG es demasiado pequeño");
  }
  std::vector<uint8_t> junk(64, 'x');
  try {
    dwg_to_dxf_failsafe(junk.data(), junk.size());
    FAIL();
  } catch (const DwgError& e) {
    EXPECT_STREQ(e.what(), "El archivo no tiene una cabecera DWG compatible");
  }
  // The limit is checked on the size alone, before any byte is read.
  std::vector<uint8_t> over(kMaxInputBytes + 1, 0);
  try {
    dwg_to_dxf(over.data(), over.size());
    FAIL();
  } catch (const DwgError& e) {
    EXPECT_STREQ(e.what(), "El DWG supera el límite de 100 MB");
  }
}

TEST(Reader, TruncatedFilesFailOrRecoverPartly) {
  for (const char* name : {"sample_AC1015.dwg", "sample_AC1018.dwg", "export_sample.dwg"}) {
    auto bytes = fixture(name);
    if (bytes.empty()) GTEST_SKIP() << "sin archivos de muestra";
    // Every cut either reads or fails with a message; none crashes.
    for (size_t cut : {size_t(7), size_t(0x90), bytes.size() / 3, bytes.size() - 4000}) {
      try {
        dwg_to_dxf(bytes.data(), cut);
      } catch (const DwgError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("No se pudo leer el DWG: ", 0), 0u) << e.what();
      }
    }
  }
  // The end of the 2000 sample cut off: the full read fails; the lenient one finds the objects
  // without their map, all of them when only the map is lost, fewer when objects are cut too.
  const auto whole = fixture("sample_AC1015.dwg");
  const auto all = kinds(dwg_to_dxf(whole.data(), whole.size()));
  auto total = [](const std::map<std::string, int>& k) {
    int n = 0;
    for (const auto& [kind, count] : k) n += count;
    return n;
  };
  auto cut = whole;
  cut.resize(whole.size() * 9 / 10);
  EXPECT_THROW(dwg_to_dxf(cut.data(), cut.size()), DwgError);
  EXPECT_EQ(kinds(dwg_to_dxf_failsafe(cut.data(), cut.size())), all);
  cut.resize(100000);  // through the entities
  const int some = total(kinds(dwg_to_dxf_failsafe(cut.data(), cut.size())));
  EXPECT_GT(some, 0);
  EXPECT_LT(some, total(all));
}

TEST(Reader, HostileSectionTablesAreRefused) {
  auto bytes = fixture("sample_AC1015.dwg");
  if (bytes.empty()) GTEST_SKIP() << "sin archivos de muestra";
  // Section count far beyond the table's room.
  auto many = bytes;
  many[0x15] = 0xff;
  many[0x16] = 0xff;
  EXPECT_THROW(read_sections(many.data(), many.size(), false), DwgError);
  // The 2004 page map address pointing outside the file.
  auto b18 = fixture("sample_AC1018.dwg");
  uint8_t header[0x6c];
  std::copy(b18.begin() + 0x80, b18.begin() + 0x80 + 0x6c, header);
  xor_header_mask(header, sizeof header);
  header[0x54 + 3] = 0x7f;
  xor_header_mask(header, sizeof header);
  std::copy(header, header + 0x6c, b18.begin() + 0x80);
  EXPECT_THROW(read_sections(b18.data(), b18.size(), false), DwgError);
}

}  // namespace
}  // namespace dwg
