/*
 * Table test of resolveRange, which reads a Range header against a content size and chooses one of
 * three answers: a partial slice, an unsatisfiable answer, or the whole content with the header
 * ignored.
 */
#include "byte_range.h"

#include <gtest/gtest.h>

namespace korvadelo {
namespace {

TEST(ResolveRange, SingleRangesAgainstTheContentSize) {
  struct Case {
    const char* header;
    std::uint64_t size;
    RangeOutcome outcome;
    std::uint64_t start, length;
  };
  // Suffix ranges count from the end: -10 of 100 gives start 90, and -500 clamps to all 100. An
  // end past the size is clipped, so 50-500 gives 50 bytes, and spaces are tolerated. A start at
  // or past the size, -0, and any range of empty content are unsatisfiable. Reversed, multiple,
  // other-unit and malformed headers fall back to the whole.
  const Case cases[] = {
      {"bytes=0-9", 100, RangeOutcome::kPartial, 0, 10},
      {"bytes=90-", 100, RangeOutcome::kPartial, 90, 10},
      {"bytes=-10", 100, RangeOutcome::kPartial, 90, 10},
      {"bytes=-500", 100, RangeOutcome::kPartial, 0, 100},
      {"bytes=50-500", 100, RangeOutcome::kPartial, 50, 50},
      {"bytes=99-99", 100, RangeOutcome::kPartial, 99, 1},
      {" bytes= 5 - 6 ", 100, RangeOutcome::kPartial, 5, 2},
      {"bytes=100-", 100, RangeOutcome::kUnsatisfiable, 0, 0},
      {"bytes=100-200", 100, RangeOutcome::kUnsatisfiable, 0, 0},
      {"bytes=-0", 100, RangeOutcome::kUnsatisfiable, 0, 0},
      {"bytes=0-", 0, RangeOutcome::kUnsatisfiable, 0, 0},
      {"bytes=9-0", 100, RangeOutcome::kWhole, 0, 0},
      {"bytes=0-9,20-29", 100, RangeOutcome::kWhole, 0, 0},
      {"items=0-9", 100, RangeOutcome::kWhole, 0, 0},
      {"bytes=a-b", 100, RangeOutcome::kWhole, 0, 0},
      {"bytes=", 100, RangeOutcome::kWhole, 0, 0},
      {"bytes=5", 100, RangeOutcome::kWhole, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const RangeAnswer a = resolveRange(c.header, c.size);
    ASSERT_EQ(a.outcome, c.outcome);
    if (c.outcome == RangeOutcome::kPartial) {
      EXPECT_EQ(a.range.start, c.start);
      EXPECT_EQ(a.range.length, c.length);
    }
  }
}

}  // namespace
}  // namespace korvadelo
