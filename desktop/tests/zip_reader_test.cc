/*
 * Tests ZipReader and ArchiveFS on archives built with makeZip, many of them corrupted afterwards
 * at offsets the zip layout fixes. The ZipReader cases cover whole and streamed reads, skipping,
 * DOS timestamps, directory checks and damaged data. The ArchiveFS cases cover implied folders,
 * rejected names, inflation at open time, per-file damage reports, when a gzip form is offered,
 * and the cost of very deep paths. The offsets follow makeZip: 30-byte local headers plus the
 * name, 46-byte central records plus the name, and a 22-byte end record with no comment.
 */
#include "zip_reader.h"

#include <gtest/gtest.h>

#include "archive_fs.h"
#include "asset_check.h"
#include "support/test_archive.h"
#include "support/zip_writer.h"

namespace korvadelo {
namespace {

using testing::makeZip;
using testing::ZipFile;

const std::uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Separate from testing::bigText: 200,000 numbered lines, a few megabytes of text that gives a
// long deflate stream.
std::string bigText() {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "línea " + std::to_string(i) + "\n";
  return text;
}

TEST(ZipReader, ReadsStoredAndDeflatedEntriesWhole) {
  const std::string big = bigText();
  // Both methods appear with an empty body: a stored entry of zero bytes, and a deflated entry
  // whose stream encodes nothing.
  const std::string zip = makeZip({{"a.txt", "hola", false},
                                   {"b/big.txt", big, true},
                                   {"empty.txt", "", true},
                                   {"empty-stored", "", false}});
  auto reader = ZipReader::open(bytes(zip), zip.size());
  ASSERT_TRUE(reader.ok());
  const auto& entries = reader.value().entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(reader.value().readAll(entries[0]).value(), "hola");
  EXPECT_EQ(reader.value().readAll(entries[1]).value(), big);
  EXPECT_EQ(reader.value().readAll(entries[2]).value(), "");
  EXPECT_EQ(reader.value().readAll(entries[3]).value(), "");
}

TEST(ZipReader, StreamsAnEntryInPiecesAndSkips) {
  const std::string big = bigText();
  const std::string zip = makeZip({{"big.txt", big}});
  auto reader = ZipReader::open(bytes(zip), zip.size());
  ASSERT_TRUE(reader.ok());
  auto in = reader.value().reader(reader.value().entries()[0]);
  // The skip of 1,000,001 bytes lands partway through a line. Reading then goes on in 777-byte
  // pieces until read returns 0.
  ASSERT_TRUE(in->skip(1000001));
  std::string rest;
  char piece[777];
  while (std::size_t n = in->read(piece, sizeof piece)) rest.append(piece, n);
  // A zero-length read ends the loop both at the end of the entry and on an error, so failed()
  // tells the two apart.
  EXPECT_FALSE(in->failed());
  EXPECT_EQ(rest, big.substr(1000001));
}

TEST(ZipReader, ReadsTheSameBytesWhateverThePieceSize) {
  const std::string big = bigText().substr(0, 300000);
  const std::string zip = makeZip({{"big.txt", big}});
  auto reader = ZipReader::open(bytes(zip), zip.size());
  ASSERT_TRUE(reader.ok());
  // Pieces that end exactly on the last byte as well as ones that do not.
  for (std::size_t piece : {1u, 7u, 1000u, 4096u, 65537u, 300000u, 1u << 20}) {
    SCOPED_TRACE(piece);
    auto in = reader.value().reader(reader.value().entries()[0]);
    std::string out;
    std::vector<char> buffer(piece);
    while (std::size_t n = in->read(buffer.data(), buffer.size())) out.append(buffer.data(), n);
    EXPECT_FALSE(in->failed()) << in->error();
    EXPECT_EQ(out, big);
  }
}

TEST(ZipReader, ReadsTheTailAfterASkip) {
  // With this text the skip leaves zlib holding the last bytes after all input has gone in.
  const std::string& big = testing::bigText();
  const std::string zip = makeZip({{"big.txt", big}});
  auto reader = ZipReader::open(bytes(zip), zip.size());
  ASSERT_TRUE(reader.ok());
  for (std::size_t tail : {1u, 7u, 100u, 20000u}) {
    SCOPED_TRACE(tail);
    auto in = reader.value().reader(reader.value().entries()[0]);
    // Skipping to size minus tail leaves exactly tail bytes. The loop reads until it has them all
    // or read returns 0.
    ASSERT_TRUE(in->skip(big.size() - tail));
    std::string out(tail, '\0');
    std::size_t have = 0;
    while (have < tail) {
      const std::size_t n = in->read(out.data() + have, tail - have);
      if (n == 0) break;
      have += n;
    }
    EXPECT_FALSE(in->failed()) << in->error();
    EXPECT_EQ(out, big.substr(big.size() - tail));
  }
}

TEST(ZipReader, ReadsDosTimesAsUtc) {
  // 2026-03-14 09:26:52 UTC
  EXPECT_EQ(dosTimeToUnix((46 << 9) | (3 << 5) | 14, (9 << 11) | (26 << 5) | 26), 1773480412);
  EXPECT_EQ(dosTimeToUnix((0 << 9) | (1 << 5) | 1, 0), 315532800);  // 1980-01-01
  EXPECT_EQ(dosTimeToUnix(0, 0), 0);                                // no date at all
  const std::string zip = makeZip({{"a", "x"}});
  auto reader = ZipReader::open(bytes(zip), zip.size());
  // ZipFile's default date and time are the values converted first above, so the parsed entry
  // carries the same Unix time.
  EXPECT_EQ(reader.value().entries()[0].modTime, 1773480412);
}

TEST(ZipReader, RefusesAnUnreadableDirectory) {
  const std::string good = makeZip({{"index.html", "<html>"}, {"a/b.js", "1"}});
  // Counting back from the end: the 22-byte end record, then both 46-byte central records with
  // their names. That gives the byte where the directory starts.
  const std::size_t centralOffset = good.size() - 22 - (46 + std::string("index.html").size()) -
                                    (46 + std::string("a/b.js").size());
  std::vector<std::pair<std::string, std::string>> cases;
  cases.push_back({"empty", ""});
  cases.push_back(
      {"not a zip", "esto no es un zip, solo texto plano que no acaba en un directorio"});
  cases.push_back({"truncated end record", good.substr(0, good.size() - 5)});
  std::string badSignature = good;
  // Overwrites the first byte of the first central record's signature.
  badSignature[centralOffset] = 'X';
  cases.push_back({"central record signature", badSignature});
  std::string countTooHigh = good;
  // Offsets 8 and 10 of the end record hold the entry counts for this disk and in total. 9 claims
  // more records than the directory holds.
  countTooHigh[good.size() - 22 + 10] = 9;
  countTooHigh[good.size() - 22 + 8] = 9;
  cases.push_back({"entry count beyond the directory", countTooHigh});
  std::string offsetOut = good;
  // Offset 16 of the end record is the directory's offset, and byte 19 is its high byte. 0x7F
  // there points far beyond the file.
  offsetOut[good.size() - 22 + 19] = 0x7F;
  cases.push_back({"directory offset outside the file", offsetOut});
  std::string nameTooLong = good;
  // Offset 28 of a central record is the low byte of its name length. 255 makes the first name run
  // past the 108-byte directory.
  nameTooLong[centralOffset + 28] = static_cast<char>(0xFF);
  cases.push_back({"name running past the directory", nameTooLong});
  for (const auto& [label, data] : cases) {
    SCOPED_TRACE(label);
    auto reader = ZipReader::open(bytes(data), data.size());
    ASSERT_FALSE(reader.ok());
    // For each of these directory faults, both ZipReader and ArchiveFS give the same message.
    EXPECT_EQ(reader.error().message, "zip: no es un archivo zip válido");
    auto fs = archiveFS(bytes(data), data.size());
    ASSERT_FALSE(fs.ok());
    EXPECT_EQ(fs.error().message, "zip: no es un archivo zip válido");
  }
}

TEST(ZipReader, ReportsDamagedEntryData) {
  const std::string text(5000, 'k');
  std::string zip = makeZip({{"a.txt", text, false}});
  // The stored data starts after the 30-byte header and the 5-byte name, so this changes the 101st
  // byte of the content.
  zip[30 + 5 + 100] = 'X';  // inside the stored data: the CRC no longer matches
  auto reader = ZipReader::open(bytes(zip), zip.size());
  ASSERT_TRUE(reader.ok());
  auto content = reader.value().readAll(reader.value().entries()[0]);
  ASSERT_FALSE(content.ok());
  EXPECT_EQ(content.error().message, "zip: suma de comprobación incorrecta");

  std::string deflated = makeZip({{"a.txt", bigText()}});
  // Bytes 40 to 399 lie inside the deflate stream, which starts at byte 35. The test only asks
  // that reading fails, not which message it gives.
  for (std::size_t i = 40; i < 400; ++i) deflated[i] = static_cast<char>(0xFF);
  auto reader2 = ZipReader::open(bytes(deflated), deflated.size());
  ASSERT_TRUE(reader2.ok());
  EXPECT_FALSE(reader2.value().readAll(reader2.value().entries()[0]).ok());
}

TEST(ZipReader, FindsTheDirectoryBehindAComment) {
  std::string zip = makeZip({{"a.txt", "hola"}});
  const std::string comment = "comentario del archivo";
  // The last two bytes of the end record hold the comment length. With the comment appended, the
  // record no longer ends the file and has to be searched for.
  zip[zip.size() - 2] = static_cast<char>(comment.size());
  zip += comment;
  auto reader = ZipReader::open(bytes(zip), zip.size());
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader.value().readAll(reader.value().entries()[0]).value(), "hola");
}

TEST(ArchiveFs, ImpliesDirectoriesAndHidesUnsafeNames) {
  // These names cover a parent segment, a leading slash, an empty segment and a repeated name. The
  // checks below show that readFile gives the first index.html, and that the listings hold only
  // index.html and implied folders.
  const std::string zip = makeZip({{"index.html", "3d"},
                                   {"ulmacad/editor/index.html", "2d"},
                                   {"ulmacad/editor/lib/x.js", "x"},
                                   {"../fuera.txt", "no"},
                                   {"/abs.txt", "no"},
                                   {"a//b.txt", "no"},
                                   {"index.html", "duplicado"}});
  auto fs = archiveFS(bytes(zip), zip.size());
  ASSERT_TRUE(fs.ok());
  const ArchiveFS& a = fs.value();
  EXPECT_TRUE(a.isDir(""));
  EXPECT_TRUE(a.isDir("ulmacad"));
  EXPECT_TRUE(a.isDir("ulmacad/editor"));
  EXPECT_FALSE(a.isDir("index.html"));
  EXPECT_EQ(a.readFile("index.html").value(), "3d");
  EXPECT_FALSE(a.readFile("../fuera.txt").ok());
  EXPECT_EQ(a.file("abs.txt"), nullptr);
  EXPECT_EQ(a.file("a/b.txt"), nullptr);
  const auto root = a.list("");
  ASSERT_EQ(root.size(), 2u);
  EXPECT_EQ(root[0].name, "index.html");
  EXPECT_FALSE(root[0].isDir);
  EXPECT_EQ(root[1].name, "ulmacad");
  EXPECT_TRUE(root[1].isDir);
  const auto editor = a.list("ulmacad/editor");
  ASSERT_EQ(editor.size(), 2u);
  EXPECT_EQ(editor[0].name, "index.html");
  EXPECT_EQ(editor[1].name, "lib");
  EXPECT_TRUE(editor[1].isDir);
}

// Opening inflates each entry into plain at once, and a deflated entry also keeps its raw stream
// in deflated.
TEST(ArchiveFs, KeepsEveryFileInflatedAndNamesADamagedOne) {
  const std::string big = bigText();
  std::vector<ZipFile> files = testing::validArchiveFiles();
  files.push_back({"datos/big.txt", big});
  files.push_back({"datos/guardado.bin", "sin comprimir", false});
  const std::string zip = makeZip(files);
  auto fs = archiveFS(bytes(zip), zip.size());
  ASSERT_TRUE(fs.ok());
  EXPECT_EQ(fs.value().damagedFile(), nullptr);
  const ArchiveFile* deflated = fs.value().file("datos/big.txt");
  ASSERT_NE(deflated, nullptr);
  EXPECT_EQ(deflated->plain, big);
  EXPECT_TRUE(deflated->hasGzip());
  const ArchiveFile* stored = fs.value().file("datos/guardado.bin");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->plain, "sin comprimir");
  EXPECT_FALSE(stored->hasGzip());

