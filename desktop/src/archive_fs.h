#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "zip_reader.h"

namespace korvadelo {

struct DirEntry {
  std::string name;
  bool isDir = false;
};

// One file of the archive, inflated once when the archive is opened so that no request ever
// inflates: the archive is immutable, and its plain bytes answer every client.
struct ArchiveFile {
  const ZipEntry* entry = nullptr;  // name (the file's path), time, CRC-32 and size
  std::string plain;                // the whole content; empty when damaged
  // The raw deflate stream exactly as stored, when the entry is deflated and its stream fills its
  // stored data to the last byte: wrapped in a gzip header and trailer it is a gzip member.
  std::string_view deflated;
  std::array<char, 8> gzipTrailer{};  // CRC-32 and size modulo 2^32, little-endian
  std::string error;                  // why the file cannot be served; empty when it can

  bool damaged() const { return !error.empty(); }
  bool hasGzip() const { return !damaged() && entry->method == 8 && !deflated.empty(); }
  // The gzip member of the content: fixed header, stored deflate stream, trailer. Only when
  // hasGzip().
  std::array<std::string_view, 3> gzipMember() const;
  std::uint64_t gzipSize() const;
};

// Read-only hierarchical view of the embedded zip. Paths are relative, use "/" and name the root
// as ""; directories are implied by the entry paths. Immutable once opened, so any number of
// threads may read it at once. Opening inflates every reachable file and checks its length and
// CRC-32; a damaged file is kept with its error (see damagedFile) and is never served.
class ArchiveFS {
 public:
  const ArchiveFile* file(std::string_view path) const;
  bool isDir(std::string_view path) const;
  // Children of a directory, sorted by name.
  std::vector<DirEntry> list(std::string_view dir) const;
  // The whole file; fails when it is missing or damaged. The bytes live as long as the ArchiveFS.
  Result<std::string_view> readFile(std::string_view path) const;
  // The first file, in archive order, whose data is damaged (wrong size, wrong CRC-32, unreadable
  // stream); nullptr when every file is whole.
  const ArchiveFile* damagedFile() const;

 private:
  friend Result<ArchiveFS> archiveFS(const std::uint8_t* data, std::size_t size);
  explicit ArchiveFS(ZipReader zip) : zip_(std::move(zip)) {}

  // A folder and what it holds under each name: a file, a folder or (in odd archives) both.
  struct Child {
    std::int64_t file = -1;
    std::int64_t dir = -1;
  };
  struct Dir {
    std::map<std::string, Child, std::less<>> children;
  };
  const Child* find(std::string_view path) const;
  void add(std::size_t entryIndex);
  void inflate(ArchiveFile& file);

  ZipReader zip_;
  std::vector<ArchiveFile> files_;
  std::vector<Dir> dirs_;  // dirs_[0] is the root; folders refer to each other by index
  std::uint64_t plainBytes_ = 0;
};

// Opens the byte array as a zip; fails only when its directory cannot be read (with the zip
// reader's own message). Entries whose names could escape the tree or are not clean relative
// paths stay unreachable.
Result<ArchiveFS> archiveFS(const std::uint8_t* data, std::size_t size);

// A clean relative path: no leading or trailing "/", no empty, "." or ".." segment.
bool validArchivePath(std::string_view path);

// Most plain bytes the archive may hold once inflated (its files are kept in memory).
inline constexpr std::uint64_t kMaxArchivePlainBytes = std::uint64_t{1} << 30;

}  // namespace korvadelo
