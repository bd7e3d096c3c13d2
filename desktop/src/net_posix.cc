/*
 * Implements the socket calls over POSIX: a loopback listener, accept that sorts failures into
 * passing and lasting ones, poll-based waits, a receive that retries interrupted calls, and a
 * gather send that never blocks inside the kernel. Descriptors are created close-on-exec so
 * started processes do not inherit them. sendAll keeps a cursor of piece index and offset across
 * partial sendmsg calls and waits in poll between them, so its time limit counts only stalls
 * without progress.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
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
  // SOMAXCONN lets the kernel queue as many pending connections as the system permits.
  if (::listen(fd, SOMAXCONN) != 0) {
    const std::string text = std::strerror(errno);
    ::close(fd);
    return Error{prefix + "listen: " + text};
  }
  return static_cast<Socket>(fd);
}

AcceptStatus acceptConnection(Socket listener, Socket& accepted, std::string& error) {
  // accept4 sets close-on-exec in the same call, so no process started in between can inherit the
  // connection.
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
  // Errors that may clear on a later try (an interrupted call, an aborted handshake, a lack of
  // descriptors or memory, a protocol error, a permission refusal) become kRetry; any other
  // becomes kFailed.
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
    // A signal that interrupts poll restarts it with the full timeout, so the wait can last longer
    // than timeoutMs.
    const int n = ::poll(&p, 1, timeoutMs);
    if (n > 0) return Wait::kReady;
    if (n == 0) return Wait::kTimeout;
    if (errno != EINTR) return Wait::kError;
  }
}

long receive(Socket s, char* buffer, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::recv(static_cast<int>(s), buffer, capacity, 0);
    // Only EINTR is retried; 0 at end of stream and -1 on any other error go back to the caller
    // unchanged.
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool sendAll(Socket s, const std::string_view* pieces, std::size_t count, int timeoutMs) {
  constexpr std::size_t kMaxIov = 16;
  std::size_t index = 0;   // first piece with bytes left
  std::size_t offset = 0;  // bytes of it already sent
  while (true) {
    while (index < count && offset == pieces[index].size()) ++index, offset = 0;
    // Finished and empty pieces are skipped first, so index == count means every byte went out;
    // with zero pieces this returns true at once.
    if (index == count) return true;
    iovec iov[kMaxIov];
    std::size_t n = 0;
    // At most 16 buffers go in one call; later pieces wait for a later round. With 20 pieces, the
    // first call covers pieces 0 to 15, minus any empty ones.
    for (std::size_t i = index; i < count && n < kMaxIov; ++i) {
      const std::size_t skip = i == index ? offset : 0;
      if (pieces[i].size() == skip) continue;
      iov[n].iov_base = const_cast<char*>(pieces[i].data() + skip);
      iov[n].iov_len = pieces[i].size() - skip;
      ++n;
    }
    msghdr message{};
    message.msg_iov = iov;
    message.msg_iovlen = n;
    // Never blocks inside the call: waiting happens in poll, where the time limit applies.
    ssize_t sent = ::sendmsg(static_cast<int>(s), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      // poll waits for room for up to timeoutMs; a timeout or an error returns false, and each
      // wait that succeeds starts the limit afresh.
      pollfd p{static_cast<int>(s), POLLOUT, 0};
      int ready;
      while ((ready = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
      }
      if (ready <= 0) return false;
      continue;
    }
    // Moves the cursor over the bytes sent. With pieces of 10 and 5 bytes, offset 4 and 8 bytes
    // sent, 6 bytes finish piece 0 and move index to 1, then 2 bytes set offset to 2.
    while (sent > 0) {
      const std::size_t take =
          std::min(static_cast<std::size_t>(sent), pieces[index].size() - offset);
      offset += take;
      sent -= static_cast<ssize_t>(take);
      if (offset == pieces[index].size()) ++index, offset = 0;
    }
  }
}

// shutdown wakes a blocked accept, poll or recv; the descriptor stays valid until closeSocket.
void interruptSocket(Socket s) { ::shutdown(static_cast<int>(s), SHUT_RDWR); }
// SHUT_WR leaves the receive side open, so the socket can still read what the peer sends.
void shutdownSend(Socket s) { ::shutdown(static_cast<int>(s), SHUT_WR); }
void closeSocket(Socket s) { ::close(static_cast<int>(s)); }

}  // namespace korvadelo::net
