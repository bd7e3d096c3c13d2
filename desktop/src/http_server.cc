/*
 * Runs an HTTP/1.1 server over blocking sockets, with one detached thread per connection. serve
 * accepts in a loop and asks admit whether to serve a socket, refuse it with a 503 on its own
 * thread, or refuse it on the spot. Connection reads a request head within a deadline, checks its
 * framing, calls the handler and writes the answer. On keep-alive it drains the unread body and
 * waits for the next request. Received bytes beyond each connection's reserve come from one
 * SharedBudget for all connections, and the destructor waits until serve and every connection
 * thread have released their counts.
 */
#include "http_server.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <thread>
#include <vector>

namespace korvadelo {
namespace {

using Clock = std::chrono::steady_clock;

// A body left unread up to this size is drained so the connection can carry the next request;
// a larger one ends the connection instead.
constexpr std::uint64_t kMaxDrainBytes = 256 * 1024;
// Streamed body bytes are gathered until at least this many are pending, then sent in one call.
constexpr std::size_t kWriteBytes = 64 * 1024;

bool isTokenChar(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

// Bytes below 0x20 and 0x7F count as control. A tab passes only with allowTab, so header values
// may hold tabs and request targets may not.
bool hasControl(std::string_view s, bool allowTab) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && !(allowTab && c == '\t')) || u == 0x7F) return true;
  }
  return false;
}

std::string nowHttpDate() { return formatHttpDate(static_cast<std::int64_t>(std::time(nullptr))); }

// Clamped at 0 so an expired deadline never becomes a negative wait.
int msUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// Every Connection header counts, and "close" wins over "keep-alive". HTTP/1.1 stays open unless
// closed, while HTTP/1.0 needs "keep-alive": a 1.0 request with "keep-alive, close" gets false.
bool wantsKeepAlive(const Request& request) {
  bool close = false, keep = false;
  for (const auto& h : request.headers) {
    if (!equalsIgnoreCase(h.name, "Connection")) continue;
    close = close || headerHasToken(h.value, "close");
    keep = keep || headerHasToken(h.value, "keep-alive");
  }
  if (request.version == "HTTP/1.1") return !close;
  return keep && !close;
}

Response busyAnswer() {
  Response r = plainTextError(503, kBusyMessage);
  r.set("Retry-After", "1");
  return r;
}

// Ends sending first and reads what the client still had in flight, so the answer is not lost to
// a reset caused by unread data.
void closeGracefully(net::Socket s) {
  // Stops sending so the client sees the end of the answer while its unsent bytes are still read
  // off.
  net::shutdownSend(s);
  const auto until = Clock::now() + std::chrono::milliseconds(500);
  char chunk[4096];
  // Reads and throws away for at most 500 ms, stopping early once the peer closes or errors.
  while (msUntil(until) > 0 && net::waitReadable(s, msUntil(until)) == net::Wait::kReady) {
    if (net::receive(s, chunk, sizeof chunk) <= 0) break;
  }
}

// The bytes of an answer up to its body.
std::string responseHead(const Request& request, const Response& response, bool keepAlive,
                         bool bodyless) {
  // The status line always says HTTP/1.1, whatever version the request used.
  std::string out =
      "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
  for (const auto& h : response.headers) {
    // A header whose value holds a control byte or whose name is not a token is dropped, so
    // nothing a handler sets can add lines to the head.
    if (hasControl(h.value, true) || !isToken(h.name)) continue;  // never split a header
    out += h.name + ": " + h.value + "\r\n";
  }
  out += "Date: " + nowHttpDate() + "\r\n";
  // Only the status decides bodyless, so a HEAD answer still carries the length of the body a GET
  // would get.
  if (!bodyless) out += "Content-Length: " + std::to_string(response.bodyLength()) + "\r\n";
  if (!keepAlive) {
    out += "Connection: close\r\n";
  } else if (request.version == "HTTP/1.0") {
    // A 1.0 client closes by default, so keeping its connection open must be stated.
    out += "Connection: keep-alive\r\n";
  }
  out += "\r\n";
  return out;
}