  // Whatever is wrong with a file's declared size or CRC-32, opening finds it: the file is kept
  // out of service with its reason and the archive check names it.
  const auto at = [](std::uint32_t size) { return std::optional<std::uint32_t>(size); };
  // Each row builds a ZipFile by position: name, content, deflate, date and time 0, declared size,
  // CRC flip. In every case the archive still opens and only x/a.txt is out of service. For a
  // stored entry whose declared size is 9 against 8 real bytes, the reason given is the
  // invalid-zip message.
  const struct {
    const char* label;
    ZipFile file;
    const char* error;
  } cases[] = {
      {"deflated, declared longer",
       {"x/a.txt", big, true, 0, 0, at(big.size() + 1)},
       "zip: la entrada está truncada"},
      {"deflated, declared shorter",
       {"x/a.txt", big, true, 0, 0, at(big.size() - 1)},
       "zip: la entrada es más larga de lo declarado"},
      {"deflated, declared empty",
       {"x/a.txt", big, true, 0, 0, at(0)},
       "zip: la entrada es más larga de lo declarado"},
      {"deflated, wrong CRC",
       {"x/a.txt", big, true, 0, 0, {}, 0x10},
       "zip: suma de comprobación incorrecta"},
      {"stored, wrong CRC",
       {"x/a.txt", "guardado", false, 0, 0, {}, 0x80000000},
       "zip: suma de comprobación incorrecta"},
      {"stored, declared longer",
       {"x/a.txt", "guardado", false, 0, 0, at(9)},
       "zip: no es un archivo zip válido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto withDamage = testing::validArchiveFiles();
    withDamage.push_back(c.file);
    const std::string damagedZip = makeZip(withDamage);
    auto opened = archiveFS(bytes(damagedZip), damagedZip.size());
    ASSERT_TRUE(opened.ok());
    const ArchiveFile* damaged = opened.value().damagedFile();
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->entry->name, "x/a.txt");
    EXPECT_EQ(damaged->error, c.error);
    // A damaged file does not offer gzip.
    EXPECT_FALSE(damaged->hasGzip());
    const auto read = opened.value().readFile("x/a.txt");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, c.error);
    // A check result that tests true means validation found a problem, and its message must name
    // the file and its reason.
    const auto check = validateAssets(opened.value());
    ASSERT_TRUE(check);
    EXPECT_EQ(check->message,
              std::string("recurso dañado en el paquete: x/a.txt (") + c.error + ")");
  }
}

