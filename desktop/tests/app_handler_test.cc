/*
 * Exercises the gate that appHandler puts in front of a file server. The Host header must equal
 * the exact listen address, and only GET and HEAD pass. Raw or encoded traversal, backslash and
 * NUL are refused, the health path is answered directly, and protective headers are added to what
 * passes. Gate records every path handed to the wrapped server, so each refusal can also be shown
 * never to reach it. The checks run host first, then method, then path.
 */
#include "app_handler.h"

#include <gtest/gtest.h>

#include <set>

#include "support/test_archive.h"

namespace korvadelo {
namespace {

using testing::bodyOf;
using testing::makeRequest;

constexpr int kPort = 43171;

// The handler's lambda captures this, so a Gate is used where it was built; a copy would still
// record into the original's reached.
struct Gate {
  std::vector<std::string> reached;  // paths the file server was asked for
  Handler handler = appHandler(kPort, [this](const Request&, const std::string& path) {
    reached.push_back(path);
    Response r;
    r.body = "archivo";
    return r;
  });
  Response send(const std::string& method, const std::string& target,
                const std::string& host = "127.0.0.1:43171") {
    // An empty host sends no Host line at all, so the "" case covers a missing header rather than
    // an empty value.
    return handler(makeRequest(method, target, host.empty() ? "" : "Host: " + host + "\r\n"));
  }
};

// A set, so the checks compare the exact collection of header names regardless of order.
std::set<std::string> headerNames(const Response& r) {
  std::set<std::string> names;
  for (const auto& h : r.headers) names.insert(h.name);
  return names;
}

void expectGateError(const Response& r, int status, const std::string& message) {
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(bodyOf(r), message + "\n");
  EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  std::set<std::string> expected = {"Content-Type", "X-Content-Type-Options"};
  // A 405 must also name the allowed methods, so Allow is the one extra header a refusal may
  // carry.
  if (status == 405) expected.insert("Allow");
  EXPECT_EQ(headerNames(r), expected);
}

void expectProtectiveHeaders(const Response& r) {
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(r.header("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(r.header("X-Frame-Options"), "SAMEORIGIN");
  EXPECT_EQ(r.header("Cache-Control"), "no-cache");
}

TEST(AppHandler, HostMustBeTheExactListenAddress) {
  for (const char* host :
       {"localhost:43171", "127.0.0.1", "127.0.0.1:43172", "127.0.0.01:43171", "[::1]:43171",
        "127.0.0.1:043171", "127.0.0.1:43171.", "evil.test", "LOCALHOST:43171", ""}) {
    SCOPED_TRACE(host);
    Gate gate;
    expectGateError(gate.send("GET", "/", host), 403, "Host no permitido");
    EXPECT_TRUE(gate.reached.empty());
  }
  Gate gate;
  EXPECT_EQ(gate.send("GET", "/").status, 200);
  // An absolute-form target names its own authority, which must pass the same check.
  EXPECT_EQ(gate.handler(makeRequest("GET", "http://localhost:43171/", "Host: 127.0.0.1:43171\r\n"))
                .status,
            403);
}

TEST(AppHandler, OnlyGetAndHeadPass) {
  for (const char* method :
       {"POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE", "get", "Head", "BREW"}) {
    SCOPED_TRACE(method);
    Gate gate;
    const Response r = gate.send(method, "/");
    expectGateError(r, 405, "Método no permitido");
    EXPECT_EQ(r.header("Allow"), "GET, HEAD");
    // The health path gets no exemption from the method check.
    EXPECT_EQ(gate.send(method, kHealthPath).status, 405);
    EXPECT_TRUE(gate.reached.empty());
  }
}

TEST(AppHandler, ChecksHostBeforeMethodAndMethodBeforePath) {
  Gate gate;
  // Bad host and bad method together: the host error wins.
  expectGateError(gate.send("POST", "/", "localhost:43171"), 403, "Host no permitido");
  // Good host, bad method and a traversal path give 405, so the method is checked before the path.
  expectGateError(gate.send("POST", "/%2e%2e/x"), 405, "Método no permitido");
  expectGateError(gate.send("GET", "/%2e%2e/x", "localhost:43171"), 403, "Host no permitido");
}

TEST(AppHandler, RefusesTraversalBackslashAndNulInAnySpelling) {
  // Covers dot segments encoded in either case or joined by an encoded slash, raw and %5c
  // backslashes, %00 anywhere, malformed or truncated escapes, and targets that do not start with
  // a slash.
  for (const char* target :
       {"/ulmacad/%2e%2e/index.html", "/ulmacad/%2E%2e/index.html", "/ulmacad/../index.html", "/..",
        "/../", "/a/%2e%2e", "/%2e%2e%2findex.html", "/a%5cb", "/a%5Cb", "/a\\b",
        "/ulmacad%5c..%5cindex.html", "/a%00b", "/%00", "/index.html%00.js", "/bad%zzescape",
        "/corto%2", "/corto%", "?x=1", "*"}) {
    SCOPED_TRACE(target);
    Gate gate;
    expectGateError(gate.send("GET", target), 400, "Ruta no permitida");
    EXPECT_TRUE(gate.reached.empty());
  }
}

TEST(AppHandler, LetsHarmlessPathsThroughDecoded) {
  // A lone dot and names that merely contain dots pass, and "./" is kept. %2f becomes a real slash
  // only after the check. The query is cut off before decoding, so an encoded .. there is
  // harmless. "+" stays literal, and percent-encoded UTF-8 is decoded.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"/...", "/..."},
      {"/a..b/c.", "/a..b/c."},
      {"/ulmacad/./editor/", "/ulmacad/./editor/"},
      {"/a%2fb", "/a/b"},
      {"/espa%C3%B1a.txt?x=%2e%2e", "/españa.txt"},
      {"/a+b", "/a+b"},
  };
  for (const auto& [target, decoded] : cases) {
    SCOPED_TRACE(target);
    Gate gate;
    const Response r = gate.send("GET", target);
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(gate.reached.size(), 1u);
    EXPECT_EQ(gate.reached[0], decoded);
    expectProtectiveHeaders(r);
  }
}

TEST(AppHandler, AnswersHealthItself) {
  Gate gate;
  const Response get = gate.send("GET", kHealthPath);
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.header("Content-Type"), "application/json");
  EXPECT_EQ(bodyOf(get), "{\"application\":\"KORVADELO\",\"edition\":\"3.9.0-zurozazezove72\"}\n");
  expectProtectiveHeaders(get);
  const Response head = gate.send("HEAD", kHealthPath);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Type"), "application/json");
  expectProtectiveHeaders(head);
  EXPECT_TRUE(gate.reached.empty());
  // With a trailing slash the path is no longer the health path and goes to the file server like
  // any other.
  gate.send("GET", std::string(kHealthPath) + "/");
  EXPECT_EQ(gate.reached.size(), 1u);  // only the exact path is the health answer
}

TEST(AppHandler, AddsTheFourHeadersToEveryAnswerOfTheFileServer) {
  // Uses the real archive server so the headers it sets itself meet those the gate adds.
  const Handler handler = appHandler(kPort, archiveFileServer(testing::testArchive()));
  for (const char* target : {"/", "/index.html", "/no-existe", "/ulmacad/editor/lib/"}) {
    SCOPED_TRACE(target);
    const Response r = handler(makeRequest("GET", target, "Host: 127.0.0.1:43171\r\n"));
    expectProtectiveHeaders(r);
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    std::size_t nosniff = 0;
    // Counting occurrences catches a nosniff header added by both the server and the gate, which
    // the single-value lookup above would miss.
    for (const auto& h : r.headers) nosniff += h.name == "X-Content-Type-Options";
    EXPECT_EQ(nosniff, 1u);
  }
}

}  // namespace
}  // namespace korvadelo
