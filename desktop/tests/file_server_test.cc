/*
 * Drives archiveFileServer over the shared test archive. It covers directory index pages and
 * redirects, generated listings, 404s, content types, conditional requests, single byte ranges,
 * gzip delivery with per-form entity tags, refusal of a damaged entry, and cleanPath. get builds
 * the server once and passes the path beside the full request, as the gate does after decoding, so
 * a query reaches only the target. gunzip checks each gzip body independently through zlib.
 */
#include "file_server.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

#include "support/test_archive.h"
#include "support/zip_writer.h"

namespace korvadelo {
namespace {

using testing::bodyOf;
using testing::makeRequest;
using testing::testArchive;

// The Last-Modified value the tests expect for the archive's entries, as an HTTP date; the
// conditional and If-Range cases are written around it.
const std::string kStamp = "Sat, 14 Mar 2026 09:26:52 GMT";

Response get(const std::string& path, const std::string& headers = "",
             const std::string& query = "") {
  // Static, so the archive is wrapped once and shared by every test that calls get.
  static const FileServer server = archiveFileServer(testArchive());
  return server(makeRequest("GET", path + query, headers), path);
}

TEST(FileServer, ServesADirectorysIndexWithItsTime) {
  // "/" is served from the root index.html, which the launch marker identifies.
  const Response root = get("/");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(root.header("Last-Modified"), kStamp);
  EXPECT_EQ(root.header("Accept-Ranges"), "bytes");
  EXPECT_NE(bodyOf(root).find("coordination-launch71"), std::string::npos);
  const Response editor = get("/ulmacad/editor/");
  EXPECT_EQ(editor.status, 200);
  EXPECT_EQ(bodyOf(editor), "<!doctype html><title>2D</title>");
}

TEST(FileServer, Redirects) {
  // index.html names redirect to their directory even when the path does not exist. A directory
  // without its slash gains one relative to its last segment and keeps the query. A file with a
  // trailing slash goes back up with ../, and a doubled leading slash is cleaned first.
  const struct {
    const char* path;
    const char* query;
    const char* location;
  } cases[] = {
      {"/index.html", "", "./"},
      {"/ulmacad/editor/index.html", "", "./"},
      {"/no/existe/index.html", "", "./"},
      {"/ulmacad", "", "./ulmacad/"},
      {"/ulmacad/editor", "?modo=1", "./editor/?modo=1"},
      {"/icons/icon-192.png/", "", "../icon-192.png"},
      {"//ulmacad", "", "./ulmacad/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Response r = get(c.path, "", c.query);
    EXPECT_EQ(r.status, 301);
    EXPECT_EQ(r.header("Location"), c.location);
  }
}

TEST(FileServer, ListsADirectoryWithoutIndex) {
  const Response r = get("/ulmacad/editor/lib/");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
  const std::string body = bodyOf(r);
  EXPECT_NE(body.find("<a href=\"./x.js\">x.js</a>"), std::string::npos);
  EXPECT_NE(body.find("<a href=\"./sub/\">sub/</a>"), std::string::npos);
  // A name with a space, & and angle brackets is percent-encoded in the href, except that & is
  // escaped as &amp;, and it is HTML-escaped in the link text.
  EXPECT_NE(body.find("<a href=\"./a%20b&amp;%3Cc%3E.txt\">a b&amp;&lt;c&gt;.txt</a>"),
            std::string::npos);
}

TEST(FileServer, AnswersMissingEntriesWith404) {
  // The PNG case shows lookup is case-sensitive, even though extension matching for the type is
  // not.
  for (const char* path : {"/no-existe.js", "/ulmacad/editor/nada/", "/icons/icon-192.PNG"}) {
    EXPECT_EQ(get(path).status, 404) << path;
  }
}

TEST(FileServer, ContentTypeByExtensionOrFirstBytes) {
  EXPECT_EQ(get("/icons/icon-192.png").header("Content-Type"), "image/png");
  EXPECT_EQ(get("/ulmacad/editor/coordination-live71.js").header("Content-Type"),
            "text/javascript; charset=utf-8");
  // These entries have no extension, so their types come from the first bytes.
  EXPECT_EQ(get("/docs/LEEME").header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(get("/docs/pagina").header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(get("/docs/datos").header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(bodyOf(get("/docs/datos")), std::string("\x01\x02\x03\x04", 4));
}

TEST(FileServer, StreamsALargeDeflatedEntryWhole) {
  const Response r = get("/big.txt");
  // The declared length must equal the whole text, and the streamed body must rebuild it exactly.
  EXPECT_EQ(r.bodyLength(), testing::bigText().size());
  EXPECT_EQ(bodyOf(r), testing::bigText());
}

TEST(FileServer, ConditionalRequests) {
  // If-Modified-Since at or after the stamp gives 304, and an unreadable date is ignored. A
  // present If-None-Match decides alone, so a non-matching tag gives 200 despite a later date. An
  // earlier If-Unmodified-Since or an unknown If-Match tag gives 412, while * matches.
  const struct {
    const char* headers;
    int status;
  } cases[] = {
      {"If-Modified-Since: Sat, 14 Mar 2026 09:26:52 GMT\r\n", 304},
      {"If-Modified-Since: Sun, 15 Mar 2026 00:00:00 GMT\r\n", 304},
      {"If-Modified-Since: Sat, 14 Mar 2026 09:26:51 GMT\r\n", 200},
      {"If-Modified-Since: no es una fecha\r\n", 200},
      {"If-None-Match: *\r\n", 304},
      {"If-None-Match: \"abc\"\r\nIf-Modified-Since: Sun, 15 Mar 2026 00:00:00 GMT\r\n", 200},
      {"If-Unmodified-Since: Fri, 13 Mar 2026 00:00:00 GMT\r\n", 412},
      {"If-Unmodified-Since: Sat, 14 Mar 2026 09:26:52 GMT\r\n", 200},
      {"If-Match: \"abc\"\r\n", 412},
      {"If-Match: *\r\n", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    const Response r = get("/ulmacad/editor/coordination-live71.js", c.headers);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 304) {
      EXPECT_EQ(r.header("Last-Modified"), kStamp);
      EXPECT_FALSE(r.header("Content-Type"));
      EXPECT_EQ(r.bodyLength(), 0u);
    }
  }
}

TEST(FileServer, SingleByteRanges) {
  const std::string& big = testing::bigText();
  const std::string size = std::to_string(big.size());
  // bytes=1000000- runs to the end, giving size minus 1000000 bytes, and two ranges give the whole
  // with 200. If-Range allows the range only on an exact date match; a tag that is not the entry's
  // sends the whole.
  const struct {
    const char* headers;
    int status;
    std::uint64_t start, length;
  } cases[] = {
      {"Range: bytes=0-9\r\n", 206, 0, 10},
      {"Range: bytes=1000000-\r\n", 206, 1000000, big.size() - 1000000},
      {"Range: bytes=-7\r\n", 206, big.size() - 7, 7},
      {"Range: bytes=0-9, 20-29\r\n", 200, 0, big.size()},
      {"Range: bytes=5-9\r\nIf-Range: Sat, 14 Mar 2026 09:26:52 GMT\r\n", 206, 5, 5},
      {"Range: bytes=5-9\r\nIf-Range: Sat, 14 Mar 2026 09:00:00 GMT\r\n", 200, 0, big.size()},
      {"Range: bytes=5-9\r\nIf-Range: \"etiqueta\"\r\n", 200, 0, big.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    const Response r = get("/big.txt", c.headers);
    ASSERT_EQ(r.status, c.status);
    EXPECT_EQ(bodyOf(r), big.substr(c.start, c.length));
    if (c.status == 206) {
      // The end in Content-Range is inclusive, start + length - 1, so 10 bytes from 0 read 0-9.
      EXPECT_EQ(r.header("Content-Range"), "bytes " + std::to_string(c.start) + "-" +
                                               std::to_string(c.start + c.length - 1) + "/" + size);
    }
  }
  const Response beyond = get("/big.txt", "Range: bytes=" + size + "-\r\n");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.header("Content-Range"), "bytes */" + size);
}

// Decodes one whole gzip member with zlib; throws unless the bytes are exactly one valid member
// (header, stream, matching CRC-32 and length, nothing after).
std::string gunzip(const std::string& member) {
  z_stream z{};
  // 16 + MAX_WBITS makes zlib expect and check a gzip header and trailer instead of a zlib
  // wrapper.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  z.avail_in = static_cast<uInt>(member.size());
  std::string out;
  int status = Z_OK;
  // inflate returns Z_OK while it makes progress; the loop ends at Z_STREAM_END or any other
  // status, and each pass keeps what it wrote.
  while (status == Z_OK) {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  // avail_in must be zero, so any bytes after the member make the input invalid.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  // inflateEnd runs before the throw so the zlib state is released either way.
  inflateEnd(&z);
  if (!whole) throw std::runtime_error("no es un miembro gzip completo");
  return out;
}

TEST(FileServer, ServesTheStoredStreamAsGzipToClientsThatTakeIt) {
  // "/" is included so a directory's index page gets the same gzip handling as a named file.
  for (const char* path : {"/big.txt", "/ulmacad/editor/coordination-live71.js", "/"}) {
    SCOPED_TRACE(path);
    const Response plain = get(path);
    const Response coded = get(path, "Accept-Encoding: gzip, deflate, br\r\n");
    EXPECT_EQ(coded.status, 200);
    EXPECT_EQ(coded.header("Content-Encoding"), "gzip");
    EXPECT_FALSE(plain.header("Content-Encoding"));
    for (const Response* r : {&plain, &coded}) EXPECT_EQ(r->header("Vary"), "Accept-Encoding");
    EXPECT_EQ(coded.header("Content-Type"), plain.header("Content-Type"));
    EXPECT_EQ(coded.header("Last-Modified"), kStamp);
    ASSERT_TRUE(plain.header("ETag") && coded.header("ETag"));
    // The two forms carry different ETags because they are different representations of one entry.
    EXPECT_NE(*plain.header("ETag"), *coded.header("ETag"));
    const std::string member = bodyOf(coded);
    EXPECT_EQ(coded.bodyLength(), member.size());
    EXPECT_EQ(gunzip(member), bodyOf(plain));
  }
  // The gzip body of the large text must be under a quarter of its plain size, so compression is
  // really applied.
  EXPECT_LT(get("/big.txt", "Accept-Encoding: gzip\r\n").bodyLength(),
            testing::bigText().size() / 4);
}

TEST(FileServer, ChoosesTheFormByAcceptEncodingStoredEntriesAndRanges) {
  // Vary appears only for an entry that has a gzip form, whether or not this request got it. A
  // Range request gets the plain bytes 10 to 19 even when gzip is accepted.
  const struct {
    const char* path;
    const char* headers;
    int status;
    bool gzip;
    bool vary;
  } cases[] = {
      {"/big.txt", "", 200, false, true},
      {"/big.txt", "Accept-Encoding: gzip\r\n", 200, true, true},
      {"/big.txt", "Accept-Encoding: gzip;q=0\r\n", 200, false, true},
      {"/big.txt", "Accept-Encoding: gzip;q=0, *\r\n", 200, false, true},
      {"/big.txt", "Accept-Encoding: *\r\n", 200, true, true},
      {"/big.txt", "Accept-Encoding: deflate, br\r\n", 200, false, true},
      // A range is always of the plain bytes.
      {"/big.txt", "Accept-Encoding: gzip\r\nRange: bytes=10-19\r\n", 206, false, true},
      // An entry stored without compression has no gzip form to offer.
      {"/docs/datos", "Accept-Encoding: gzip\r\n", 200, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.headers);
    const Response r = get(c.path, c.headers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.header("Content-Encoding").has_value(), c.gzip);
    EXPECT_EQ(r.header("Vary").has_value(), c.vary);
    if (!c.gzip) {
      const std::string whole = bodyOf(get(c.path));
      EXPECT_EQ(bodyOf(r), c.status == 206 ? whole.substr(10, 10) : whole);
    }
  }
}

TEST(FileServer, EntityTagsValidateEachFormOnItsOwn) {
  const std::string path = "/ulmacad/editor/coordination-live71.js";
  const std::string gz = "Accept-Encoding: gzip\r\n";
  const std::string plainTag = *get(path).header("ETag");
  const std::string gzipTag = *get(path, gz).header("ETag");
  // If-None-Match compares weakly and accepts a W/ prefix or a tag anywhere in a list, while
  // If-Match and If-Range compare strongly. A tag validates only the form it was issued for, and a
  // gzip tag in If-Range gives the whole answer instead of a range.
  const struct {
    std::string headers;
    int status;
  } cases[] = {
      {"If-None-Match: " + plainTag + "\r\n", 304},
      {"If-None-Match: W/" + plainTag + "\r\n", 304},  // weak comparison
      {"If-None-Match: \"otra\", " + plainTag + "\r\n", 304},
      {gz + "If-None-Match: " + gzipTag + "\r\n", 304},
      // The tag of the other form names another representation.
      {gz + "If-None-Match: " + plainTag + "\r\n", 200},
      {"If-None-Match: " + gzipTag + "\r\n", 200},
      {"If-Match: " + plainTag + "\r\n", 200},
      {"If-Match: W/" + plainTag + "\r\n", 412},  // strong comparison
      {gz + "If-Match: " + plainTag + "\r\n", 412},
      {"Range: bytes=0-3\r\nIf-Range: " + plainTag + "\r\n", 206},
      {gz + "Range: bytes=0-3\r\nIf-Range: " + gzipTag + "\r\n", 200},
      {"Range: bytes=0-3\r\nIf-Range: W/" + plainTag + "\r\n", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    const Response r = get(path, c.headers);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 304) {
      EXPECT_EQ(r.bodyLength(), 0u);
      EXPECT_EQ(r.header("Vary"), "Accept-Encoding");
      // rfind(gz, 0) == 0 tests for the gzip prefix, so the 304 must carry the tag of the form the
      // request would have received.
      EXPECT_EQ(r.header("ETag"), c.headers.rfind(gz, 0) == 0 ? gzipTag : plainTag);
    }
  }
}

TEST(FileServer, NeverServesADamagedEntry) {
  const std::string text = testing::bigText().substr(0, 50000);
  // The entry's last size field is one more than the text's length, so the archive's record
  // disagrees with its data. Plain, gzip and ranged requests must all answer 500 rather than send
  // any of it.
  const std::string zip = testing::makeZip({{"a.txt", text, true, 46 << 9 | 3 << 5 | 14, 0,
                                             static_cast<std::uint32_t>(text.size() + 1)}});
  auto fs = archiveFS(reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size());
  ASSERT_TRUE(fs.ok());
  const FileServer server = archiveFileServer(fs.value());
  for (const char* headers : {"", "Accept-Encoding: gzip\r\n", "Range: bytes=0-9\r\n"}) {
    const Response r = server(testing::makeRequest("GET", "/a.txt", headers), "/a.txt");
    EXPECT_EQ(r.status, 500) << headers;
    EXPECT_EQ(bodyOf(r), "recurso dañado en el paquete\n");
  }
}

// Repeated slashes collapse, . segments and a trailing slash are dropped, and .. cannot climb
// above the root.
TEST(CleanPath, CollapsesSlashesAndDots) {
  EXPECT_EQ(cleanPath("/"), "/");
  EXPECT_EQ(cleanPath("//a///b/"), "/a/b");
  EXPECT_EQ(cleanPath("/a/./b/."), "/a/b");
  EXPECT_EQ(cleanPath("/a/../../b"), "/b");
}

}  // namespace
}  // namespace korvadelo
