/*
 * Builds the shared test archive, and helpers that turn responses and request lines into values
 * tests can compare. bigText, testArchiveBytes and testArchive each compute their value once, in a
 * function-local static. The archive is therefore zipped and opened a single time per test
 * program, and the references returned stay valid until the program exits.
 */
#include "test_archive.h"

#include <stdexcept>

#include "http_server.h"
#include "zip_writer.h"

namespace korvadelo::testing {

const std::string& bigText() {
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 100000; ++i) t += "fila " + std::to_string(i) + " del texto grande\n";
    return t;
  }();
  return text;
}

const std::string& testArchiveBytes() {
  static const std::string zip = [] {
    auto files = validArchiveFiles();
    // The PNG signature bytes contain NULs, so the length 16 is passed explicitly.
    files.push_back({"icons/icon-192.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)});
    files.push_back({"ulmacad/editor/lib/x.js", "x()"});
    files.push_back({"ulmacad/editor/lib/a b&<c>.txt", "raro"});
    files.push_back({"ulmacad/editor/lib/sub/y.js", "y()"});
    files.push_back({"docs/LEEME", "texto sin extensión\n"});
    files.push_back({"docs/pagina", "<!DOCTYPE html><p>hola"});
    // The third field, false, stores this entry uncompressed, unlike the deflated entries around
    // it.
    files.push_back({"docs/datos", std::string("\x01\x02\x03\x04", 4), false});
    files.push_back({"big.txt", bigText()});
    return makeZip(files);
  }();
  return zip;
}

const ArchiveFS& testArchive() {
  static const ArchiveFS fs = [] {
    const std::string& zip = testArchiveBytes();
    auto opened = archiveFS(reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size());
    if (!opened.ok()) throw std::runtime_error(opened.error().message);
    // opened is not used after this, so its value is moved into the static.
    return std::move(opened.value());
  }();
  return fs;
}

// A response carries its body in one of three forms: borrowed pieces when there is no stream, a
// plain body string, or a stream. The stream is handed a sink that returns true to ask for more. A
// stream that reports it did not finish is treated as an error here.
std::string bodyOf(const Response& response) {
  if (!response.stream && !response.borrowed.empty()) {
    std::string out;
    for (const auto piece : response.borrowed) out += piece;
    return out;
  }
  if (!response.stream) return response.body;
  std::string out;
  const bool complete = response.stream([&](const char* data, std::size_t size) {
    out.append(data, size);
    return true;
  });
  if (!complete) throw std::runtime_error("el cuerpo no se completó");
  return out;
}

Request makeRequest(const std::string& method, const std::string& target,
                    const std::string& headerLines) {
  Request r;
  // Any nonzero status from parseRequestHead is treated as a malformed test request.
  const int status = parseRequestHead(method + " " + target + " HTTP/1.1\r\n" + headerLines, r);
  if (status != 0) throw std::runtime_error("petición mal formada en la prueba");
  return r;
}

}  // namespace korvadelo::testing
