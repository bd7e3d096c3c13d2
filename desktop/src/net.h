#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

// The few socket calls the server needs, over POSIX sockets or Winsock (net_posix.cc,
// net_win32.cc).
namespace korvadelo::net {

using Socket = std::intptr_t;
inline constexpr Socket kInvalidSocket = -1;

// Opens a TCP listener on 127.0.0.1:port (IPv4 only). On failure the error reads
// "listen tcp 127.0.0.1:PORT: bind: <system text>". A second listener on the same port must fail
// while the first is open, and the port must be usable again at once after it is closed.
Result<Socket> listenLoopback(int port);

enum class AcceptStatus { kAccepted, kRetry, kFailed };
// kRetry covers failures that pass (an aborted handshake, a momentary lack of descriptors).
AcceptStatus acceptConnection(Socket listener, Socket& accepted, std::string& error);

enum class Wait { kReady, kTimeout, kError };
// Waits until the socket has data or end of stream; timeoutMs < 0 waits without limit.
Wait waitReadable(Socket s, int timeoutMs);

// Bytes received, 0 at end of stream, negative on error.
long receive(Socket s, char* buffer, std::size_t capacity);
// Sends every byte of the pieces, in order, without copying them. Fails when the peer is gone or
// when it takes none of the bytes for timeoutMs: a client that stops reading cannot hold the
// sender longer than that (timeoutMs < 0 waits without limit, 0 sends only what fits at once).
bool sendAll(Socket s, const std::string_view* pieces, std::size_t count, int timeoutMs);
inline bool sendAll(Socket s, std::string_view data, int timeoutMs) {
  return sendAll(s, &data, 1, timeoutMs);
}

// Makes any thread blocked on the socket (in accept, wait, receive or send) return at once. With
// Winsock only closing does that, so there it also closes the socket: closeSocket must then not be
// called for it again (kInterruptCloses).
void interruptSocket(Socket s);
#ifdef _WIN32
inline constexpr bool kInterruptCloses = true;
#else
inline constexpr bool kInterruptCloses = false;
#endif
// Ends sending only, so the peer reads every byte before the end of stream.
void shutdownSend(Socket s);
void closeSocket(Socket s);

}  // namespace korvadelo::net
