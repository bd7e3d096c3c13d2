#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "http_message.h"
#include "net.h"

namespace korvadelo {

using Handler = std::function<Response(const Request&)>;

// Parses a request line and its header lines (without the blank line that ends them). Returns 0
// when the request is well formed, else the status to answer before closing the connection.
int parseRequestHead(std::string_view head, Request& request);

// Where the head of the next request ends in `buffer` (just past its blank line), looking from
// `from` on (bytes before it were already looked at); npos while it is incomplete.
std::size_t findHeadEnd(std::string_view buffer, std::size_t from = 0);

// How the body of a request is framed, decided before the handler runs.
struct Framing {
  int status = 0;  // non-zero: the request is refused and the connection closed
  std::uint64_t contentLength = 0;
  bool chunked = false;
};
Framing requestFraming(const Request& request);

// The answer to a client that finds the server full, and its body.
inline constexpr const char* kBusyMessage = "servidor ocupado";

struct ServerSettings {
  int headerTimeoutMs = 5000;  // from the first byte of a request to the end of its headers
  int idleTimeoutMs = 60000;   // a kept-alive connection waiting for its next request
  // A client that takes none of an answer's bytes for this long is dropped.
  int writeTimeoutMs = 15000;
  // Connections served at once; one more is answered 503 and closed.
  int maxConnections = 256;
  std::size_t maxHeaderBytes = 64 * 1024;  // one request's line and headers
  // Memory of buffered request bytes: each connection may always hold headReserveBytes; beyond
  // that it draws on one pool of sharedHeadBytes for all connections, and a request that finds
  // the pool empty is answered 503. So unfinished heads never hold more than
  // maxConnections × headReserveBytes + sharedHeadBytes in all.
  std::size_t headReserveBytes = 16 * 1024;
  std::size_t sharedHeadBytes = 4 << 20;
};

// Bytes shared by every connection of a server, taken and given back without locks.
class SharedBudget {
 public:
  explicit SharedBudget(std::size_t capacity) : capacity_(capacity) {}
  bool take(std::size_t bytes);
  void give(std::size_t bytes) { used_.fetch_sub(bytes); }
  std::size_t used() const { return used_.load(); }

 private:
  const std::size_t capacity_;
  std::atomic<std::size_t> used_{0};
};

// HTTP/1.1 server over an open listener: one thread per connection up to a fixed number of
// connections, keep-alive, pipelining, HEAD without body. Time limits: the request head, the
// idle keep-alive connection and a client that stops reading; none on the whole request.
class HttpServer {
 public:
  HttpServer(net::Socket listener, Handler handler, ServerSettings settings = {});
  ~HttpServer();  // closes, then waits for the connection threads to unwind
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  struct ServeEnd {
    bool closed = false;  // ended by close(), which is not a failure
    std::string error;
  };
  // Accepts and serves until close() or a failure of the listener.
  ServeEnd serve();
  // Closes the listener and every open connection at once, without waiting for requests in
  // flight. Safe from any thread, any number of times.
  void close();

  struct Stats {
    int connections = 0;              // being served
    int refusing = 0;                 // being told the server is full
    std::size_t sharedHeadBytes = 0;  // drawn from the shared pool of request bytes
  };
  Stats stats();

 private:
  void handleConnection(net::Socket s);
  void refuseConnection(net::Socket s);
  enum class Admission { kServe, kRefuseAside, kRefuseNow, kClosed };
  Admission admit(net::Socket s);
  void release(net::Socket s, bool served);
  void releaseListenerLocked();

  net::Socket listener_;
  Handler handler_;
  ServerSettings settings_;
  SharedBudget headBudget_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::set<net::Socket> connections_;  // every open socket, served or being refused
  int served_ = 0;
  int refusing_ = 0;
  bool serving_ = false;
  bool closed_ = false;
  bool listenerReleased_ = false;
};

}  // namespace korvadelo
