#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "archive_fs.h"
#include "http_message.h"

namespace korvadelo {

// Answers a request whose path has already been decoded (it starts with "/").
using FileServer = std::function<Response(const Request&, const std::string& path)>;

// Static files from the archive: GET and HEAD by decoded path, a directory's index.html (or a
// listing when it has none), redirects of "dir" to "dir/" and of ".../index.html" to its
// directory, Content-Type by extension or by the first bytes, Last-Modified and an entity tag with
// the conditional requests built on them, single byte ranges, 404. Bodies are the bytes inflated
// when the archive was opened, or, for a client that accepts gzip and asks for no range, the
// stored deflate stream as a gzip member (with Vary: Accept-Encoding on both forms).
FileServer archiveFileServer(const ArchiveFS& fs);

// "/a//b/./c/" -> "/a/b/c": the path as the archive knows it, with a leading "/".
std::string cleanPath(std::string_view path);

}  // namespace korvadelo
