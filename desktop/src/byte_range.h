#pragma once

#include <cstdint>
#include <string_view>

namespace korvadelo {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

enum class RangeOutcome {
  kWhole,          // no usable single range: answer the whole content
  kPartial,        // answer `range` with 206
  kUnsatisfiable,  // 416: the one range asked for lies beyond the content
};

struct RangeAnswer {
  RangeOutcome outcome = RangeOutcome::kWhole;
  ByteRange range;
};

// Interprets a Range header against content of `size` bytes. Only single byte ranges are served;
// a malformed header, another unit or a set of several ranges is answered with the whole content,
// as HTTP allows a server to ignore Range.
RangeAnswer resolveRange(std::string_view header, std::uint64_t size);

}  // namespace korvadelo
