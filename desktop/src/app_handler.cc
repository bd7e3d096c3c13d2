/*
 * Builds the handler that screens each request before the file server: decodeRequestPath turns the
 * target into a decoded path, pathAllowed rejects its unsafe segments, and the lambda from
 * appHandler applies the host, method and path checks in turn, answers the health path itself and
 * adds the shared headers to whatever comes back.
 */
#include "app_handler.h"

#include <nlohmann/json.hpp>

#include "edition.h"

namespace korvadelo {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Response health() {
  Response r;
  r.set("Content-Type", "application/json");
  // nlohmann's objects keep their keys sorted, as the answer requires.
  r.body = nlohmann::json{{"application", kApplication}, {"edition", kEdition}}.dump() + "\n";
  return r;
}

}  // namespace

std::optional<std::string> decodeRequestPath(std::string_view target) {
  const std::string_view raw = target.substr(0, target.find('?'));
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out += raw[i];
      continue;
    }
    // An escape needs two more characters: for a target ending in "%4", i is 0 and the size 2, so
    // the target is refused.
    if (i + 2 >= raw.size()) return std::nullopt;
    const int hi = hexValue(raw[i + 1]);
    const int lo = hexValue(raw[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "%2F", 2 * 16 + 15 gives 47, a "/" that pathAllowed then treats as a separator; "%00"
    // yields the NUL it refuses.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (out.empty() || out[0] != '/') return std::nullopt;
  return out;
}

bool pathAllowed(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // Once no slash remains, slash is npos and substr takes the rest of the path as the last
    // segment.
    const std::string_view seg = path.substr(start, slash - start);
    if (seg == ".." || seg.find('\\') != std::string_view::npos ||
        seg.find('\0') != std::string_view::npos) {
      return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

Handler appHandler(int port, FileServer fileServer) {
  const std::string address = "127.0.0.1:" + std::to_string(port);
  return [address, fileServer = std::move(fileServer)](const Request& request) -> Response {
    // Only the exact loopback authority passes: a page of another site that a name resolving to
    // 127.0.0.1 lets reach this port announces its own host and is refused.
    if (!request.host || *request.host != address) return plainTextError(403, "Host no permitido");
    if (request.method != "GET" && request.method != "HEAD") {
      Response refusal = plainTextError(405, "Método no permitido");
      refusal.set("Allow", "GET, HEAD");
      return refusal;
    }
    const auto path = decodeRequestPath(request.target);
    if (!path || !pathAllowed(*path)) return plainTextError(400, "Ruta no permitida");

    // The headers are set after dispatch, so the health answer and every file-server answer, error
    // statuses included, carry them.
    Response response = *path == kHealthPath ? health() : fileServer(request, *path);
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Frame-Options", "SAMEORIGIN");
    response.set("Cache-Control", "no-cache");
    return response;
  };
}

}  // namespace korvadelo
