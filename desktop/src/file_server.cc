#include "file_server.h"

#include <memory>
#include <vector>

#include "byte_range.h"
#include "content_type.h"

namespace korvadelo {
namespace {

constexpr std::size_t kSniffBytes = 512;
constexpr std::size_t kChunkBytes = 64 * 1024;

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

std::string readPrefix(EntryReader& reader, std::size_t count) {
  std::string out(count, '\0');
  std::size_t have = 0;
  while (have < count) {
    const std::size_t n = reader.read(out.data() + have, count - have);
    if (n == 0) break;
    have += n;
  }
  out.resize(have);
  return out;
}

// Outcome of the validators of a request against the entry's time: 0 to go on, else 304 or 412.
int preconditions(const Request& request, std::int64_t modTime) {
  if (auto ifMatch = request.header("If-Match")) {
    // The archive gives its files no entity tags, so only "*" can match.
    if (trimSpaces(*ifMatch) != "*") return 412;
  } else if (auto ius = request.header("If-Unmodified-Since")) {
    const auto t = parseHttpDate(*ius);
    if (t && modTime > 0 && modTime > *t) return 412;
  }
  if (auto ifNoneMatch = request.header("If-None-Match")) {
    return trimSpaces(*ifNoneMatch) == "*" ? 304 : 0;
  }
  if (auto ims = request.header("If-Modified-Since")) {
    const auto t = parseHttpDate(*ims);
    if (t && modTime > 0 && modTime <= *t) return 304;
  }
  return 0;
}

// A Range is honoured unless If-Range names another version than the one served.
bool rangeApplies(const Request& request, std::int64_t modTime) {
  auto ifRange = request.header("If-Range");
  if (!ifRange) return true;
  const auto t = parseHttpDate(*ifRange);
  return t && modTime > 0 && *t == modTime;
}

Response serveEntry(const ArchiveFS& fs, const Request& request, const std::string& name,
                    const ZipEntry& entry) {
  Response r;
  if (entry.modTime > 0) r.set("Last-Modified", formatHttpDate(entry.modTime));
  if (const int status = preconditions(request, entry.modTime); status != 0) {
    r.status = status;
    return r;
  }
  std::string type = contentTypeByExtension(name);
  if (type.empty()) {
    auto reader = fs.reader(entry);
    type = sniffContentType(readPrefix(*reader, kSniffBytes));
  }
  r.set("Content-Type", type);
  r.set("Accept-Ranges", "bytes");

  ByteRange range{0, entry.size};
  if (auto header = request.header("Range"); header && rangeApplies(request, entry.modTime)) {
    const RangeAnswer answer = resolveRange(*header, entry.size);
    if (answer.outcome == RangeOutcome::kUnsatisfiable) {
      Response refusal = plainTextError(416, "rango no satisfacible");
      refusal.set("Content-Range", "bytes */" + std::to_string(entry.size));
      return refusal;
    }
    if (answer.outcome == RangeOutcome::kPartial) {
      range = answer.range;
      r.status = 206;
      r.set("Content-Range", "bytes " + std::to_string(range.start) + "-" +
                                 std::to_string(range.start + range.length - 1) + "/" +
                                 std::to_string(entry.size));
    }
  }
  const ZipEntry* source = &entry;
  r.streamLength = range.length;
  r.stream = [&fs, source, range](const BodySink& sink) {
    auto reader = fs.reader(*source);
    if (!reader->skip(range.start)) return false;
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t left = range.length;
    while (left > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkBytes));
      const std::size_t n = reader->read(chunk.data(), want);
      if (n == 0 || !sink(chunk.data(), n)) return false;
      left -= n;
    }
    return true;
  };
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
      if (const ZipEntry* entry = fs.file(index)) return serveEntry(fs, request, index, *entry);
      return listing(fs, name);
    }
    if (const ZipEntry* entry = fs.file(name)) {
      if (endsWith(path, "/")) return redirect(request, "../" + escapeSegment(baseName(path)));
      return serveEntry(fs, request, name, *entry);
    }
    return plainTextError(404, "no encontrado");
  };
}

}  // namespace korvadelo
