#pragma once

#include <string>
#include <string_view>

#include "http_message.h"

// Checks shared by the fuzz targets: a broken one ends the run as a crash, so the fuzzer keeps
// the input that broke it.
namespace korvadelo::fuzz {

[[noreturn]] void fail(const char* what);
inline void require(bool condition, const char* what) {
  if (!condition) fail(what);
}

// Every byte the response would send as its body, whatever form it takes.
std::string bodyOf(const Response& response);

// The content of one whole gzip member, decoded with zlib; fails unless `member` is exactly one
// valid member (matching CRC-32 and length, nothing after it).
std::string gunzip(std::string_view member);

}  // namespace korvadelo::fuzz
