// The writer against our reader: every bit code written reads back, sections survive the page
// container (compression, page map and section map), and a written drawing reads back with the
// same entities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "bit_reader.h"
#include "bit_writer.h"
#include "container.h"
#include "drawing.h"
#include "dwg_writer.h"

namespace dwg {
namespace {

TEST(BitWriter, EveryCodeReadsBack) {
  const double doubles[] = {0.0,
                            1.0,
                            -1.0,
                            0.5,
                            1e-300,
                            -123456.789,
                            3.141592653589793,
                            std::numeric_limits<double>::max()};
  const uint32_t longs[] = {0, 1, 255, 256, 65535, 0x12345678, 0xffffffff};
  const uint16_t shorts[] = {0, 1, 255, 256, 257, 0x7fff, 0xffff};
  const int64_t modular[] = {0, 1, -1, 63, 64, -64, 127, 128, 1000000, -1000000, int64_t(1) << 40};
  BitWriter w;
  w.B(true);  // an odd start: every code below begins off a byte boundary
  for (double d : doubles) {
    w.BD(d);
    w.RD(d);
    w.DD(d, 1.0);
    w.DD(d, d);
    w.DD(d, d + 1e-9);
    w.BT(d);
  }
  for (uint32_t v : longs) {
    w.BL(v);
    w.RL(v);
    w.BLL(uint64_t(v) << 20);
    w.UMC(v);
    w.MS(v & 0x3fffffff);
  }
  for (uint16_t v : shorts) {
    w.BS(v);
    w.RS(v);
    w.OT2010(v);
  }
  for (int64_t v : modular) w.MC(v);
  for (unsigned v : {0u, 2u, 6u, 7u}) w.B3(v);
  w.BB(3);
  w.RC(0xA5);
  w.RLL(0x0123456789abcdefull);
  w.BE({0, 0, 1});
  w.BE({0.5, -0.5, 0.25});
  w.BD3({1, 2, 3});
  w.RD2({-4, 5, 0});
  w.H(5, 0);
  w.H(4, 0x1F);
  w.H(3, 0x123456789aull);
  w.TU("Muro ñandú €");
  w.TU("");
  w.TV("Capa 0");
  w.CMC(5);
  w.CMC(7, 0x12ab34);

  const std::vector<uint8_t>& bytes = w.bytes();
  BitReader r(bytes.data(), bytes.size());
  EXPECT_TRUE(r.B());
  auto same = [](double a, double b) { return std::memcmp(&a, &b, 8) == 0; };
  for (double d : doubles) {
    EXPECT_TRUE(same(r.BD(), d));
    EXPECT_TRUE(same(r.RD(), d));
    EXPECT_TRUE(same(r.DD(1.0), d));
    EXPECT_TRUE(same(r.DD(d), d));
    EXPECT_TRUE(same(r.DD(d + 1e-9), d));
    EXPECT_TRUE(same(r.BT(), d));
  }
  for (uint32_t v : longs) {
    EXPECT_EQ(r.BL(), v);
    EXPECT_EQ(r.RL(), v);
    EXPECT_EQ(r.BLL(), uint64_t(v) << 20);
    EXPECT_EQ(r.UMC(), v);
    EXPECT_EQ(r.MS(), v & 0x3fffffff);
  }
  for (uint16_t v : shorts) {
    EXPECT_EQ(r.BS(), v);
    EXPECT_EQ(r.RS(), v);
    EXPECT_EQ(r.OT2010(), v);
  }
  for (int64_t v : modular) EXPECT_EQ(r.MC(), v);
  for (unsigned v : {0u, 2u, 6u, 7u}) EXPECT_EQ(r.B3(), v);
  EXPECT_EQ(r.BB(), 3u);
  EXPECT_EQ(r.RC(), 0xA5);
  EXPECT_EQ(r.RLL(), 0x0123456789abcdefull);
  Point3 e = r.BE();
  EXPECT_EQ(e.z, 1.0);
  e = r.BE();
  EXPECT_EQ(e.x, 0.5);
  EXPECT_EQ(e.y, -0.5);
  EXPECT_EQ(e.z, 0.25);
  const Point3 p = r.BD3();
  EXPECT_EQ(p.x + p.y + p.z, 6.0);
  const Point3 q = r.RD2();
  EXPECT_EQ(q.x, -4.0);
  EXPECT_EQ(q.y, 5.0);
  Handle h = r.H();
  EXPECT_EQ(h.code, 5);
  EXPECT_EQ(h.value, 0u);
  h = r.H();
  EXPECT_EQ(h.code, 4);
  EXPECT_EQ(h.value, 0x1Fu);
  h = r.H();
  EXPECT_EQ(h.code, 3);
  EXPECT_EQ(h.value, 0x123456789aull);
  EXPECT_EQ(r.TU(), "Muro ñandú €");
  EXPECT_EQ(r.TU(), "");
  EXPECT_EQ(r.TV(), "Capa 0");
  EXPECT_EQ(r.BS(), 5);
  EXPECT_EQ(r.BL(), 0xC3000005u);
  EXPECT_EQ(r.RC(), 0);
  EXPECT_EQ(r.BS(), 7);
  EXPECT_EQ(r.BL(), 0xC212ab34u);
  EXPECT_EQ(r.RC(), 0);
}

TEST(PageChecksum, KnownSums) {
  // Two running sums: over "abc" from seed 0 they are 0x126 and 0x61+0xC3+0x126.
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(page_checksum(0, abc, 3), (uint32_t(0x61 + 0xC3 + 0x126) << 16) | 0x126);
  // Seeded: the sums carry on from the seed's halves.
  EXPECT_EQ(page_checksum(page_checksum(0, abc, 1), abc + 1, 2), page_checksum(0, abc, 3));
}

std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  // Half text-like runs, half random bytes: both paths of the compressor.
  for (size_t i = 0; i < n; ++i) v[i] = (i / 4096) % 2 ? uint8_t(rng()) : uint8_t('a' + i % 7);
  return v;
}

TEST(Container, SectionsSurviveThePageMachinery) {
  // Objects over several pages (0x7400 each), a map of one page, classes after their frame.
  std::vector<uint8_t> objects = noise(0x7400 * 2 + 1234, 7);
  std::vector<uint8_t> handles = noise(300, 8);
  std::vector<uint8_t> classes(20, 0xAB);
  const std::vector<uint8_t> classes_body = noise(100, 9);
  classes.insert(classes.end(), classes_body.begin(), classes_body.end());
  const std::vector<uint8_t> file = write_container({{"AcDb:Header", noise(50, 1)},
                                                     {"AcDb:Classes", classes},
                                                     {"AcDb:Handles", handles},
                                                     {"AcDb:AcDbObjects", objects}});
  ASSERT_EQ(std::string(file.begin(), file.begin() + 6), "AC1032");
  const Sections s = read_sections(file.data(), file.size(), false);
  EXPECT_EQ(s.release, Release::R2018);
  EXPECT_EQ(s.objects, objects);
  EXPECT_EQ(s.handles, handles);
  EXPECT_EQ(s.classes, classes_body);
}

TEST(Container, DamageToAPageIsReported) {
  std::vector<uint8_t> file = write_container({{"AcDb:Classes", noise(30, 1)},
                                               {"AcDb:Handles", noise(30, 2)},
                                               {"AcDb:AcDbObjects", noise(5000, 3)}});
  // The first data page starts at 0x100: break its header.
  file[0x100] ^= 0xff;
  EXPECT_ANY_THROW(read_sections(file.data(), file.size(), false));
}

const char* kDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n0\nLAYER\n2\nMuros\n70\n0\n62\n1\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nMuros\n420\n1223476\n10\n1.5\n20\n2\n11\n10\n21\n-3.25\n"
    "0\nCIRCLE\n8\n0\n10\n4\n20\n5\n40\n2.5\n"
    "0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\n0\n51\n180\n"
    "0\nLWPOLYLINE\n8\nMuros\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n2\n20\n0\n10\n2\n20\n2\n"
    "0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n0.25\n1\nPlanta baja\n"
    "0\nMTEXT\n8\n0\n10\n3\n20\n4\n40\n0.3\n41\n5\n1\nUno\\PDos\n"
    "0\nPOINT\n8\n0\n10\n7\n20\n8\n"
    "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
    "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n1\n92\n3\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n20\n"
    "0\n10\n1\n20\n1\n97\n0\n75\n1\n76\n1\n98\n0\n"
    "0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"
    "0\nSPLINE\n8\n0\n"
    "0\nENDSEC\n0\nEOF\n";

TEST(Writer, ADrawingReadsBackWithTheSameEntities) {
  const WDrawing d = parse_dxf(kDrawing);
  EXPECT_EQ(d.insunits, 4);
  size_t written = 0;
  const std::vector<uint8_t> file = write_dwg(d, &written);
  EXPECT_EQ(written, 10u);  // the spline is not a kind this writer knows
  const Drawing back = read_drawing(read_sections(file.data(), file.size(), false), false);
  std::vector<std::string> kinds;
  for (const auto& e : back.entities) kinds.push_back(e.type);
  EXPECT_EQ(kinds, (std::vector<std::string>{"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "TEXT", "MTEXT",
                                             "POINT", "ELLIPSE", "HATCH", "SOLID"}));
  // Layers by name, with their colours; the line sits on "Muros".
  std::map<std::string, int> colours;
  for (const auto& [handle, name] : back.layers) colours[name] = back.layer_colors.at(handle);
  EXPECT_EQ(colours, (std::map<std::string, int>{{"0", 7}, {"Muros", 1}}));
  EXPECT_EQ(back.layers.at(back.entities[0].layer), "Muros");
  EXPECT_EQ(back.entities[0].rgb, 0x12ab34);  // true colour kept
  EXPECT_EQ(back.entities[1].rgb, -1);
  EXPECT_NE(back.entities[0].body.find("10\n1.5\n20\n2\n"), std::string::npos);
  EXPECT_NE(back.entities[0].body.find("11\n10\n21\n-3.25\n"), std::string::npos);
  EXPECT_NE(back.entities[1].body.find("40\n2.5\n"), std::string::npos);
  EXPECT_NE(back.entities[3].body.find("42\n0.5\n"), std::string::npos);
  EXPECT_NE(back.entities[4].body.find("1\nPlanta baja\n"), std::string::npos);
  EXPECT_NE(back.entities[5].body.find("1\nUno\\PDos\n"), std::string::npos);
}

// The count is of UTF-16 units (a character outside the basic plane takes two) and no closing
// NUL follows them: a reader taking the count at its word must land on the next field.
TEST(BitWriter, TextCountsItsUnitsAndNothingMore) {
  BitWriter w;
  w.TU("a\xF0\x9F\x8F\xA0");  // "a" and U+1F3E0
  w.BS(77);
  BitReader r(w.bytes().data(), w.bytes().size());
  EXPECT_EQ(r.BS(), 3);
  EXPECT_EQ(r.RS(), 'a');
  EXPECT_EQ(r.RS(), 0xD83C);
  EXPECT_EQ(r.RS(), 0xDFE0);
  EXPECT_EQ(r.BS(), 77);
}

TEST(Writer, TextTooLongForItsCountIsRefused) {
  BitWriter w;
  EXPECT_NO_THROW(w.TU(std::string(0xffff, 'a')));
  EXPECT_ANY_THROW(w.TU(std::string(0x10000, 'a')));
}

TEST(Writer, BadDxfIsRefused) {
  EXPECT_ANY_THROW(parse_dxf("0\nSECTION\n2\n"));
  EXPECT_ANY_THROW(parse_dxf("zz\nLINE\n"));
}

}  // namespace
}  // namespace dwg
