#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "net.h"

namespace korvadelo::net {

Result<Socket> listenLoopback(int port) {
  const std::string prefix = "listen tcp 127.0.0.1:" + std::to_string(port) + ": ";
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Error{prefix + "socket: " + std::strerror(errno)};
  // Lets a new start bind while connections of the previous one linger in TIME_WAIT; on Linux it
  // never lets two listeners share the port.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const std::string text = std::strerror(errno);
    ::close(fd);
    return Error{prefix + "bind: " + text};
  }
  if (::listen(fd, SOMAXCONN) != 0) {
    const std::string text = std::strerror(errno);
    ::close(fd);
    return Error{prefix + "listen: " + text};
  }
  return static_cast<Socket>(fd);
}

AcceptStatus acceptConnection(Socket listener, Socket& accepted, std::string& error) {
  const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    // Answers are written whole; waiting to merge small segments only adds latency.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    accepted = fd;
    return AcceptStatus::kAccepted;
  }
  const int code = errno;
  error = std::string("accept: ") + std::strerror(code);
  switch (code) {
    case EINTR:
    case ECONNABORTED:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPROTO:
    case EPERM:
      return AcceptStatus::kRetry;
    default:
      return AcceptStatus::kFailed;
  }
}

Wait waitReadable(Socket s, int timeoutMs) {
  pollfd p{static_cast<int>(s), POLLIN, 0};
  while (true) {
    const int n = ::poll(&p, 1, timeoutMs);
    if (n > 0) return Wait::kReady;
    if (n == 0) return Wait::kTimeout;
    if (errno != EINTR) return Wait::kError;
  }
}

long receive(Socket s, char* buffer, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::recv(static_cast<int>(s), buffer, capacity, 0);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool sendAll(Socket s, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(static_cast<int>(s), data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// shutdown wakes a blocked accept, poll or recv; the descriptor stays valid until closeSocket.
void interruptSocket(Socket s) { ::shutdown(static_cast<int>(s), SHUT_RDWR); }
void shutdownSend(Socket s) { ::shutdown(static_cast<int>(s), SHUT_WR); }
void closeSocket(Socket s) { ::close(static_cast<int>(s)); }

}  // namespace korvadelo::net
