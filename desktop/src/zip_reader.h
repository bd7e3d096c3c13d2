#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace korvadelo {

// One file of the central directory, located inside the archive bytes.
struct ZipEntry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeaderOffset = 0;
  // Seconds since 1970 in UTC; 0 when the entry carries no usable time.
  std::int64_t modTime = 0;
};

// Inflates one entry on demand, straight from the archive bytes, and checks its length and CRC
// once the end is reached.
class EntryReader {
 public:
  EntryReader(const std::uint8_t* archive, std::size_t archiveSize, const ZipEntry& entry);
  ~EntryReader();
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Fills up to `capacity` bytes; returns how many, 0 at the end or on error (see failed()).
  std::size_t read(char* out, std::size_t capacity);
  // Reads and drops `count` bytes; false when the entry ends first or is damaged.
  bool skip(std::uint64_t count);
  bool failed() const { return !error_.empty(); }
  // Whether stored bytes remain after the end of the deflate stream (nothing should).
  bool inputLeft() const { return remainingIn_ > 0 || (inflating_ && stream_.avail_in > 0); }
  const std::string& error() const { return error_; }

 private:
  std::size_t fail(std::string message);

  const ZipEntry& entry_;
  const std::uint8_t* data_ = nullptr;  // first byte of the stored data
  std::uint64_t remainingIn_ = 0;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool inflating_ = false;
  bool ended_ = false;
  z_stream stream_{};
  std::string error_;
};

// Reader of a zip held in memory: parses the central directory (with its ZIP64 form) once and
// never copies the entries' data.
class ZipReader {
 public:
  // Fails with "zip: no es un archivo zip válido" when the directory cannot be read.
  static Result<ZipReader> open(const std::uint8_t* data, std::size_t size);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  std::unique_ptr<EntryReader> reader(const ZipEntry& entry) const;
  // The entry's bytes as stored (the raw deflate stream for method 8), inside the archive bytes.
  // Fails as the reader would when the entry cannot be read at all.
  Result<std::string_view> storedData(const ZipEntry& entry) const;
  // The whole entry; fails on a damaged entry or an unsupported method.
  Result<std::string> readAll(const ZipEntry& entry) const;

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<ZipEntry> entries_;
};

// DOS date and time fields read as UTC (the archive build stamps them in UTC).
std::int64_t dosTimeToUnix(std::uint16_t dosDate, std::uint16_t dosTime);

inline constexpr const char* kZipFormatError = "zip: no es un archivo zip válido";

}  // namespace korvadelo
