/*
 * Exercises HttpServer end to end over loopback sockets. Each test starts a RunningServer whose
 * serve() loop runs on its own thread, talks to it through RawConnection byte streams, and checks
 * the answers, connection lifetimes and Stats counters. Handlers are plain functions from Request
 * to Response; echo puts the method and target in the body, so answers to pipelined requests can
 * be matched to them. Timing checks use wide bounds, and eventually() polling is used wherever the
 * server's threads must catch up with the test thread.
 */
#include "http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/http_client.h"

namespace korvadelo {
namespace {

using testing::RawConnection;
using Clock = std::chrono::steady_clock;

// A server on a free port serving on its own thread, as the launcher runs it in normal mode.
class RunningServer {
 public:
  // port_ is assigned inside the call, so the field and the listening socket agree. The thread
  // writes serve()'s result into end_, which stop() reads only after the join, so no lock is
  // needed.
  explicit RunningServer(Handler handler, ServerSettings settings = {}) {
    auto listener = net::listenLoopback(port_ = testing::freePort());
    EXPECT_TRUE(listener.ok());
    server_ = std::make_unique<HttpServer>(listener.value(), std::move(handler), settings);
    thread_ = std::thread([this] { end_ = server_->serve(); });
  }
  ~RunningServer() { stop(); }
  // close() makes serve() return; the join then waits for the thread. stop() may run twice, once
  // from a test and again from the destructor; the second call skips the join because the thread
  // is no longer joinable.
  HttpServer::ServeEnd stop() {
    server_->close();
    if (thread_.joinable()) thread_.join();
    return end_;
  }
  int port() const { return port_; }
  HttpServer::Stats stats() { return server_->stats(); }

