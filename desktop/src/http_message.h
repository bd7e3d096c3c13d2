#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvadelo {

struct Header {
  std::string name;
  std::string value;
};

// Case-insensitive ASCII comparison, as header names are compared.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

char asciiLower(char c);

// Without the spaces and tabs around it, as header values are read.
std::string_view trimSpaces(std::string_view s);

struct Request {
  std::string method;
  std::string target;   // as sent: origin form "/path?query", or the path of an absolute form
  std::string version;  // "HTTP/1.1" or "HTTP/1.0"
  std::vector<Header> headers;
  // The authority the client addressed: the absolute-form target's, else the single Host
  // header's; absent when missing or sent twice.
  std::optional<std::string> host;

  // First value of a header, if present.
  std::optional<std::string> header(std::string_view name) const;
};

// Writes body bytes; returns false once the peer is gone.
using BodySink = std::function<bool(const char* data, std::size_t size)>;

struct Response {
  int status = 200;
  std::vector<Header> headers;
  std::string body;
  // When set, writes exactly streamLength body bytes instead of `body`; false means the body
  // could not be completed and the connection must be dropped.
  std::function<bool(const BodySink&)> stream;
  std::uint64_t streamLength = 0;
  // When not empty (and no stream is set), the body is these pieces in order instead of `body`:
  // bytes borrowed from data that outlives the response and its sending, such as the immutable
  // archive, so that they go out without a copy.
  std::vector<std::string_view> borrowed;

  void set(std::string name, std::string value);  // replaces any earlier value
  std::optional<std::string> header(std::string_view name) const;
  std::uint64_t bodyLength() const;
};

// A plain-text answer: "message\n" with its type and nosniff, nothing else.
Response plainTextError(int status, std::string_view message);

const char* reasonPhrase(int status);

// "Sun, 06 Nov 1994 08:49:37 GMT" for seconds since 1970 (UTC).
std::string formatHttpDate(std::int64_t unixSeconds);
// Accepts the three date forms HTTP allows; nullopt when the text is none of them.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

// Whether a comma-separated header value lists `token` (case-insensitive).
bool headerHasToken(std::string_view value, std::string_view token);

}  // namespace korvadelo
