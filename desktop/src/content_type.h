#pragma once

#include <string>
#include <string_view>

namespace korvadelo {

// The media type of a file name's extension (case-insensitive), or "" when it is not known.
std::string contentTypeByExtension(std::string_view path);

// The media type told by the first bytes (up to 512 are looked at); a file that looks like no
// known format is "text/plain; charset=utf-8" when it has no binary bytes, else
// "application/octet-stream".
std::string sniffContentType(std::string_view data);

}  // namespace korvadelo