 private:
  int port_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
  HttpServer::ServeEnd end_;
};

// Waits until the condition holds, checking it often; false if it still does not after a long
// while (the limit only ends a broken run, it measures nothing).
template <typename Condition>
bool eventually(Condition condition) {
  // The condition is polled every 2 ms, and the 30 s deadline is checked only after a failed
  // check, so a condition that already holds returns at once.
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Answers every request with its method and target, which lets a test tell which pipelined request
// an answer belongs to.
Response echo(const Request& r) {
  Response res;
  res.set("Content-Type", "text/plain");
  res.body = r.method + " " + r.target;
  return res;
}

// Both requests go in one send. The HEAD answer is read with read(true), which takes no body, so
// the GET answer parsing cleanly right after it shows HEAD wrote no body bytes.
TEST(HttpServer, AnswersHeadWithTheSameHeadersAndNoBody) {
  RunningServer server(echo);
  RawConnection c(server.port());
  ASSERT_TRUE(c.send("HEAD /x HTTP/1.1\r\nHost: h\r\n\r\nGET /y HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto head = c.read(true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Content-Length"), "7");  // "HEAD /x" would have been sent by GET
  EXPECT_TRUE(head->hasHeader("Date"));
  auto get = c.read();  // the next answer starts right where HEAD's headers ended
  ASSERT_TRUE(get);
  EXPECT_EQ(get->body, "GET /y");
}

TEST(HttpServer, KeepsConnectionsAliveAndHonoursClose) {
  RunningServer server(echo);
  RawConnection c(server.port());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(c.send("GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    auto r = c.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "GET /" + std::to_string(i));
    EXPECT_FALSE(r->hasHeader("Connection"));
  }
  ASSERT_TRUE(c.send("GET /fin HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
  auto last = c.read();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->header("Connection"), "close");
  EXPECT_TRUE(c.closedWithin(2000));

  RawConnection old(server.port());
  ASSERT_TRUE(old.send("GET /viejo HTTP/1.0\r\n\r\n"));
  ASSERT_TRUE(old.read());
  EXPECT_TRUE(old.closedWithin(2000));
}

// echo never reads the POST body, so the server must skip its 11 bytes by Content-Length.
// Otherwise "hola, mundo" would be taken as the start of the next request line.
TEST(HttpServer, DrainsAnUnreadBodySoTheConnectionStaysUsable) {
  RunningServer server(echo);
  RawConnection c(server.port());
  ASSERT_TRUE(
      c.send("POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 11\r\n\r\nhola, mundo"
             "GET /b HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto first = c.read();
  auto second = c.read();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, "POST /a");
  EXPECT_EQ(second->body, "GET /b");
}

// Each bad head gets its status, Connection: close and a closed socket, since after a framing
// error the start of the next request is unknown. The cases are conflicting Content-Lengths,
// Content-Length together with chunked, a coding other than chunked (501) and a negative length.
TEST(HttpServer, RefusesMalformedRequestsAndCloses) {
  RunningServer server(echo);
  const std::pair<const char*, int> cases[] = {
      {"GARBAGE\r\n\r\n", 400},
      {"GET / HTTP/3.0\r\n\r\n", 505},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
  };
  for (const auto& [request, status] : cases) {
    SCOPED_TRACE(request);
    RawConnection c(server.port());
    ASSERT_TRUE(c.send(request));
    auto r = c.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, status);
    EXPECT_EQ(r->header("Connection"), "close");
    EXPECT_TRUE(c.closedWithin(2000));
  }
}

// An 8000-byte header value against a 4096-byte limit is answered 431 instead of the server
// waiting for the head to end.
TEST(HttpServer, LimitsTheHeaderSize) {
  ServerSettings settings;
  settings.maxHeaderBytes = 4096;
  RunningServer server(echo, settings);
  RawConnection c(server.port());
  ASSERT_TRUE(c.send("GET / HTTP/1.1\r\nX-Relleno: " + std::string(8000, 'a') + "\r\n\r\n"));
  auto r = c.read();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 431);
}

// There are two clocks: headerTimeoutMs (300 ms) bounds an unfinished head, and idleTimeoutMs (900
// ms) bounds the quiet time between requests on a kept-alive connection. The 500 ms pause is
// longer than the header time but shorter than the idle time, and the final close must come only
// after more than 600 ms.
TEST(HttpServer, GivesHeadersLimitedTimeAndIdleConnectionsTheirOwn) {
  ServerSettings settings;
  settings.headerTimeoutMs = 300;
  settings.idleTimeoutMs = 900;
  RunningServer server(echo, settings);

  // A request whose headers never end is dropped once the header time is over...
  RawConnection slow(server.port());
  ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\nHost: h\r\n"));
  auto start = Clock::now();
  EXPECT_TRUE(slow.closedWithin(3000));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(800));

  // ...while a kept-alive connection may stay quiet for the longer idle time.
  RawConnection idle(server.port());
  ASSERT_TRUE(idle.send("GET /1 HTTP/1.1\r\nHost: h\r\n\r\n"));
  ASSERT_TRUE(idle.read());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(idle.send("GET /2 HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto second = idle.read();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "GET /2");
  start = Clock::now();
  EXPECT_TRUE(idle.closedWithin(3000));
  EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(600));
}

// The handler writes 64 KiB chunks until the sink refuses. The test waits until streaming has
// started, so stop() faces one connection blocked writing and one still reading headers. It must
// return within a second with closed set, after which the port accepts nothing.
TEST(HttpServer, CloseEndsServingAndDropsConnectionsInFlight) {
  std::atomic<bool> streaming{false};
  RunningServer server([&](const Request&) {
    Response r;
    r.streamLength = 1u << 30;  // far more than the client will read
    r.stream = [&](const BodySink& sink) {
      streaming = true;
      std::string chunk(64 * 1024, 'z');
      while (sink(chunk.data(), chunk.size())) {
      }
      return false;
    };
    return r;
  });
  RawConnection busy(server.port());
  RawConnection quiet(server.port());
  ASSERT_TRUE(busy.send("GET / HTTP/1.1\r\nHost: h\r\n\r\n"));
  ASSERT_TRUE(quiet.send("GET / HTTP/1.1\r\nHost: h\r\n"));  // headers still arriving
  while (!streaming) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const auto start = Clock::now();
  const auto end = server.stop();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(end.closed);
  EXPECT_TRUE(quiet.closedWithin(1000));
  RawConnection late(server.port());
  EXPECT_FALSE(late.connected());
}

// With maxConnections at 2 and both connections kept alive, a third is answered 503 with
// Retry-After and closed instead of waiting. After first is destroyed, the count must drop to 1
// before the fourth client connects, so its place is known to be free.
TEST(HttpServer, RefusesConnectionsBeyondTheCapUntilOneCloses) {
  ServerSettings settings;
  settings.maxConnections = 2;
  RunningServer server(echo, settings);
  auto first = std::make_unique<RawConnection>(server.port());
  RawConnection second(server.port());
  for (RawConnection* c : {first.get(), &second}) {
    ASSERT_TRUE(c->send("GET /uno HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(c->read());  // answered, and kept alive
  }
  EXPECT_EQ(server.stats().connections, 2);

  RawConnection third(server.port());
  ASSERT_TRUE(third.send("GET /tres HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto refused = third.read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, "servidor ocupado\n");
  EXPECT_EQ(refused->header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(refused->header("Connection"), "close");
  EXPECT_EQ(refused->header("Retry-After"), "1");
  EXPECT_TRUE(third.closedWithin(5000));

  // The kept connections go on, and a freed place is taken by the next client.
  ASSERT_TRUE(second.send("GET /dos HTTP/1.1\r\nHost: h\r\n\r\n"));
  EXPECT_EQ(second.read()->body, "GET /dos");
  first.reset();
  ASSERT_TRUE(eventually([&] { return server.stats().connections == 1; }));
  RawConnection fourth(server.port());
  ASSERT_TRUE(fourth.send("GET /cuatro HTTP/1.1\r\nHost: h\r\n\r\n"));
  auto served = fourth.read();
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "GET /cuatro");
}

// A connection may hold headReserveBytes of unfinished head on its own; bytes beyond that are
// charged to the shared pool. The holder's head is 17 + 9 + 11 + 3000 = 3037 bytes, so 2013 come
// from the pool, leaving 2083. Greedy's 4037-byte head needs 3013 from the pool, so it is refused
// with 503, and its charge is released so the pool returns to 2013.
TEST(HttpServer, BoundsTheMemoryOfUnfinishedHeadsAcrossConnections) {
  ServerSettings settings;
  settings.headReserveBytes = 1024;
  settings.sharedHeadBytes = 4096;
  settings.maxHeaderBytes = 16 * 1024;
  RunningServer server(echo, settings);

  // Each head alone is well within the per-request limit; together they are not.
  const std::string started = "GET /a HTTP/1.1\r\nHost: h\r\nX-Relleno: " + std::string(3000, 'a');
  RawConnection holder(server.port());
  ASSERT_TRUE(holder.send(started));
  const std::size_t held = started.size() - settings.headReserveBytes;
  ASSERT_TRUE(eventually([&] { return server.stats().sharedHeadBytes == held; }));

  RawConnection greedy(server.port());
  ASSERT_TRUE(greedy.send("GET /b HTTP/1.1\r\nHost: h\r\nX-Relleno: " + std::string(4000, 'b')));
  auto refused = greedy.read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, "servidor ocupado\n");
  EXPECT_TRUE(greedy.closedWithin(5000));
  EXPECT_TRUE(eventually([&] { return server.stats().sharedHeadBytes == held; }));

  // Heads within their connection's own reserve never wait on the pool.
  auto small = testing::exchange(server.port(), "GET /c HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->body, "GET /c");
  ASSERT_TRUE(holder.send("\r\n\r\n"));
  auto finished = holder.read();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->body, "GET /a");
  EXPECT_TRUE(eventually([&] { return server.stats().sharedHeadBytes == 0; }));
}

TEST(HttpServer, DropsAClientThatStopsReadingWhileOthersAreServed) {
  // big is static, so it outlives every Response that borrows it.
  static const std::string big(64u << 20, 'z');  // far beyond what socket buffers hold
  ServerSettings settings;
  // A 64 MiB answer to a client that never reads blocks the write. After 300 ms the server drops
  // that connection, while the other client, served meanwhile, gets its full answer.
  settings.writeTimeoutMs = 300;
  RunningServer server(
      [](const Request& r) {
        if (r.target != "/grande") return echo(r);
        Response res;
        res.borrowed = {big};
        return res;
      },
      settings);
  RawConnection stalled(server.port());
  ASSERT_TRUE(stalled.send("GET /grande HTTP/1.1\r\nHost: h\r\n\r\n"));
  {
    RawConnection other(server.port());
    ASSERT_TRUE(other.send("GET /otra HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
    auto r = other.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "GET /otra");
  }
  // The stalled client's connection ends without its having read a byte...
  ASSERT_TRUE(eventually([&] { return server.stats().connections == 0; }));
  // ...and what it finds in its buffers is an answer cut short.
  EXPECT_FALSE(stalled.read());
}

// Calling close() before serve() makes serve() return at once with closed set, instead of blocking
// on the listener.
TEST(HttpServer, ServingAClosedServerReportsItClosed) {
  auto listener = net::listenLoopback(testing::freePort());
  ASSERT_TRUE(listener.ok());
  HttpServer server(listener.value(), echo);
  server.close();
  EXPECT_TRUE(server.serve().closed);
}

// A second bind on a port in use fails with the quoted message. Once closeSocket releases the
// socket, the same port binds again immediately.
TEST(ListenLoopback, RefusesAPortInUseAndFreesItOnClose) {
  const int port = testing::freePort();
  auto first = net::listenLoopback(port);
  ASSERT_TRUE(first.ok());
  auto second = net::listenLoopback(port);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message,
            "listen tcp 127.0.0.1:" + std::to_string(port) + ": bind: Address already in use");
  net::closeSocket(first.value());
  auto again = net::listenLoopback(port);
  ASSERT_TRUE(again.ok());
  net::closeSocket(again.value());
}

}  // namespace
}  // namespace korvadelo
