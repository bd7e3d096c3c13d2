/*
 * Runs validateAssets on archives built in memory. check zips a list of entries, opens it with
 * archiveFS and returns the first error or nothing. without and with derive variants of
 * validArchiveFiles by dropping an entry or replacing its content. The table pins each message and
 * shows that checking stops at the first failure, in a fixed order.
 */
#include "asset_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/zip_writer.h"

namespace korvadelo {
namespace {

using testing::makeZip;
using testing::validArchiveFiles;
using testing::ZipFile;

MaybeError check(const std::vector<ZipFile>& files) {
  const std::string zip = makeZip(files);
  auto fs = archiveFS(reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size());
  EXPECT_TRUE(fs.ok());
  return validateAssets(fs.value());
}

std::vector<ZipFile> without(const std::string& name) {
  auto files = validArchiveFiles();
  std::erase_if(files, [&](const ZipFile& f) { return f.name == name; });
  return files;
}

// A name not in the list leaves the files unchanged, so a misspelled name would silently test the
// valid archive.
std::vector<ZipFile> with(const std::string& name, const std::string& content) {
  auto files = validArchiveFiles();
  for (auto& f : files) {
    if (f.name == name) f.content = content;
  }
  return files;
}

TEST(ValidateAssets, AcceptsACompleteArchive) { EXPECT_FALSE(check(validArchiveFiles())); }

TEST(ValidateAssets, NamesTheFirstFailureInTableOrder) {
  const std::string missing = "recurso requerido no disponible: ";
  const std::string noMarkers = "el editor no contiene la coordinación local";
  struct Case {
    const char* label;
    std::vector<ZipFile> files;
    std::string message;
  };
  auto damaged = makeZip(validArchiveFiles());
  // An empty entry reports the same message as a missing one. index.html must also contain both
  // KORVADELO_ULMACAD_URL71 and coordination-launch71, and lacking either gives the one marker
  // message.
  const Case cases[] = {
      {"no index.html", without("index.html"), missing + "index.html"},
      {"empty index.html", with("index.html", ""), missing + "index.html"},
      {"no 2D page", without("ulmacad/editor/index.html"), missing + "ulmacad/editor/index.html"},
      {"empty 2D page", with("ulmacad/editor/index.html", ""),
       missing + "ulmacad/editor/index.html"},
      {"no live script", without("ulmacad/editor/coordination-live71.js"),
       missing + "ulmacad/editor/coordination-live71.js"},
      {"empty live script", with("ulmacad/editor/coordination-live71.js", ""),
       missing + "ulmacad/editor/coordination-live71.js"},
      {"launch button missing", with("index.html", "<script>KORVADELO_ULMACAD_URL71</script>"),
       noMarkers},
      {"setting missing", with("index.html", "<button id=coordination-launch71>"), noMarkers},
      {"both markers missing", with("index.html", "<!doctype html>"), noMarkers},
      // index.html is checked before the later entries are even read.
      {"markers before later entries",
       [] {
         auto files = with("index.html", "<!doctype html>");
         // Dropping the last valid entry as well still reports the earlier fault, so a later
         // missing file does not mask it.
         files.pop_back();
         return files;
       }(),
       noMarkers},
      {"first missing entry wins",
       [] {
         auto files = with("ulmacad/editor/index.html", "");
         files.pop_back();
         return files;
       }(),
       missing + "ulmacad/editor/index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto error = check(c.files);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(ValidateAssets, TreatsAnUnreadableEntryAsMissing) {
  std::string zip =
      makeZip({{"index.html",
                "KORVADELO_ULMACAD_URL71 coordination-launch71 " + std::string(200, 'x'), false},
               {"ulmacad/editor/index.html", "2d"},
               {"ulmacad/editor/coordination-live71.js", "js"}});
  // Offset 30 + 10 + 60 = 100 skips the 30-byte ZIP local header and the 10-byte name index.html.
  // It lands in the run of x characters after the 46-character marker prefix, so both markers stay
  // intact and only the CRC check can fail.
  zip[30 + 10 + 60] = '!';  // damage the stored page: its CRC fails
  auto fs = archiveFS(reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size());
  ASSERT_TRUE(fs.ok());
  // The archive still opens; the damage surfaces only when the entry is read, and it is reported
  // as missing.
  auto error = validateAssets(fs.value());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "recurso requerido no disponible: index.html");
}

}  // namespace
}  // namespace korvadelo
