#include <winsock2.h>
#include <ws2tcpip.h>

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

bool sendAll(Socket s, const char* data, std::size_t size) {
  while (size > 0) {
    const int chunk = static_cast<int>(size > 1 << 30 ? 1 << 30 : size);
    const int n = send(raw(s), data, chunk, 0);
    if (n == SOCKET_ERROR) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Only closing wakes a thread blocked in accept, poll or recv on Winsock.
void interruptSocket(Socket s) { closesocket(raw(s)); }
void shutdownSend(Socket s) { shutdown(raw(s), SD_SEND); }
void closeSocket(Socket s) { closesocket(raw(s)); }

}  // namespace korvadelo::net
