#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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

// Read-only hierarchical view of the embedded zip. Paths are relative, use "/" and name the root
// as ""; directories are implied by the entry paths. Immutable once opened, so any number of
// threads may read it at once.
class ArchiveFS {
 public:
  const ZipEntry* file(std::string_view path) const;
  bool isDir(std::string_view path) const;
  // Children of a directory, sorted by name.
  std::vector<DirEntry> list(std::string_view dir) const;
  std::unique_ptr<EntryReader> reader(const ZipEntry& entry) const { return zip_.reader(entry); }
  // The whole file; fails when it is missing, unreadable or damaged.
  Result<std::string> readFile(std::string_view path) const;

 private:
  friend Result<ArchiveFS> archiveFS(const std::uint8_t* data, std::size_t size);
  explicit ArchiveFS(ZipReader zip) : zip_(std::move(zip)) {}

  ZipReader zip_;
  std::map<std::string, std::size_t, std::less<>> files_;
  std::map<std::string, std::map<std::string, bool>, std::less<>> dirs_;
};

// Opens the byte array as a zip; fails only when its directory cannot be read (with the zip
// reader's own message). Entries whose names could escape the tree or are not clean relative
// paths stay unreachable.
Result<ArchiveFS> archiveFS(const std::uint8_t* data, std::size_t size);

// A clean relative path: no leading or trailing "/", no empty, "." or ".." segment.
bool validArchivePath(std::string_view path);

}  // namespace korvadelo
