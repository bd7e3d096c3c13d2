#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http_message.h"

namespace korvadelo::testing {

struct HttpReply {
  int status = 0;
  std::vector<Header> headers;
  std::string body;
  std::optional<std::string> header(const std::string& name) const;
  bool hasHeader(const std::string& name) const { return header(name).has_value(); }
};

// A raw connection to 127.0.0.1, so tests can send exactly the bytes they mean (hosts, escapes
// and methods that ordinary clients would normalise).
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes);
  // Reads one answer framed by its Content-Length (no body for HEAD, 204 or 304); nullopt when
  // the connection ends first or nothing arrives within timeoutMs.
  std::optional<HttpReply> read(bool headRequest = false, int timeoutMs = 5000);
  // True when the peer ended the connection within timeoutMs (and sent nothing more).
  bool closedWithin(int timeoutMs);

 private:
  bool fill(int timeoutMs);
  int fd_ = -1;
  std::string buffer_;
};

// One request on a fresh connection.
std::optional<HttpReply> exchange(int port, const std::string& request, bool headRequest = false);

// "METHOD target HTTP/1.1" with the Host header given (none when empty) and Connection: close.
std::string rawRequest(const std::string& method, const std::string& target,
                       const std::string& host, const std::string& extraHeaders = "");

// A port on 127.0.0.1 that nothing listens on right now.
int freePort();

}  // namespace korvadelo::testing
