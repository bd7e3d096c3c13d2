#include "archive_fs.h"

namespace korvadelo {

bool validArchivePath(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view seg = path.substr(start, slash - start);
    if (seg.empty() || seg == "." || seg == ".." || seg.find('\\') != std::string_view::npos ||
        seg.find('\0') != std::string_view::npos) {
      return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

Result<ArchiveFS> archiveFS(const std::uint8_t* data, std::size_t size) {
  auto zip = ZipReader::open(data, size);
  if (!zip.ok()) return zip.error();
  ArchiveFS fs(std::move(zip.value()));
  fs.dirs_[""];
  const auto& entries = fs.zip_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string name = entries[i].name;
    const bool dirEntry = !name.empty() && name.back() == '/';
    if (dirEntry) name.pop_back();
    if (!validArchivePath(name)) continue;
    if (!dirEntry) {
      if (fs.files_.count(name) != 0) continue;  // the first of duplicate names wins
      fs.files_.emplace(name, i);
    }
    // Register every ancestor so that directories exist without entries of their own.
    bool isDir = dirEntry;
    std::string child = name;
    while (true) {
      const std::size_t slash = child.rfind('/');
      const std::string parent = slash == std::string::npos ? "" : child.substr(0, slash);
      auto& children = fs.dirs_[parent];
      bool& childIsDir = children[child.substr(slash == std::string::npos ? 0 : slash + 1)];
      childIsDir = childIsDir || isDir;
      if (isDir) fs.dirs_[child];
      if (parent.empty()) break;
      child = parent;
      isDir = true;
    }
  }
  return fs;
}

const ZipEntry* ArchiveFS::file(std::string_view path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &zip_.entries()[it->second];
}

bool ArchiveFS::isDir(std::string_view path) const {
  return dirs_.find(path) != dirs_.end() && files_.find(path) == files_.end();
}

std::vector<DirEntry> ArchiveFS::list(std::string_view dir) const {
  std::vector<DirEntry> out;
  auto it = dirs_.find(dir);
  if (it == dirs_.end()) return out;
  for (const auto& [name, isDir] : it->second) out.push_back({name, isDir});
  return out;
}

Result<std::string> ArchiveFS::readFile(std::string_view path) const {
  const ZipEntry* entry = file(path);
  if (entry == nullptr) return Error{"archivo no encontrado: " + std::string(path)};
  return zip_.readAll(*entry);
}

}  // namespace korvadelo
