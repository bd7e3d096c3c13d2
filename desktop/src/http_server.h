#pragma once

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

struct ServerSettings {
  int headerTimeoutMs = 5000;  // from the first byte of a request to the end of its headers
  int idleTimeoutMs = 60000;   // a kept-alive connection waiting for its next request
  std::size_t maxHeaderBytes = 1 << 20;
};

// HTTP/1.1 server over an open listener: one thread per connection, keep-alive, pipelining, HEAD
// without body. No read, write or whole-request time limit beyond the two settings.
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

 private:
  void handleConnection(net::Socket s);
  bool registerConnection(net::Socket s);
  void unregisterConnection(net::Socket s);
  void releaseListenerLocked();

  net::Socket listener_;
  Handler handler_;
  ServerSettings settings_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::set<net::Socket> connections_;
  int active_ = 0;
  bool serving_ = false;
  bool closed_ = false;
  bool listenerReleased_ = false;
};

}  // namespace korvadelo
