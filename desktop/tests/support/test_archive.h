#pragma once

#include <string>

#include "archive_fs.h"
#include "http_message.h"

namespace korvadelo::testing {

// A small web archive opened once per test program: the three required entries, a picture, a
// folder without index.html, files without extension and a large deflated text.
const ArchiveFS& testArchive();
const std::string& testArchiveBytes();
// Seconds (UTC) every entry of the test archive is stamped with.
inline constexpr std::int64_t kTestArchiveTime = 1773480412;  // Sat, 14 Mar 2026 09:26:52 GMT
const std::string& bigText();

// The body the response would send: its string or everything its stream writes.
std::string bodyOf(const Response& response);

// A parsed request with the given method, target and headers ("Name: value" lines).
Request makeRequest(const std::string& method, const std::string& target,
                    const std::string& headerLines = "");

}  // namespace korvadelo::testing