TEST(ArchiveFs, OffersGzipOnlyForAStreamThatFillsItsStoredData) {
  // Bytes after the end of the deflate stream would sit between stream and trailer of the gzip
  // member: such an entry is served plain only.
  std::string zip = makeZip({{"a.txt", bigText()}});
  auto clean = archiveFS(bytes(zip), zip.size());
  ASSERT_TRUE(clean.ok());
  // The length of the raw deflate stream, equal to the compressed size makeZip wrote.
  const std::size_t stored = clean.value().file("a.txt")->deflated.size();
  ASSERT_GT(stored, 0u);
  // One byte after the stream, and the compressed size in both headers and the directory's
  // offset grown by one to match.
  const std::size_t streamEnd = 30 + 5 + stored;
  // Data starts at 30 + 5 for "a.txt", so the zero byte is inserted right after the stream and
  // before the central directory.
  std::string padded = zip.substr(0, streamEnd) + '\0' + zip.substr(streamEnd);
  // Adds one to the little-endian 32-bit field at the given offset of padded.
  const auto bump = [&padded](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(padded[at + i]);
    ++v;
    for (int i = 0; i < 4; ++i) padded[at + i] = static_cast<char>(v >> (8 * i));
  };
  // The compressed size sits at offset 18 of a local header and at offset 20 of a central record.
  // The central record now starts at streamEnd + 1 because of the inserted byte.
  bump(18);                       // local header
  bump(streamEnd + 1 + 20);       // central record
  bump(padded.size() - 22 + 16);  // end record: where the directory starts
  auto fs = archiveFS(bytes(padded), padded.size());
  ASSERT_TRUE(fs.ok());
  const ArchiveFile* file = fs.value().file("a.txt");
  ASSERT_NE(file, nullptr);
  // The extra byte does not count as damage: the plain text still reads whole, and only the gzip
  // form is withheld.
  EXPECT_FALSE(file->damaged()) << file->error;
  EXPECT_EQ(file->plain, bigText());
  EXPECT_FALSE(file->hasGzip());
}