// One client connection. buffer_ holds received bytes not yet consumed, which may include the
// start of a pipelined next request.
class Connection {
 public:
  Connection(net::Socket s, const Handler& handler, const ServerSettings& settings,
             SharedBudget& budget)
      : s_(s), handler_(handler), settings_(settings), budget_(budget) {}
  // Returns whatever share of the pool this connection still holds, on every path out of run.
  ~Connection() { budget_.give(charged_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void run() {
    // The first head must arrive within the header timeout counted from when the connection is
    // served.
    auto deadline = Clock::now() + std::chrono::milliseconds(settings_.headerTimeoutMs);
    bool first = true;
    while (true) {
      if (!first) {
        // Bytes already buffered mean a pipelined request, so the idle wait is skipped; otherwise
        // the connection ends after idleTimeoutMs of silence.
        if (buffer_.empty() &&
            net::waitReadable(s_, settings_.idleTimeoutMs) != net::Wait::kReady) {
          return;
        }
        deadline = Clock::now() + std::chrono::milliseconds(settings_.headerTimeoutMs);
      }
      first = false;
      std::string head;
      const int headStatus = readHead(deadline, head);
      if (headStatus < 0) return;
      Request request;
      // A status from readHead (431 or 503) skips parsing; Request then stays empty and answers as
      // HTTP/1.1-less, closing.
      int status = headStatus != 0 ? headStatus : parseRequestHead(head, request);
      Framing framing;
      if (status == 0) {
        framing = requestFraming(request);
        status = framing.status;
      }
      if (status != 0) {
        // Only the budget refusal gets Retry-After; other refusals carry their reason phrase as
        // the text.
        Response refusal =
            status == 503 ? busyAnswer() : plainTextError(status, reasonPhrase(status));
        // Written with keepAlive false, so the answer says Connection: close; the graceful close
        // runs only if the write succeeded.
        if (write(request, refusal, false)) closeGracefully(s_);
        return;
      }
      Response response;
      try {
        // The handler sees the head only; any body stays in buffer_ or the socket for discard to
        // skip.
        response = handler_(request);
      } catch (const std::exception&) {
        response = plainTextError(500, "error interno del servidor");
      }
      // The body is never read for the handler, so a chunked body or one above kMaxDrainBytes,
      // whose end cannot be found cheaply, closes the connection instead.
      const bool keepAlive =
          wantsKeepAlive(request) && !framing.chunked && framing.contentLength <= kMaxDrainBytes;
      if (!write(request, response, keepAlive)) return;
      if (!keepAlive) {
        closeGracefully(s_);
        return;
      }
      // Skips the unread body so the next request starts at the right byte; with Content-Length
      // 1000, exactly 1000 bytes are dropped.
      if (!discard(framing.contentLength)) return;
    }
  }

 private:
  enum class Fill { kData, kEnd, kOverBudget };

  // Appends what arrives within timeoutMs, then settles the connection's share of the request
  // byte pool.
  Fill fill(int timeoutMs) {
    // Timeout, error and a closed peer all count as the end.
    if (net::waitReadable(s_, timeoutMs) != net::Wait::kReady) return Fill::kEnd;
    char chunk[16 * 1024];
    const long n = net::receive(s_, chunk, sizeof chunk);
    if (n <= 0) return Fill::kEnd;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return settle() ? Fill::kData : Fill::kOverBudget;
  }

  // Draws from or gives back to the shared pool what the buffer holds beyond the reserve.
  bool settle() {
    // With a reserve of 8192 bytes and 10000 buffered, want is 1808: from a charge of 0 it takes
    // 1808, and once the buffer shrinks below 8192 the whole charge goes back.
    const std::size_t reserve = settings_.headReserveBytes;
    const std::size_t want = buffer_.size() > reserve ? buffer_.size() - reserve : 0;
    if (want < charged_) {
      budget_.give(charged_ - want);
    } else if (want > charged_ && !budget_.take(want - charged_)) {
      // A failed take leaves charged_ unchanged, so the pool and this connection's count stay
      // consistent.
      return false;
    }
    charged_ = want;
    return true;
  }

  // Takes the request line and header lines out of the buffer. Returns 0, a status to refuse the
  // request with, or -1 when the connection is to be dropped silently (timeout, peer gone).
  int readHead(Clock::time_point deadline, std::string& head) {
    // How far earlier searches got, so findHeadEnd does not rescan the whole buffer after each
    // read.
    std::size_t scanned = 0;
    while (true) {
      // Blank lines before a request line are tolerated, as older clients send them.
      std::size_t skip = 0;
      while (skip < buffer_.size() && (buffer_[skip] == '\r' || buffer_[skip] == '\n')) ++skip;
      if (skip > 0) {
        buffer_.erase(0, skip);
        // Erasing shifts every offset, so the earlier scan position no longer applies.
        scanned = 0;
      }
      const std::size_t end = findHeadEnd(buffer_, scanned);
      // A complete head longer than maxHeaderBytes is not taken, so the 431 check below refuses
      // it.
      if (end != std::string::npos && end <= settings_.maxHeaderBytes) {
        head = buffer_.substr(0, end);
        buffer_.erase(0, end);
        // The buffer only shrank, so this can only give back and its result needs no check.
        settle();
        return 0;
      }
      if (buffer_.size() > settings_.maxHeaderBytes) return 431;
      scanned = buffer_.size();
      const int left = msUntil(deadline);
      // A peer that sends slowly is dropped silently once the header deadline passes, even while
      // bytes keep arriving.
      if (left <= 0) return -1;
      switch (fill(left)) {
        case Fill::kData:
          break;
        case Fill::kEnd:
          return -1;
        case Fill::kOverBudget:
          // The partial head is thrown away and its share returned before the 503 goes out.
          buffer_.clear();
          settle();
          return 503;
      }
    }
  }

  bool write(const Request& request, const Response& response, bool keepAlive) {
    // 204, 304 and 1xx answers never carry a body or Content-Length.
    const bool bodyless = response.status == 204 || response.status == 304 ||
                          (response.status >= 100 && response.status < 200);
    std::string out = responseHead(request, response, keepAlive, bodyless);
    const bool sendBody = !bodyless && request.method != "HEAD";
    const int timeoutMs = settings_.writeTimeoutMs;
    if (sendBody && response.stream) {
      // The head travels with the first piece of the body, and pieces go out in large writes.
      std::uint64_t produced = 0;
      // The sink returns false to stop the stream early; a failed send also ends it.
      const bool done = response.stream([&](const char* data, std::size_t size) {
        produced += size;
        // More bytes than announced would run past Content-Length into what the client reads as
        // the next answer.
        if (produced > response.streamLength) return false;  // would break the framing
        out.append(data, size);
        if (out.size() < kWriteBytes) return true;
        const bool sent = net::sendAll(s_, out, timeoutMs);
        out.clear();
        return sent;
      });
      // A stream that failed or produced fewer bytes than announced returns false, and run then
      // drops the connection.
      if (!done || produced != response.streamLength) return false;
      return net::sendAll(s_, out, timeoutMs);
    }
    // The head and body go out in one gather call. body is used only when nothing is borrowed, so
    // it is never sent together with borrowed pieces.
    std::vector<std::string_view> pieces{out};
    if (sendBody && response.borrowed.empty()) pieces.push_back(response.body);
    if (sendBody) pieces.insert(pieces.end(), response.borrowed.begin(), response.borrowed.end());
    return net::sendAll(s_, pieces.data(), pieces.size(), timeoutMs);
  }

  bool discard(std::uint64_t count) {
    while (count > 0) {
      // Waits up to the idle timeout for more body bytes; a silent or closed peer or an exhausted
      // pool ends the connection.
      if (buffer_.empty() && fill(settings_.idleTimeoutMs) != Fill::kData) return false;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_.size()));
      buffer_.erase(0, n);
      settle();
      count -= n;
    }
    return true;
  }

