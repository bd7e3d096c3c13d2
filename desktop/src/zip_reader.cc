/*
 * Reads a zip archive held in memory without copying it. ZipReader::open scans backwards for the
 * end record and follows it to the ZIP64 record when a field is saturated. It then parses every
 * central record into a ZipEntry, with readExtra applying wide sizes and UTC times. Each entry's
 * bytes are found through its local header by locateStored; storedData returns them raw, while
 * EntryReader streams them, inflating method 8 and checking length and CRC at the end. The archive
 * bytes must outlive the reader and every EntryReader, and an EntryReader keeps a reference to its
 * entry.
 */
#include "zip_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "civil_time.h"

namespace korvadelo {
namespace {

constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kEnd64LocatorSig = 0x07064b50;
constexpr std::uint32_t kEnd64Sig = 0x06064b50;
constexpr std::size_t kEndLen = 22;
constexpr std::size_t kCentralLen = 46;
constexpr std::size_t kLocalLen = 30;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kExtTimeExtraId = 0x5455;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t u64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}

// Entry count, size and offset of the central directory, taken from the end record or its ZIP64
// form.
struct Directory {
  std::uint64_t count = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

bool findDirectory(const std::uint8_t* data, std::size_t size, Directory& dir) {
  if (size < kEndLen) return false;
  // The end record may be followed by a comment of up to 65535 bytes, so only that last stretch is
  // scanned, latest position first: for a 100-byte archive, positions 78 down to 0.
  const std::size_t lowest = size > kEndLen + 65535 ? size - kEndLen - 65535 : 0;
  for (std::size_t pos = size - kEndLen + 1; pos-- > lowest;) {
    const std::uint8_t* end = data + pos;
    if (u32(end) != kEndSig) continue;
    if (pos + kEndLen + u16(end + 20) > size) continue;  // comment longer than what follows
    dir.count = u16(end + 10);
    dir.size = u32(end + 12);
    dir.offset = u32(end + 16);
    // A saturated field means the real values are in the ZIP64 record, found through the locator
    // that sits 20 bytes before the end record.
    const bool wide = dir.count == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF;
    if (wide && pos >= 20 && u32(end - 20) == kEnd64LocatorSig) {
      const std::uint64_t at = u64(end - 20 + 8);
      // Once the locator is present, a bad ZIP64 record fails the whole open instead of trying
      // earlier positions.
      if (at > size || size - at < 56 || u32(data + at) != kEnd64Sig) return false;
      dir.count = u64(data + at + 32);
      dir.size = u64(data + at + 40);
      dir.offset = u64(data + at + 48);
    }
    return dir.offset <= size && dir.size <= size - dir.offset;
  }
  return false;
}

// Applies the ZIP64 sizes and offset and the UTC modification time found in an extra field.
bool readExtra(const std::uint8_t* p, std::size_t len, ZipEntry& e) {
  // Each block is a 2-byte id, a 2-byte length and the data; fewer than 4 trailing bytes are
  // ignored, while a length running past the end fails.
  while (len >= 4) {
    const std::uint16_t id = u16(p);
    const std::size_t fieldLen = u16(p + 2);
    if (fieldLen > len - 4) return false;
    const std::uint8_t* f = p + 4;
    std::size_t left = fieldLen;
    if (id == kZip64ExtraId) {
      // The ZIP64 field holds only the values saturated in the central record, in this fixed
      // order, so each one consumes 8 bytes only when needed.
      for (std::uint64_t* v : {&e.size, &e.compressedSize, &e.localHeaderOffset}) {
        if (*v != 0xFFFFFFFF) continue;
        if (left < 8) return false;
        *v = u64(f);
        f += 8;
        left -= 8;
      }
    } else if (id == kExtTimeExtraId && left >= 5 && (f[0] & 1) != 0) {
      // Flag bit 0 says a modification time follows, as a signed 32-bit count of seconds.
      e.modTime = static_cast<std::int32_t>(u32(f + 1));
    }
    p += 4 + fieldLen;
    len -= 4 + fieldLen;
  }
  return true;
}

// Finds the stored bytes of an entry behind its local header; returns the reason when the entry
// cannot be read at all (nullptr when it can).
const char* locateStored(const std::uint8_t* archive, std::size_t archiveSize,
                         const ZipEntry& entry, std::string_view& stored) {
  const std::uint64_t at = entry.localHeaderOffset;
  if (at > archiveSize || archiveSize - at < kLocalLen || u32(archive + at) != kLocalHeaderSig) {
    return kZipFormatError;
  }
  // The local header's own name and extra lengths are used, since they may differ from the central
  // record's.
  const std::uint64_t start = at + kLocalLen + u16(archive + at + 26) + u16(archive + at + 28);
  if (start > archiveSize || archiveSize - start < entry.compressedSize) return kZipFormatError;
  // Flag bit 0 marks encryption; only stored (0) and deflated (8) data are read.
  if ((entry.flags & 1) != 0) return "zip: entrada cifrada no admitida";
  if (entry.method != 0 && entry.method != 8) return "zip: algoritmo de compresión no admitido";
  if (entry.method == 0 && entry.compressedSize != entry.size) return kZipFormatError;
  stored = std::string_view(reinterpret_cast<const char*>(archive + start),
                            static_cast<std::size_t>(entry.compressedSize));
  return nullptr;
}

}  // namespace

std::int64_t dosTimeToUnix(std::uint16_t dosDate, std::uint16_t dosTime) {
  const unsigned day = dosDate & 0x1F;
  const unsigned month = (dosDate >> 5) & 0x0F;
  if (day == 0 || month == 0 || month > 12) return 0;
  const std::int64_t year = 1980 + (dosDate >> 9);
  // Seconds are kept in 2-second units: hour 12, minute 30 and second field 15 give 45030 seconds
  // past midnight.
  const std::int64_t seconds =
      (dosTime >> 11) * 3600 + ((dosTime >> 5) & 0x3F) * 60 + (dosTime & 0x1F) * 2;
  return daysFromCivil(year, month, day) * 86400 + seconds;
}

Result<ZipReader> ZipReader::open(const std::uint8_t* data, std::size_t size) {
  Directory dir;
  if (data == nullptr || !findDirectory(data, size, dir)) return Error{kZipFormatError};
  ZipReader zip;
  zip.data_ = data;
  zip.size_ = size;
  // Each record takes at least 46 bytes, which bounds a forged count before reserving.
  if (dir.count > dir.size / kCentralLen) return Error{kZipFormatError};
  zip.entries_.reserve(dir.count);
  const std::uint8_t* p = data + dir.offset;
  std::uint64_t left = dir.size;
  for (std::uint64_t i = 0; i < dir.count; ++i) {
    // Records are walked back to back; each must start with its signature and fit, with its name,
    // extra and comment, in what remains of the declared directory size.
    if (left < kCentralLen || u32(p) != kCentralSig) return Error{kZipFormatError};
    const std::size_t nameLen = u16(p + 28);
    const std::size_t extraLen = u16(p + 30);
    const std::size_t commentLen = u16(p + 32);
    const std::uint64_t recordLen = kCentralLen + nameLen + extraLen + commentLen;
    if (recordLen > left) return Error{kZipFormatError};
    ZipEntry e;
    e.flags = u16(p + 8);
    e.method = u16(p + 10);
    // The DOS time is a fallback; readExtra replaces it when an extended timestamp is present.
    e.modTime = dosTimeToUnix(u16(p + 14), u16(p + 12));
    e.crc32 = u32(p + 16);
    e.compressedSize = u32(p + 20);
    e.size = u32(p + 24);
    e.localHeaderOffset = u32(p + 42);
    e.name.assign(reinterpret_cast<const char*>(p + kCentralLen), nameLen);
    if (!readExtra(p + kCentralLen + nameLen, extraLen, e)) return Error{kZipFormatError};
    zip.entries_.push_back(std::move(e));
    p += recordLen;
    left -= recordLen;
  }
  return zip;
}

std::unique_ptr<EntryReader> ZipReader::reader(const ZipEntry& entry) const {
  return std::make_unique<EntryReader>(data_, size_, entry);
}

Result<std::string_view> ZipReader::storedData(const ZipEntry& entry) const {
  std::string_view stored;
  if (const char* error = locateStored(data_, size_, entry, stored)) return Error{error};
  return stored;
}

Result<std::string> ZipReader::readAll(const ZipEntry& entry) const {
  auto in = reader(entry);
  std::string out;
  // The declared size is only a hint: a forged one must not reserve gigabytes up front.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, 64u << 20)));
  char buffer[64 * 1024];
  while (std::size_t n = in->read(buffer, sizeof buffer)) out.append(buffer, n);
  // read returns 0 both at the end and on error, so only failed() tells whether out is whole.
  if (in->failed()) return Error{in->error()};
  return out;
}

EntryReader::EntryReader(const std::uint8_t* archive, std::size_t archiveSize,
                         const ZipEntry& entry)
    : entry_(entry) {
  std::string_view stored;
  // fail also sets ended_, so read returns 0 at once and error() holds the reason.
  if (const char* error = locateStored(archive, archiveSize, entry, stored)) {
    fail(error);
    return;
  }
  data_ = reinterpret_cast<const std::uint8_t*>(stored.data());
  remainingIn_ = stored.size();
  if (entry.method == 8) {
    // Negative window bits select raw deflate, the form zip stores, with no zlib header.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
      fail("zip: no se pudo iniciar la descompresión");
      return;
    }
    // Set only after a successful init, so the destructor ends only a stream that was started.
    inflating_ = true;
  }
}

