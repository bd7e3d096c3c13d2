/*
 * Checks parseQValue, which turns an HTTP weight into thousandths, and acceptsGzip, which reads
 * every Accept-Encoding field as one list to decide whether a gzip body may be sent.
 */
#include "content_coding.h"

#include <gtest/gtest.h>

#include "support/test_archive.h"

namespace korvadelo {
namespace {

TEST(ParseQValue, ReadsTheWeightsHttpAllows) {
  // At most three decimals and never above 1: "0.001" gives 1, while "1.001" and "0.0001" give
  // nothing. So do a missing leading digit, a comma, a sign or trailing text.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1000},  {"0", 0},      {"0.5", 500},  {"0.001", 1}, {"1.000", 1000}, {"0.", 0},
      {"1.", 1000}, {"0.25", 250}, {"1.001", {}}, {"2", {}},    {"0.0001", {}},  {"", {}},
      {".5", {}},   {"0,5", {}},   {"-0", {}},    {"0.5x", {}},
  };
  for (const auto& [text, weight] : cases) {
    EXPECT_EQ(parseQValue(text), weight) << text;
  }
}

TEST(AcceptsGzip, ReadsTheListWithItsWeights) {
  // Names match without regard to case and x-gzip counts as gzip, but gzipx does not. q may follow
  // other parameters, and a weight of zero refuses. "*" applies only when gzip has no valid weight
  // of its own, so a malformed gzip weight leaves "*" in charge.
  const std::pair<const char*, bool> cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"GZIP", true},
      {"x-gzip", true},
      {"deflate, br", false},
      {"", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;Q=0", false},
      {"gzip;q=0.001", true},
      {"gzip ; q=0.5", true},
      {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
      {"*", true},
      {"*;q=0", false},
      {"gzip;q=0, *", false},  // named outright, gzip's own weight wins over "*"
      {"identity, *;q=0", false},
      {"gzip;q=0, gzip;q=0.5", true},
      {"gzip;q=2", false},  // a malformed weight: as if gzip were not listed
      {"gzip;q=abc, *", true},
      {"gzip;level=9;q=0", false},
      {"gzipx", false},
  };
  for (const auto& [value, accepted] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(acceptsGzip(testing::makeRequest("GET", "/",
                                               std::string("Accept-Encoding: ") + value + "\r\n")),
              accepted);
  }
  EXPECT_FALSE(acceptsGzip(testing::makeRequest("GET", "/")));
  // Several fields make one list.
  EXPECT_TRUE(acceptsGzip(
      testing::makeRequest("GET", "/", "Accept-Encoding: br\r\nAccept-Encoding: gzip\r\n")));
  // The rule holds across fields: gzip;q=0 in the second field overrides "*" in the first.
  EXPECT_FALSE(acceptsGzip(
      testing::makeRequest("GET", "/", "Accept-Encoding: *\r\nAccept-Encoding: gzip;q=0\r\n")));
}

}  // namespace
}  // namespace korvadelo
