/*
 * Picks a media type for a served file, either from the extension of its path or from its opening
 * bytes. contentTypeByExtension lowercases the final extension and looks it up in a fixed table.
 * sniffContentType tests, in this order, byte-order marks, HTML and XML openings after leading
 * whitespace, a table of binary prefixes and a few fixed-offset markers. When none of them
 * matches, it falls back to plain text or octet-stream by scanning for control bytes.
 */
#include "content_type.h"

#include <cstring>

#include "http_message.h"

namespace korvadelo {
namespace {

struct Mapping {
  const char* extension;
  const char* type;
};

// Looked up by exact match on the lowercased extension, dot included, so an entry written with
// capitals here would never be found.
constexpr Mapping kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".png", "image/png"},
    {".webp", "image/webp"},
    {".svg", "image/svg+xml"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".avif", "image/avif"},
    {".bmp", "image/bmp"},
    {".ico", "image/vnd.microsoft.icon"},
    {".txt", "text/plain; charset=utf-8"},
    {".md", "text/markdown; charset=utf-8"},
    {".csv", "text/csv; charset=utf-8"},
    {".xml", "text/xml; charset=utf-8"},
    {".pdf", "application/pdf"},
    {".zip", "application/zip"},
    {".gz", "application/gzip"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".mp3", "audio/mpeg"},
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
};

bool startsWith(std::string_view data, std::string_view prefix) {
  return data.size() >= prefix.size() && data.substr(0, prefix.size()) == prefix;
}

// The whitespace skipped before looking for an HTML opening: tab, line feed, form feed, carriage
// return and space.
bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// An HTML tag opening the content: the name, case-insensitive, followed by a space or ">".
bool startsWithTag(std::string_view data, std::string_view tag) {
  // A byte must follow the tag name, so data that is exactly "<P" is not HTML; "<Bold" fails on
  // the "o" while "<b>" passes.
  if (data.size() < tag.size() + 1) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (asciiLower(data[i]) != asciiLower(tag[i])) return false;
  }
  const char next = data[tag.size()];
  return next == ' ' || next == '>';
}

bool hasBinaryBytes(std::string_view data) {
  for (char c : data) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x00–0x08, 0x0B, 0x0E–0x1A and 0x1C–0x1F count as binary. Tab, line feed, form feed,
    // carriage return, 0x1B and every byte from 0x20 up do not, so text with non-ASCII UTF-8
    // letters stays text.
    if (u <= 0x08 || u == 0x0B || (u >= 0x0E && u <= 0x1A) || (u >= 0x1C && u <= 0x1F)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string contentTypeByExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The dot must come after the last slash: "a.d/file" has no extension and gives "", while
  // "dir/Photo.JPG" yields ".jpg" and image/jpeg.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string ext(path.substr(dot));
  for (char& c : ext) c = asciiLower(c);
  for (const auto& m : kTypes) {
    if (ext == m.extension) return m.type;
  }
  return "";
}

std::string sniffContentType(std::string_view data) {
  // Caps the look at 512 bytes even when the caller passes more.
  data = data.substr(0, 512);
  using namespace std::string_view_literals;
  // Byte-order marks are tested on the raw data, before any whitespace is skipped.
  if (startsWith(data, "\xFE\xFF"sv)) return "text/plain; charset=utf-16be";
  if (startsWith(data, "\xFF\xFE"sv)) return "text/plain; charset=utf-16le";
  if (startsWith(data, "\xEF\xBB\xBF"sv)) return "text/plain; charset=utf-8";

  std::string_view text = data;
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  // Tried in order against the text with leading whitespace removed. Names compare
  // case-insensitively, so "<html>" matches "<HTML".
  for (const char* tag :
       {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
        "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"}) {
    if (startsWithTag(text, tag)) return "text/html; charset=utf-8";
  }
  // Case-sensitive, unlike the HTML tags.
  if (startsWith(text, "<?xml")) return "text/xml; charset=utf-8";

  struct Signature {
    std::string_view prefix;
    const char* type;
  };
  static constexpr Signature kSignatures[] = {
      {"%PDF-"sv, "application/pdf"},
      {"%!PS-Adobe-"sv, "application/postscript"},
      {"GIF87a"sv, "image/gif"},
      {"GIF89a"sv, "image/gif"},
      {"\x89PNG\r\n\x1A\n"sv, "image/png"},
      {"\xFF\xD8\xFF"sv, "image/jpeg"},
      {"BM"sv, "image/bmp"},
      {"\x00\x00\x01\x00"sv, "image/x-icon"},
      {"\x00\x00\x02\x00"sv, "image/x-icon"},
      {"\x00\x61\x73\x6D"sv, "application/wasm"},
      {"wOFF"sv, "font/woff"},
      {"wOF2"sv, "font/woff2"},
      {"OTTO"sv, "font/otf"},
      {"\x00\x01\x00\x00"sv, "font/ttf"},
      {"PK\x03\x04"sv, "application/zip"},
      {"\x1F\x8B\x08"sv, "application/x-gzip"},
      {"Rar!\x1A\x07"sv, "application/x-rar-compressed"},
      {"OggS\x00"sv, "application/ogg"},
      {"ID3"sv, "audio/mpeg"},
      {"\x1A\x45\xDF\xA3"sv, "video/webm"},
  };
  // Matched on the untrimmed data with the first match winning, so whitespace before a signature
  // prevents a match.
  for (const auto& sig : kSignatures) {
    if (startsWith(data, sig.prefix)) return sig.type;
  }
  // A RIFF container is told apart by the four bytes at offsets 8 to 11; other RIFF kinds fall
  // through to the checks below.
  if (data.size() >= 12 && startsWith(data, "RIFF") && data.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  if (data.size() >= 12 && startsWith(data, "RIFF") && data.substr(8, 4) == "WAVE") {
    return "audio/wave";
  }
  // Any data of at least 12 bytes with "ftyp" at offsets 4 to 7 is taken as MP4, whatever its
  // first four bytes.
  if (data.size() >= 12 && data.substr(4, 4) == "ftyp") return "video/mp4";
  // Empty data also ends here; it has no binary bytes and so is plain text.
  return hasBinaryBytes(data) ? "application/octet-stream" : "text/plain; charset=utf-8";
}

}  // namespace korvadelo