EntryReader::~EntryReader() {
  if (inflating_) inflateEnd(&stream_);
}

std::size_t EntryReader::fail(std::string message) {
  // Only the first message is kept; returning 0 lets read end with return fail(...).
  if (error_.empty()) error_ = std::move(message);
  ended_ = true;
  return 0;
}

std::size_t EntryReader::read(char* out, std::size_t capacity) {
  if (ended_ || capacity == 0) return 0;
  std::size_t produced = 0;
  bool atEnd = false;
  if (!inflating_) {
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, remainingIn_));
    std::memcpy(out, data_, produced);
    data_ += produced;
    remainingIn_ -= produced;
    atEnd = remainingIn_ == 0;
  } else {
    // zlib counts in uInt, so a larger buffer is filled only up to UINT_MAX bytes per call.
    capacity = std::min<std::size_t>(capacity, UINT_MAX);
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = static_cast<uInt>(capacity);
    while (stream_.avail_out > 0 && !atEnd) {
      // zlib may still hold output when all input is in: it is asked again before giving up.
      if (stream_.avail_in == 0 && remainingIn_ > 0) {
        const auto chunk = static_cast<uInt>(std::min<std::uint64_t>(remainingIn_, UINT_MAX));
        stream_.next_in = const_cast<Bytef*>(data_);
        stream_.avail_in = chunk;
        data_ += chunk;
        remainingIn_ -= chunk;
      }
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        atEnd = true;
      } else if (status == Z_BUF_ERROR && stream_.avail_in == 0 && remainingIn_ == 0) {
        // No progress, all input consumed and no stream end: the deflate data stops short.
        return fail("zip: la entrada está truncada");
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        return fail("zip: la entrada está dañada");
      }
    }
    produced = capacity - stream_.avail_out;
  }
  crc_ = static_cast<std::uint32_t>(
      ::crc32(crc_, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(produced)));
  produced_ += produced;
  // A piece that takes the total past the declared size is withheld, and the entry fails.
  if (produced_ > entry_.size) return fail("zip: la entrada es más larga de lo declarado");
  if (atEnd) {
    ended_ = true;
    // The last piece is withheld when the entry proves damaged, so no caller takes it as whole.
    if (produced_ != entry_.size) return fail("zip: la entrada está truncada");
    if (crc_ != entry_.crc32) return fail("zip: suma de comprobación incorrecta");
  }
  return produced;
}

bool EntryReader::skip(std::uint64_t count) {
  char buffer[16 * 1024];
  while (count > 0) {
    const std::size_t n =
        read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof buffer)));
    // 0 from read means the entry ended early or failed; failed() tells the two apart.
    if (n == 0) return false;
    count -= n;
  }
  return true;
}

}  // namespace korvadelo
