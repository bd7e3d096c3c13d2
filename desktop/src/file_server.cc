#include "file_server.h"

#include <cstdio>
#include <vector>

#include "byte_range.h"
#include "content_coding.h"
#include "content_type.h"

namespace korvadelo {
namespace {

constexpr std::size_t kSniffBytes = 512;

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string_view baseName(std::string_view path) {
  while (endsWith(path, "/")) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Percent-encodes what a path segment may not carry as is in a Location or an href.
std::string escapeSegment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : segment) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string rawQuery(const Request& request) {
  const std::size_t q = request.target.find('?');
  return q == std::string::npos ? "" : request.target.substr(q + 1);
}

// A relative Location, so the answer stays right whatever prefix the page was reached under,
// and so a path such as "//host/" can never turn into a redirect to another site.
Response redirect(const Request& request, std::string location) {
  if (const std::string query = rawQuery(request); !query.empty()) location += "?" + query;
  Response r;
  r.status = 301;
  r.set("Location", location);
  r.set("Content-Type", "text/html; charset=utf-8");
  r.body = "<a href=\"" + escapeHtml(location) + "\">Movido permanentemente</a>.\n";
  return r;
}

Response listing(const ArchiveFS& fs, const std::string& dir) {
  Response r;
  r.set("Content-Type", "text/html; charset=utf-8");
  r.body = "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n";
  for (const auto& entry : fs.list(dir)) {
    const std::string name = entry.isDir ? entry.name + "/" : entry.name;
    r.body += "<a href=\"./" + escapeHtml(escapeSegment(entry.name)) + (entry.isDir ? "/" : "") +
              "\">" + escapeHtml(name) + "</a>\n";
  }
  r.body += "</pre>\n";
  return r;
}

// Strong entity tags from the entry's CRC-32 and size: the archive never changes under a running
// launcher, and its two forms of a file (plain and gzip) are different representations, so they
// carry different tags.
std::string entityTag(const ZipEntry& entry, bool gzip) {
  char tag[64];
  std::snprintf(tag, sizeof tag, "\"%llx-%08x%s\"", static_cast<unsigned long long>(entry.size),
                static_cast<unsigned>(entry.crc32), gzip ? "-gz" : "");
  return tag;
}

// Whether a list of entity tags ("*", or tags such as "x" and W/"x" separated by commas) names
// `etag`. The weak comparison ignores the W/ mark; the strong one never matches a weak tag.
bool tagListMatches(std::string_view list, std::string_view etag, bool weak) {
  if (trimSpaces(list) == "*") return true;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view tag = trimSpaces(list.substr(0, comma));
    const bool weakTag = tag.substr(0, 2) == "W/";
    if (weakTag) tag.remove_prefix(2);
    if (tag == etag && (weak || !weakTag)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Outcome of the validators of a request against the served representation: 0 to go on, else 304
// or 412.
int preconditions(const Request& request, std::int64_t modTime, std::string_view etag) {
  if (auto ifMatch = request.header("If-Match")) {
    if (!tagListMatches(*ifMatch, etag, false)) return 412;
  } else if (auto ius = request.header("If-Unmodified-Since")) {
    const auto t = parseHttpDate(*ius);
    if (t && modTime > 0 && modTime > *t) return 412;
  }
  if (auto ifNoneMatch = request.header("If-None-Match")) {
    return tagListMatches(*ifNoneMatch, etag, true) ? 304 : 0;
  }
  if (auto ims = request.header("If-Modified-Since")) {
    const auto t = parseHttpDate(*ims);
    if (t && modTime > 0 && modTime <= *t) return 304;
  }
  return 0;
}

// A Range is honoured unless If-Range names another version than the one served: an entity tag
// must match the plain form's strongly (ranges are always of the plain bytes), a date exactly.
bool rangeApplies(const Request& request, std::int64_t modTime, std::string_view plainTag) {
  auto ifRange = request.header("If-Range");
  if (!ifRange) return true;
  const std::string_view value = trimSpaces(*ifRange);
  if (!value.empty() && (value[0] == '"' || value.substr(0, 2) == "W/")) {
    return value == plainTag;
  }
  const auto t = parseHttpDate(value);
  return t && modTime > 0 && *t == modTime;
}

// Answers from the bytes inflated when the archive was opened. A client that takes gzip gets the
// stored deflate stream as a gzip member, so no request ever compresses or inflates; ranges and
// other clients get the plain bytes.
Response serveEntry(const Request& request, const std::string& name, const ArchiveFile& file) {
  if (file.damaged()) return plainTextError(500, "recurso dañado en el paquete");
  const ZipEntry& entry = *file.entry;
  const std::string_view plain = file.plain;
  const bool gzip = file.hasGzip() && !request.header("Range") && acceptsGzip(request);
  const std::string etag = entityTag(entry, gzip);
  Response r;
  if (file.hasGzip()) r.set("Vary", "Accept-Encoding");
  r.set("ETag", etag);
  if (entry.modTime > 0) r.set("Last-Modified", formatHttpDate(entry.modTime));
  if (const int status = preconditions(request, entry.modTime, etag); status != 0) {
    r.status = status;
    return r;
  }
  std::string type = contentTypeByExtension(name);
  if (type.empty()) type = sniffContentType(plain.substr(0, kSniffBytes));
  r.set("Content-Type", type);
  r.set("Accept-Ranges", "bytes");
  if (gzip) {
    r.set("Content-Encoding", "gzip");
    const auto member = file.gzipMember();
    r.borrowed.assign(member.begin(), member.end());
    return r;
  }

  ByteRange range{0, plain.size()};
  if (auto header = request.header("Range");
      header && rangeApplies(request, entry.modTime, entityTag(entry, false))) {
    const RangeAnswer answer = resolveRange(*header, plain.size());
    if (answer.outcome == RangeOutcome::kUnsatisfiable) {
      Response refusal = plainTextError(416, "rango no satisfacible");
      refusal.set("Content-Range", "bytes */" + std::to_string(plain.size()));
      return refusal;
    }
    if (answer.outcome == RangeOutcome::kPartial) {
      range = answer.range;
      r.status = 206;
      r.set("Content-Range", "bytes " + std::to_string(range.start) + "-" +
                                 std::to_string(range.start + range.length - 1) + "/" +
                                 std::to_string(plain.size()));
    }
  }
  r.borrowed = {
      plain.substr(static_cast<std::size_t>(range.start), static_cast<std::size_t>(range.length))};
  return r;
}

}  // namespace

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view seg = path.substr(start, slash - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out;
  for (auto seg : parts) {
    out += '/';
    out += seg;
  }
  return out.empty() ? "/" : out;
}

FileServer archiveFileServer(const ArchiveFS& fs) {
  return [&fs](const Request& request, const std::string& path) -> Response {
    if (endsWith(path, "/index.html")) return redirect(request, "./");
    const std::string name = cleanPath(path).substr(1);
    if (name.empty() || fs.isDir(name)) {
      if (!endsWith(path, "/")) {
        return redirect(request, "./" + escapeSegment(baseName(path)) + "/");
      }
      const std::string index = name.empty() ? "index.html" : name + "/index.html";
      if (const ArchiveFile* file = fs.file(index)) return serveEntry(request, index, *file);
      return listing(fs, name);
    }
    if (const ArchiveFile* file = fs.file(name)) {
      if (endsWith(path, "/")) return redirect(request, "../" + escapeSegment(baseName(path)));
      return serveEntry(request, name, *file);
    }
    return plainTextError(404, "no encontrado");
  };
}

}  // namespace korvadelo
