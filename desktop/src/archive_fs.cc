#include "archive_fs.h"

#include <algorithm>

namespace korvadelo {
namespace {

// ID1 ID2, deflate, no flags, no time, no extra flags, unknown system.
constexpr char kGzipHeader[10] = {'\x1f', '\x8b', '\x08', 0, 0, 0, 0, 0, 0, '\xff'};

void putLittleEndian(char* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::array<std::string_view, 3> ArchiveFile::gzipMember() const {
  return {std::string_view(kGzipHeader, sizeof kGzipHeader), deflated,
          std::string_view(gzipTrailer.data(), gzipTrailer.size())};
}

std::uint64_t ArchiveFile::gzipSize() const {
  return sizeof kGzipHeader + deflated.size() + gzipTrailer.size();
}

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

void ArchiveFS::inflate(ArchiveFile& file) {
  const ZipEntry& entry = *file.entry;
  if (entry.size > kMaxArchivePlainBytes - plainBytes_) {
    file.error = "zip: el contenido descomprimido supera el límite";
    return;
  }
  // The reader checks the produced length against the declared size as it goes, and the CRC-32
  // at the end, so a damaged entry ends here and is never served as if whole. The declared size
  // is trusted for the reservation only as far as the stored bytes could inflate to it.
  auto reader = zip_.reader(entry);
  std::string plain;
  constexpr std::uint64_t kMaxDeflateRatio = 1032;
  plain.reserve(static_cast<std::size_t>(
      std::min(entry.size, entry.compressedSize * kMaxDeflateRatio + 1024)));
  char chunk[64 * 1024];
  while (const std::size_t n = reader->read(chunk, sizeof chunk)) plain.append(chunk, n);
  if (reader->failed()) {
    file.error = reader->error();
    return;
  }
  plainBytes_ += plain.size();
  file.plain = std::move(plain);
  if (entry.method == 8 && !reader->inputLeft()) file.deflated = zip_.storedData(entry).value();
  putLittleEndian(file.gzipTrailer.data(), entry.crc32);
  putLittleEndian(file.gzipTrailer.data() + 4, static_cast<std::uint32_t>(entry.size));
}

// Places one entry in the folder tree, one segment at a time: every folder is found or made once
// per segment, so opening costs time in proportion to the length of the names, however deep.
void ArchiveFS::add(std::size_t entryIndex) {
  const ZipEntry& entry = zip_.entries()[entryIndex];
  std::string_view name = entry.name;
  const bool dirEntry = !name.empty() && name.back() == '/';
  if (dirEntry) name.remove_suffix(1);
  if (!validArchivePath(name)) return;
  std::size_t dir = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view seg = name.substr(start, slash - start);
    auto& children = dirs_[dir].children;
    auto it = children.find(seg);
    if (it == children.end()) it = children.emplace(std::string(seg), Child{}).first;
    Child& child = it->second;
    if (slash == std::string_view::npos && !dirEntry) {
      if (child.file >= 0) return;  // the first of duplicate names wins
      child.file = static_cast<std::int64_t>(files_.size());
      files_.emplace_back().entry = &entry;
      inflate(files_.back());
      return;
    }
    if (child.dir < 0) child.dir = static_cast<std::int64_t>(dirs_.size());
    const auto next = static_cast<std::size_t>(child.dir);
    if (next == dirs_.size()) dirs_.emplace_back();  // may move the folders, not their children
    if (slash == std::string_view::npos) return;
    dir = next;
    start = slash + 1;
  }
}

Result<ArchiveFS> archiveFS(const std::uint8_t* data, std::size_t size) {
  auto zip = ZipReader::open(data, size);
  if (!zip.ok()) return zip.error();
  ArchiveFS fs(std::move(zip.value()));
  fs.dirs_.emplace_back();
  for (std::size_t i = 0; i < fs.zip_.entries().size(); ++i) fs.add(i);
  return fs;
}

const ArchiveFS::Child* ArchiveFS::find(std::string_view path) const {
  std::size_t dir = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const auto& children = dirs_[dir].children;
    const auto it = children.find(path.substr(start, slash - start));
    if (it == children.end()) return nullptr;
    if (slash == std::string_view::npos) return &it->second;
    if (it->second.dir < 0) return nullptr;
    dir = static_cast<std::size_t>(it->second.dir);
    start = slash + 1;
  }
}

const ArchiveFile* ArchiveFS::file(std::string_view path) const {
  const Child* child = path.empty() ? nullptr : find(path);
  return child == nullptr || child->file < 0 ? nullptr
                                             : &files_[static_cast<std::size_t>(child->file)];
}

bool ArchiveFS::isDir(std::string_view path) const {
  if (path.empty()) return true;
  const Child* child = find(path);
  return child != nullptr && child->dir >= 0 && child->file < 0;
}

std::vector<DirEntry> ArchiveFS::list(std::string_view path) const {
  std::vector<DirEntry> out;
  std::size_t dir = 0;
  if (!path.empty()) {
    const Child* child = find(path);
    if (child == nullptr || child->dir < 0) return out;
    dir = static_cast<std::size_t>(child->dir);
  }
  for (const auto& [name, child] : dirs_[dir].children) out.push_back({name, child.dir >= 0});
  return out;
}

Result<std::string_view> ArchiveFS::readFile(std::string_view path) const {
  const ArchiveFile* f = file(path);
  if (f == nullptr) return Error{"archivo no encontrado: " + std::string(path)};
  if (f->damaged()) return Error{f->error};
  return std::string_view(f->plain);
}

const ArchiveFile* ArchiveFS::damagedFile() const {
  for (const auto& f : files_) {
    if (f.damaged()) return &f;
  }
  return nullptr;
}

}  // namespace korvadelo
