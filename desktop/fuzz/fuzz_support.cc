/*
 * Implements the shared fuzz checks: fail reports on stderr and aborts, bodyOf gathers a response
 * body from whichever of its three forms is set and checks it against the declared length, and
 * gunzip decodes one gzip member with zlib.
 */
#include "fuzz_support.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace korvadelo::fuzz {

void fail(const char* what) {
  std::fprintf(stderr, "comprobación fallida: %s\n", what);
  std::abort();
}

std::string bodyOf(const Response& response) {
  std::string out;
  if (response.stream) {
    // The sink always accepts by returning true, so a false result means the stream itself stopped
    // short.
    const bool complete = response.stream([&](const char* data, std::size_t size) {
      out.append(data, size);
      return true;
    });
    require(complete, "el cuerpo en flujo no se completa");
  } else if (!response.borrowed.empty()) {
    for (const auto piece : response.borrowed) out += piece;
  } else {
    out = response.body;
  }
  require(out.size() == response.bodyLength(), "la longitud declarada no es la del cuerpo");
  return out;
}

std::string gunzip(std::string_view member) {
  z_stream z{};
  // 16 + MAX_WBITS makes zlib expect a gzip wrapper, so a raw deflate stream or a zlib-wrapped
  // stream fails.
  require(inflateInit2(&z, 16 + MAX_WBITS) == Z_OK, "inflateInit2");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
  z.avail_in = static_cast<uInt>(member.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK) {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  // Reaching the end with input left over means bytes followed the member, which is refused.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  require(whole, "el miembro gzip servido no es válido");
  return out;
}

}  // namespace korvadelo::fuzz
