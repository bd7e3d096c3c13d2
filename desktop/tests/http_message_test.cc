/*
 * Unit tests for the HTTP message helpers: formatting and parsing of HTTP dates, case-insensitive
 * matching of comma-separated header tokens, and parsing a request head into a Request. The
 * request-head tests also cover the status code returned when a head is refused.
 */
#include "http_message.h"

#include <gtest/gtest.h>

#include "http_server.h"

namespace korvadelo {
namespace {

// Each parse case gives the same instant in one of the three accepted date layouts. The bad list
// shows that a missing or non-GMT zone, an unknown month, hour 25 and trailing text all yield an
// empty result.
TEST(HttpDate, FormatsAndParsesTheThreeForms) {
  EXPECT_EQ(formatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(formatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(formatHttpDate(1773480412), "Sat, 14 Mar 2026 09:26:52 GMT");
  EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
  EXPECT_EQ(parseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
  for (const char* bad : {"", "ayer", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 CET",
                          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT",
                          "Sun, 06 Nov 1994 08:49:37 GMT extra"}) {
    EXPECT_FALSE(parseHttpDate(bad)) << bad;
  }
}

// Items are trimmed of surrounding spaces and compared whole, ignoring case, so "closed" does not
// match "close" and an empty header matches nothing.
TEST(HeaderTokens, MatchCommaSeparatedValuesWithoutCase) {
  EXPECT_TRUE(headerHasToken("keep-alive, Close", "close"));
  EXPECT_TRUE(headerHasToken(" close ", "close"));
  EXPECT_FALSE(headerHasToken("closed", "close"));
  EXPECT_FALSE(headerHasToken("", "close"));
}

// A return of 0 means the head parsed. The target stays percent-encoded, header values lose
// leading and trailing spaces and tabs, and header lookup ignores the case of the name.
TEST(ParseRequestHead, ReadsLineHeadersAndHost) {
  Request r;
  ASSERT_EQ(parseRequestHead("GET /a%20b?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
                             "X-Uno:  valor con espacios \t\r\n\r\n",
                             r),
            0);
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.target, "/a%20b?x=1");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_EQ(r.host, "127.0.0.1:8080");
  EXPECT_EQ(r.header("x-uno"), "valor con espacios");
}

// With an absolute target, its authority replaces the Host header as r.host, and the target keeps
// only the path and query.
TEST(ParseRequestHead, TakesTheAuthorityOfAnAbsoluteTarget) {
  Request r;
  ASSERT_EQ(parseRequestHead("GET http://localhost:9/x/y?q HTTP/1.1\r\nHost: 127.0.0.1:9\r\n", r),
            0);
  EXPECT_EQ(r.host, "localhost:9");
  EXPECT_EQ(r.target, "/x/y?q");
}

// host stays empty both when no Host header arrives and when two arrive, even if the two agree.
TEST(ParseRequestHead, LeavesHostUnsetWhenMissingOrRepeated) {
  Request none;
  ASSERT_EQ(parseRequestHead("GET / HTTP/1.0\r\n", none), 0);
  EXPECT_FALSE(none.host);
  Request twice;
  ASSERT_EQ(parseRequestHead("GET / HTTP/1.1\r\nHost: a:1\r\nHost: a:1\r\n", twice), 0);
  EXPECT_FALSE(twice.host);
}

// Status 505 is returned only for a well-formed but unsupported version. Status 400 covers bad
// request-line spacing or tokens, control bytes, a header without a colon, a space in a name and a
// folded continuation line.
TEST(ParseRequestHead, RefusesMalformedRequests) {
  const std::pair<const char*, int> cases[] = {
      {"GET /\r\n", 400},
      {"GET  / HTTP/1.1\r\n", 400},
      {"GET / HTTP/1.1 extra\r\n", 400},
      {"G(T / HTTP/1.1\r\n", 400},
      {"GET / HTTP/2.0\r\n", 505},
      {"GET / HTXP/1.1\r\n", 400},
      {"GET /\x01 HTTP/1.1\r\n", 400},
      {"GET / HTTP/1.1\r\nHost 127.0.0.1\r\n", 400},
      {"GET / HTTP/1.1\r\nBad Name: x\r\n", 400},
      {"GET / HTTP/1.1\r\nX: a\r\n folded\r\n", 400},
      {"GET / HTTP/1.1\r\nX: a\x01z\r\n", 400},
  };
  for (const auto& [head, status] : cases) {
    Request r;
    EXPECT_EQ(parseRequestHead(head, r), status) << head;
  }
}

}  // namespace
}  // namespace korvadelo
