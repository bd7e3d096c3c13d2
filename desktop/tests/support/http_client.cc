/*
 * A minimal HTTP/1.1 client over loopback TCP for tests. RawConnection sends bytes unchanged and
 * parses replies framed by Content-Length. Bytes received beyond one reply stay in buffer_ for the
 * next read or for closedWithin. exchange wraps one connect, send and read on a new connection,
 * rawRequest builds the request text, and freePort asks the kernel for an unused port number.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace korvadelo::testing {

// Linear search with case-insensitive name matching; when a header repeats, the first one wins.
std::optional<std::string> HttpReply::header(const std::string& name) const {
  for (const auto& h : headers) {
    if (equalsIgnoreCase(h.name, name)) return h.value;
  }
  return std::nullopt;
}

RawConnection::RawConnection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On a failed connect, fd_ is reset to -1 so connected() reports false and the destructor does
  // not close the descriptor again.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a peer that already closed into an error return rather than a
    // SIGPIPE that would end the test process. Partial sends loop until every byte is out.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool RawConnection::fill(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  // Returns false both on timeout (poll returns 0) and on poll error. Each call appends at most
  // one recv of up to 64 KiB.
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char chunk[65536];
  const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::optional<HttpReply> RawConnection::read(bool headRequest, int timeoutMs) {
  std::size_t end;
  // The header block ends at the first blank line. After each fill the search starts again from
  // the start of the buffer.
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill(timeoutMs)) return std::nullopt;
  }
  HttpReply reply;
  const std::string head = buffer_.substr(0, end);
  buffer_.erase(0, end + 4);
  std::size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  // Takes characters 9 to 11 of a status line such as "HTTP/1.1 200 OK" as the status code.
  reply.status = std::stoi(statusLine.substr(9, 3));
  // Each header line runs from just after the previous CRLF to the next one. For the last line,
  // next is npos, so npos - lineEnd - 2 takes the rest of head. The value starts two characters
  // after the colon, skipping ": ".
  while (lineEnd != std::string::npos) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
    const std::size_t colon = line.find(':');
    reply.headers.push_back({line.substr(0, colon), line.substr(colon + 2)});
    lineEnd = next;
  }
  std::size_t length = 0;
  // The body length stays zero when Content-Length is absent, for a HEAD request and for a 304,
  // whatever the header says.
  if (auto cl = reply.header("Content-Length"); cl && !headRequest && reply.status != 304) {
    length = std::stoul(*cl);
  }
  while (buffer_.size() < length) {
    if (!fill(timeoutMs)) return std::nullopt;
  }
  reply.body = buffer_.substr(0, length);
  buffer_.erase(0, length);
  return reply;
}

bool RawConnection::closedWithin(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // A poll timeout means the peer stayed open, so the result is false. recv returning 0 (orderly
    // close) or an error counts as closed. A byte that arrives instead is kept in buffer_ and the
    // wait goes on.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char c;
    const ssize_t n = ::recv(fd_, &c, 1, 0);
    if (n <= 0) return true;
    buffer_ += c;
  }
  return false;
}

std::optional<HttpReply> exchange(int port, const std::string& request, bool headRequest) {
  RawConnection c(port);
  if (!c.connected() || !c.send(request)) return std::nullopt;
  return c.read(headRequest);
}

std::string rawRequest(const std::string& method, const std::string& target,
                       const std::string& host, const std::string& extraHeaders) {
  std::string r = method + " " + target + " HTTP/1.1\r\n";
  if (!host.empty()) r += "Host: " + host + "\r\n";
  return r + extraHeaders + "Connection: close\r\n\r\n";
}

// Binding to port 0 lets the kernel choose a port, and getsockname reads that number back before
// the socket is closed.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace korvadelo::testing