  net::Socket s_;
  const Handler& handler_;
  const ServerSettings& settings_;
  SharedBudget& budget_;
  std::string buffer_;
  std::size_t charged_ = 0;  // bytes of buffer_ drawn from the shared pool
};

// Refused connections told so on threads of their own, beyond which they are refused on the spot.
constexpr int kMaxRefusing = 16;
constexpr int kRefusalWriteMs = 1000;

}  // namespace

// The check is written as used > capacity_ - bytes so it cannot overflow: with capacity 100, used
// 90 and bytes 20, 90 > 80 refuses. A failed compare_exchange_weak reloads used and the check runs
// again.
bool SharedBudget::take(std::size_t bytes) {
  std::size_t used = used_.load();
  do {
    if (bytes > capacity_ || used > capacity_ - bytes) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

std::size_t findHeadEnd(std::string_view buffer, std::size_t from) {
  // Backing up three bytes finds a terminator split between the old and the newly read data.
  from = from > 3 ? from - 3 : 0;
  const std::size_t lf = buffer.find("\n\n", from);
  const std::size_t crlf = buffer.find("\n\r\n", from);
  // Returns the offset just past the blank line, accepting "\n\n" or "\n\r\n". In "GET /
  // HTTP/1.1\r\n\r\n", "\n\r\n" starts at 15, giving 18. npos is the largest value, so min picks
  // whichever form was found and gives npos when neither was.
  return std::min(lf == std::string_view::npos ? lf : lf + 2,
                  crlf == std::string_view::npos ? crlf : crlf + 3);
}

Framing requestFraming(const Request& request) {
  Framing f;
  std::optional<std::string> length;
  for (const auto& h : request.headers) {
    if (!equalsIgnoreCase(h.name, "Content-Length")) continue;
    // Differing lengths would let two parsers disagree on where the next request starts.
    if (length && *length != h.value) return {400};
    length = h.value;
  }
  if (auto te = request.header("Transfer-Encoding")) {
    // A body framed both ways, or chunked in HTTP/1.0, is refused.
    if (length || request.version != "HTTP/1.1") return {400};
    // Any coding other than exactly "chunked", including a list such as "gzip, chunked", gets 501.
    if (!equalsIgnoreCase(trimSpaces(*te), "chunked")) return {501};
    f.chunked = true;
    return f;
  }
  if (length) {
    // At most 18 digits, so the value is below 10^18 and std::stoull can neither overflow nor
    // throw.
    if (length->empty() || length->size() > 18) return {400};
    for (char c : *length) {
      if (c < '0' || c > '9') return {400};
    }
    f.contentLength = std::stoull(*length);
  }
  return f;
}

int parseRequestHead(std::string_view head, Request& request) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    std::size_t nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Empty lines are dropped, so a blank line inside the head is ignored rather than ending it.
    if (!line.empty()) lines.push_back(line);
    if (nl == std::string_view::npos) break;
    head.remove_prefix(nl + 1);
  }
  if (lines.empty()) return 400;
  const std::string_view line = lines[0];
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // The request line must hold exactly two spaces, so no part is empty or padded.
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
    return 400;
  }
  const std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (!isToken(method) || target.empty() || hasControl(target, false)) return 400;
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.') return 400;
  // A well-formed HTTP/x.y other than 1.0 and 1.1 gets 505 rather than 400.
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return 505;
  request.method = method;
  request.version = version;

  int hostCount = 0;
  std::string hostValue;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view h = lines[i];
    if (h.front() == ' ' || h.front() == '\t') return 400;  // folded lines are obsolete
    const std::size_t colon = h.find(':');
    if (colon == std::string_view::npos || !isToken(h.substr(0, colon))) return 400;
    const std::string_view value = trimSpaces(h.substr(colon + 1));
    if (hasControl(value, true)) return 400;
    request.headers.push_back({std::string(h.substr(0, colon)), std::string(value)});
    if (equalsIgnoreCase(h.substr(0, colon), "Host")) {
      ++hostCount;
      hostValue = value;
    }
  }
  // Zero or several Host headers leave host absent; the headers themselves are still kept.
  if (hostCount == 1) request.host = hostValue;

  // An absolute-form target names the authority itself, which then stands for the Host.
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size() ||
        !equalsIgnoreCase(target.substr(0, scheme.size()), scheme)) {
      continue;
    }
    target.remove_prefix(scheme.size());
    const std::size_t slash = target.find_first_of("/?");
    request.host = std::string(target.substr(0, slash));
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    break;
  }
  request.target = target;
  return 0;
}

