// Fuzz target of the zip reader and the archive view built on it: any bytes opened as the
// embedded archive. Besides memory and undefined-behaviour faults it checks that a file taken as
// whole has its declared size and CRC-32, that its gzip member decodes to it, and that the folder
// view lists only what it can find again.
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "archive_fs.h"
#include "asset_check.h"
#include "fuzz_support.h"
#include "zip_reader.h"

namespace korvadelo::fuzz {
namespace {

constexpr std::size_t kMaxVisits = 4096;

void readEveryEntry(const ZipReader& zip) {
  for (const ZipEntry& entry : zip.entries()) {
    auto whole = zip.readAll(entry);
    if (whole.ok()) {
      require(whole.value().size() == entry.size, "entrada leída con otra longitud");
      // A reader that skips first must agree with the whole read.
      auto reader = zip.reader(entry);
      const std::uint64_t skip = entry.size / 2;
      require(reader->skip(skip), "no se puede saltar dentro de una entrada sana");
      std::string rest;
      char chunk[4096];
      while (const std::size_t n = reader->read(chunk, sizeof chunk)) rest.append(chunk, n);
      require(!reader->failed() && rest == whole.value().substr(skip), "la lectura tras saltar");
    }
  }
}

void checkFile(const ArchiveFile& file) {
  if (file.damaged()) {
    require(file.plain.empty() && !file.hasGzip(), "un archivo dañado conserva datos");
    return;
  }
  require(file.plain.size() == file.entry->size, "archivo con otra longitud que la declarada");
  const auto crc = static_cast<std::uint32_t>(crc32(
      0, reinterpret_cast<const Bytef*>(file.plain.data()), static_cast<uInt>(file.plain.size())));
  require(crc == file.entry->crc32, "archivo con otra suma que la declarada");
  if (file.hasGzip()) {
    std::string member;
    for (const auto piece : file.gzipMember()) member += piece;
    require(member.size() == file.gzipSize(), "tamaño del miembro gzip");
    require(gunzip(member) == file.plain, "el miembro gzip no da el archivo");
  }
}

// Walks the folder view from the root, as listings and lookups of the file server would.
void walk(const ArchiveFS& fs) {
  std::vector<std::string> pending{""};
  std::size_t visits = 0;
  while (!pending.empty() && visits < kMaxVisits) {
    const std::string dir = pending.back();
    pending.pop_back();
    for (const DirEntry& child : fs.list(dir)) {
      ++visits;
      const std::string path = dir.empty() ? child.name : dir + "/" + child.name;
      require(validArchivePath(path), "la vista lista un nombre no válido");
      const ArchiveFile* file = fs.file(path);
      require(child.isDir || file != nullptr, "un nombre listado no se encuentra");
      if (file != nullptr) {
        require(file->entry->name == path, "el archivo encontrado es de otro nombre");
        checkFile(*file);
        require(fs.readFile(path).ok() == !file->damaged(), "readFile y el daño no concuerdan");
      }
      if (child.isDir) {
        require(file != nullptr || fs.isDir(path), "una carpeta listada no se encuentra");
        pending.push_back(path);
      }
    }
  }
}

}  // namespace
}  // namespace korvadelo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvadelo;
  auto zip = ZipReader::open(data, size);
  if (zip.ok()) fuzz::readEveryEntry(zip.value());
  auto fs = archiveFS(data, size);
  fuzz::require(fs.ok() == zip.ok(), "la vista y el lector no abren lo mismo");
  if (fs.ok()) {
    fuzz::walk(fs.value());
    validateAssets(fs.value());
  }
  return 0;
}
