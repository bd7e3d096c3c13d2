#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "net.h"
#include "win32_text.h"

namespace korvadelo::net {
namespace {

SOCKET raw(Socket s) { return static_cast<SOCKET>(s); }

// Sockets are inheritable by default on Windows: a browser started later must not keep the
// listener or a connection open.
void keepPrivate(SOCKET s) {
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

Result<Socket> listenLoopback(int port) {
  const std::string prefix = "listen tcp 127.0.0.1:" + std::to_string(port) + ": ";
  SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return Error{prefix + "socket: " + win32::errorText(WSAGetLastError())};
  keepPrivate(s);
  // Without exclusive use another program could bind the same port beside us, and a second
  // instance would not notice the first.
  BOOL exclusive = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == SOCKET_ERROR) {
    const std::string text = win32::errorText(WSAGetLastError());
    closesocket(s);
    return Error{prefix + "bind: " + text};
  }
  if (listen(s, SOMAXCONN) == SOCKET_ERROR) {
    const std::string text = win32::errorText(WSAGetLastError());
    closesocket(s);
    return Error{prefix + "listen: " + text};
  }
  return static_cast<Socket>(s);
}

AcceptStatus acceptConnection(Socket listener, Socket& accepted, std::string& error) {
  SOCKET s = accept(raw(listener), nullptr, nullptr);
  if (s != INVALID_SOCKET) {
    keepPrivate(s);
    // Answers are written whole; waiting to merge small segments only adds latency.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    // Sends must not block past the write time limit (see sendAll); reads are only made once
    // WSAPoll has reported data or the end.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    accepted = static_cast<Socket>(s);
    return AcceptStatus::kAccepted;
  }
  const int code = WSAGetLastError();
  error = "accept: " + win32::errorText(static_cast<DWORD>(code));
  switch (code) {
    case WSAECONNRESET:
    case WSAEINTR:
    case WSAEMFILE:
    case WSAENOBUFS:
    case WSAEWOULDBLOCK:
      return AcceptStatus::kRetry;
    default:
      return AcceptStatus::kFailed;
  }
}

Wait waitReadable(Socket s, int timeoutMs) {
  WSAPOLLFD p{};
  p.fd = raw(s);
  p.events = POLLRDNORM;
  const int n = WSAPoll(&p, 1, timeoutMs);
  if (n > 0) return Wait::kReady;
  if (n == 0) return Wait::kTimeout;
  return Wait::kError;
}

long receive(Socket s, char* buffer, std::size_t capacity) {
  const int n = recv(raw(s), buffer, static_cast<int>(capacity > 1 << 30 ? 1 << 30 : capacity), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

bool sendAll(Socket s, const std::string_view* pieces, std::size_t count, int timeoutMs) {
  constexpr std::size_t kMaxBuffers = 16;
  constexpr std::size_t kMaxPiece = 1 << 30;
  std::size_t index = 0;   // first piece with bytes left
  std::size_t offset = 0;  // bytes of it already sent
  while (true) {
    while (index < count && offset == pieces[index].size()) ++index, offset = 0;
    if (index == count) return true;
    WSABUF buffers[kMaxBuffers];
    DWORD n = 0;
    for (std::size_t i = index; i < count && n < kMaxBuffers; ++i) {
      const std::size_t skip = i == index ? offset : 0;
      if (pieces[i].size() == skip) continue;
      buffers[n].buf = const_cast<char*>(pieces[i].data() + skip);
      buffers[n].len = static_cast<ULONG>(std::min(pieces[i].size() - skip, kMaxPiece));
      ++n;
      if (pieces[i].size() - skip > kMaxPiece) break;  // the rest of it goes in a later call
    }
    // Accepted sockets are non-blocking: waiting happens in WSAPoll, where the limit applies.
    DWORD sent = 0;
    if (WSASend(raw(s), buffers, n, &sent, 0, nullptr, nullptr) == SOCKET_ERROR) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
      WSAPOLLFD p{};
      p.fd = raw(s);
      p.events = POLLWRNORM;
      if (WSAPoll(&p, 1, timeoutMs) <= 0) return false;
      continue;
    }
    std::size_t left = sent;
    while (left > 0) {
      const std::size_t take = std::min(left, pieces[index].size() - offset);
      offset += take;
      left -= take;
      if (offset == pieces[index].size()) ++index, offset = 0;
    }
  }
}

// Only closing wakes a thread blocked in accept, poll or recv on Winsock.
void interruptSocket(Socket s) { closesocket(raw(s)); }
void shutdownSend(Socket s) { shutdown(raw(s), SD_SEND); }
void closeSocket(Socket s) { closesocket(raw(s)); }

}  // namespace korvadelo::net