HttpServer::HttpServer(net::Socket listener, Handler handler, ServerSettings settings)
    : listener_(listener),
      handler_(std::move(handler)),
      settings_(settings),
      headBudget_(settings.sharedHeadBytes) {}

// close runs first so that blocked accept and receive calls wake up; the wait then lasts until
// every counted thread and serve have finished.
HttpServer::~HttpServer() {
  close();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return served_ == 0 && refusing_ == 0 && !serving_; });
  releaseListenerLocked();
}

void HttpServer::releaseListenerLocked() {
  if (listenerReleased_) return;
  listenerReleased_ = true;
  // The socket is not closed a second time when close() already interrupted it and
  // net::kInterruptCloses is set.
  if (!(closed_ && net::kInterruptCloses)) net::closeSocket(listener_);
}

void HttpServer::close() {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  closed_ = true;
  // Each tracked connection is interrupted too, so its thread leaves its blocking call and
  // releases its count.
  if (!listenerReleased_) net::interruptSocket(listener_);
  for (net::Socket s : connections_) net::interruptSocket(s);
}

HttpServer::Stats HttpServer::stats() {
  std::lock_guard lock(mutex_);
  return {served_, refusing_, headBudget_.used()};
}

HttpServer::Admission HttpServer::admit(net::Socket s) {
  std::lock_guard lock(mutex_);
  if (closed_) return Admission::kClosed;
  Admission admission = Admission::kServe;
  // At most maxConnections are served and at most kMaxRefusing refused on their own threads;
  // beyond both, the caller refuses at once and nothing is counted.
  if (served_ < settings_.maxConnections) {
    ++served_;
  } else if (refusing_ < kMaxRefusing) {
    ++refusing_;
    admission = Admission::kRefuseAside;
  } else {
    return Admission::kRefuseNow;
  }
  connections_.insert(s);
  return admission;
}

