/*
 * Resolves a Range header into whole, partial or unsatisfiable: number parses each bound strictly,
 * and resolveRange handles the suffix and start forms, clipping the end to the content.
 */
#include "byte_range.h"

#include <charconv>
#include <optional>

#include "http_message.h"

namespace korvadelo {
namespace {

std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars refuses a sign, trailing characters and values beyond 64 bits, so any of these
  // makes the header ignored.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeAnswer resolveRange(std::string_view header, std::uint64_t size) {
  header = trimSpaces(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return {};
  const std::string_view spec = trimSpaces(header.substr(kUnit.size()));
  if (spec.find(',') != std::string_view::npos) return {};
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const std::string_view first = trimSpaces(spec.substr(0, dash));
  const std::string_view last = trimSpaces(spec.substr(dash + 1));
  if (first.empty()) {
    // A suffix: the final N bytes.
    const auto suffix = number(last);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {RangeOutcome::kUnsatisfiable, {}};
    // With size 1000, "bytes=-300" gives start 700, length 300; "bytes=-5000" is clipped to all
    // 1000 bytes from 0.
    const std::uint64_t length = *suffix < size ? *suffix : size;
    return {RangeOutcome::kPartial, {size - length, length}};
  }
  const auto start = number(first);
  if (!start) return {};
  std::uint64_t end = size == 0 ? 0 : size - 1;
  if (!last.empty()) {
    const auto lastByte = number(last);
    if (!lastByte || *lastByte < *start) return {};
    if (*lastByte < end) end = *lastByte;
  }
  // Tested before the subtraction, since a start at or past size would make end - start wrap:
  // "bytes=1000-" on 1000 bytes is unsatisfiable, "bytes=100-5000" gives start 100, length 900.
  if (*start >= size) return {RangeOutcome::kUnsatisfiable, {}};
  return {RangeOutcome::kPartial, {*start, end - *start + 1}};
}

}  // namespace korvadelo
