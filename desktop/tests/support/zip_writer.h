#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvadelo::testing {

// One entry of a zip made for a test.
struct ZipFile {
  std::string name;
  std::string content;
  bool deflate = true;
  std::uint16_t dosDate = (46 << 9) | (3 << 5) | 14;   // 2026-03-14
  std::uint16_t dosTime = (9 << 11) | (26 << 5) | 26;  // 09:26:52
  // Forgeries for tests of damaged archives: a declared plain size other than the content's, and
  // bits flipped in the declared CRC-32 (both in the local and the central header).
  std::optional<std::uint32_t> declaredSize{};
  std::uint32_t crcFlip = 0;
};

// A well-formed zip of the files, in order, without directory entries.
std::string makeZip(const std::vector<ZipFile>& files);

// The files a valid web archive needs, with both markers in index.html.
std::vector<ZipFile> validArchiveFiles();

}  // namespace korvadelo::testing
