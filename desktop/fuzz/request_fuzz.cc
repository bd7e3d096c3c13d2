// Fuzz target of the request path: bytes as a connection reads them, split into heads, each
// parsed, framed and, when well formed, answered by the request gate in front of the file server
// over a small archive. Besides memory and undefined-behaviour faults it checks that every answer
// keeps its own framing, that a range is the length it claims and that a gzip body decodes to the
// plain one.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "app_handler.h"
#include "archive_fs.h"
#include "file_server.h"
#include "fuzz_support.h"
#include "http_server.h"
#include "support/zip_writer.h"

namespace korvadelo::fuzz {
namespace {

constexpr int kPort = 43171;
constexpr int kMaxRequests = 16;

const ArchiveFS& archive() {
  static const std::string zip = [] {
    auto files = testing::validArchiveFiles();
    std::string text;
    for (int i = 0; i < 300; ++i) text += "línea " + std::to_string(i) + "\n";
    files.push_back({"docs/texto.txt", text});
    files.push_back(
        {"docs/guardado.bin", std::string("\x00\x01\x02\x03 sin comprimir", 18), false});
    files.push_back({"docs/vacío", ""});
    files.push_back({"ulmacad/editor/lib/a b&<c>.js", "x()"});
    return testing::makeZip(files);
  }();
  static const ArchiveFS fs = [] {
    auto opened = archiveFS(reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size());
    if (!opened.ok()) std::abort();
    return std::move(opened.value());
  }();
  return fs;
}

// "bytes A-B/N" → B - A + 1
std::uint64_t rangeLength(const std::string& contentRange) {
  unsigned long long first = 0, last = 0, size = 0;
  require(std::sscanf(contentRange.c_str(), "bytes %llu-%llu/%llu", &first, &last, &size) == 3,
          "Content-Range mal formado");
  require(first <= last && last < size, "Content-Range fuera del contenido");
  return last - first + 1;
}

void answer(const Handler& handler, const Request& request) {
  const Response response = handler(request);
  require(response.status >= 200 && response.status < 600, "estado fuera de rango");
  const std::string body = bodyOf(response);
  if (response.status == 206) {
    require(body.size() == rangeLength(*response.header("Content-Range")),
            "el rango no mide lo que dice");
  }
  if (response.header("Content-Encoding") == "gzip") {
    Request plain = request;
    std::erase_if(plain.headers,
                  [](const Header& h) { return equalsIgnoreCase(h.name, "Accept-Encoding"); });
    const Response plainResponse = handler(plain);
    require(!plainResponse.header("Content-Encoding"), "gzip sin haberlo aceptado");
    if (plainResponse.status == 200) {
      require(gunzip(body) == bodyOf(plainResponse), "el gzip no da el archivo");
    }
  }
}

}  // namespace
}  // namespace korvadelo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvadelo;
  static const Handler handler = appHandler(fuzz::kPort, archiveFileServer(fuzz::archive()));
  std::string_view buffer(reinterpret_cast<const char*>(data), size);
  for (int n = 0; n < fuzz::kMaxRequests && !buffer.empty(); ++n) {
    while (!buffer.empty() && (buffer.front() == '\r' || buffer.front() == '\n')) {
      buffer.remove_prefix(1);
    }
    const std::size_t end = findHeadEnd(buffer);
    Request request;
    if (parseRequestHead(buffer.substr(0, end), request) == 0 &&
        requestFraming(request).status == 0) {
      fuzz::answer(handler, request);
    }
    if (end == std::string_view::npos) break;
    buffer.remove_prefix(end);
  }
  return 0;
}