void HttpServer::release(net::Socket s, bool served) {
  std::lock_guard lock(mutex_);
  connections_.erase(s);
  if (!(closed_ && net::kInterruptCloses)) net::closeSocket(s);
  // Decrements the counter the socket was admitted under, then wakes the destructor and any other
  // waiter.
  --(served ? served_ : refusing_);
  idle_.notify_all();
}

void HttpServer::handleConnection(net::Socket s) {
  Connection(s, handler_, settings_, headBudget_).run();
  release(s, true);
}

namespace {

std::string busyBytes() {
  Request request;
  request.version = "HTTP/1.1";
  const Response answer = busyAnswer();
  // The answer says Connection: close, since no request is read on this socket.
  return responseHead(request, answer, false, false) + answer.body;
}

}  // namespace

// A client that finds every connection taken is told so at once, without reading its request.
void HttpServer::refuseConnection(net::Socket s) {
  // The write timeout is capped at one second so a slow client cannot hold a refusal thread for
  // long.
  if (net::sendAll(s, busyBytes(), std::min(settings_.writeTimeoutMs, kRefusalWriteMs))) {
    closeGracefully(s);
  }
  release(s, false);
}

HttpServer::ServeEnd HttpServer::serve() {
  {
    std::lock_guard lock(mutex_);
    // Only one serve may run, and once it has returned the listener is released, so a server
    // serves at most once.
    if (closed_ || serving_ || listenerReleased_) return {true, "http: el servidor está cerrado"};
    serving_ = true;
  }
  ServeEnd end;
  // Retry pauses double from 5 ms up to a cap of 1000 ms: 5, 10, 20, …, 640, then 1000; a
  // successful accept resets the pause.
  int backoffMs = 5;
  while (true) {
    net::Socket s = net::kInvalidSocket;
    std::string error;
    const auto status = net::acceptConnection(listener_, s, error);
    if (status != net::AcceptStatus::kAccepted) {
      std::lock_guard lock(mutex_);
      // Checked under the lock so that a failure caused by close() ends serve as a close and not
      // as an error.
      if (closed_) {
        end = {true, "http: el servidor está cerrado"};
        break;
      }
      if (status == net::AcceptStatus::kFailed) {
        end = {false, error};
        break;
      }
    }
    if (status == net::AcceptStatus::kRetry) {
      std::this_thread::sleep_for(std::chrono::milliseconds(backoffMs));
      backoffMs = std::min(backoffMs * 2, 1000);
      continue;
    }
    backoffMs = 5;
    const Admission admission = admit(s);
    // close() ran after the accept, so the socket is closed with no answer.
    if (admission == Admission::kClosed) {
      net::closeSocket(s);
      continue;
    }
    if (admission == Admission::kRefuseNow) {
      // Too many refusals in flight already: what fits in the socket's buffer goes out now.
      net::sendAll(s, busyBytes(), 0);
      net::closeSocket(s);
      continue;
    }
    const bool served = admission == Admission::kServe;
    try {
      if (served) {
        // The threads capture this; the destructor waits for their counts to reach zero, so the
        // server outlives them.
        std::thread([this, s] { handleConnection(s); }).detach();
      } else {
        std::thread([this, s] { refuseConnection(s); }).detach();
      }
    } catch (const std::exception&) {
      // Thread creation throws an exception derived from std::exception when it fails; the count
      // taken by admit is given back here.
      release(s, served);  // no thread to spare: the client sees the connection close
    }
  }
  std::lock_guard lock(mutex_);
  releaseListenerLocked();
  serving_ = false;
  idle_.notify_all();
  return end;
}

}  // namespace korvadelo
