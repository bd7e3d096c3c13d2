#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "file_server.h"
#include "http_server.h"

namespace korvadelo {

inline constexpr const char* kHealthPath = "/__korvadelo__/health";

// The request gate in front of the file server, in this order: the Host must be exactly
// "127.0.0.1:<port>" (403), the method GET or HEAD (405), no path segment "..", nor one with a
// backslash or NUL once decoded (400). Requests that pass get the four protective headers, and
// the health path is answered here.
Handler appHandler(int port, FileServer fileServer);

// The percent-decoded path of a request target (the part before "?"); nullopt when the escapes
// are malformed or the path does not start with "/".
std::optional<std::string> decodeRequestPath(std::string_view target);

// False when a segment of the decoded path is "..", or holds a backslash or a NUL.
bool pathAllowed(std::string_view decodedPath);

}  // namespace korvadelo