// Each folder of a path is found or made once per segment. Were every ancestor of every entry
// looked up again by its full path, these names (eight trees some 30,000 folders deep, one of
// them holding a hundred files in its deepest folder) would take minutes to open; here they take
// a fraction of a second.
TEST(ArchiveFs, OpensVeryDeepPathsInLinearTime) {
  // Each leaf folder name is about 60,000 bytes ("tN/" then 30,000 "a" segments), which still fits
  // a zip header's 16-bit name length.
  constexpr int kDepth = 30000;
  constexpr int kTrees = 8;
  std::string deep;  // "a/a/.../a", 30,000 folders
  for (int i = 0; i < kDepth; ++i) deep += i == 0 ? "a" : "/a";
  const auto tree = [&deep](int i) {
    std::string root("t");
    root += std::to_string(i);
    std::string leafDir = root;
    leafDir += '/';
    leafDir += deep;
    return std::pair{root, leafDir};
  };
  std::vector<ZipFile> files;
  // One file per tree comes first, then 100 more in tree 0's deepest folder, so that folder lists
  // 101 names.
  for (int i = 0; i < kTrees; ++i) files.push_back({tree(i).second + "/f.txt", "hoja", false});
  constexpr int kLeaves = 100;
  for (int i = 0; i < kLeaves; ++i) {
    files.push_back({tree(0).second + "/g" + std::to_string(i), std::to_string(i), false});
  }
  const std::string zip = makeZip(files);
  auto fs = archiveFS(bytes(zip), zip.size());
  ASSERT_TRUE(fs.ok());
  for (int i = 0; i < kTrees; ++i) {
    const auto [root, leafDir] = tree(i);
    EXPECT_TRUE(fs.value().isDir(root));
    EXPECT_TRUE(fs.value().isDir(leafDir));
    EXPECT_EQ(fs.value().readFile(leafDir + "/f.txt").value(), "hoja");
    const auto leaf = fs.value().list(leafDir);
    ASSERT_EQ(leaf.size(), i == 0 ? kLeaves + 1u : 1u);
    EXPECT_EQ(leaf[0].name, "f.txt");
  }
  EXPECT_EQ(fs.value().readFile(tree(0).second + "/g42").value(), "42");
  // The root holds only the eight tN folders.
  EXPECT_EQ(fs.value().list("").size(), static_cast<std::size_t>(kTrees));
}

}  // namespace
}  // namespace korvadelo
