#include "lz77.h"

#include <gtest/gtest.h>

#include <random>

#include "dwg_error.h"

namespace dwg {
namespace {

std::vector<uint8_t> sample(size_t size, int alphabet, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = uint8_t(rng() % alphabet);
  return out;
}

TEST(Lz77, RoundTrips) {
  std::vector<std::vector<uint8_t>> inputs = {
      {},
      {1, 2, 3, 4},
      std::vector<uint8_t>(5000, 7),  // one long overlapping match
      sample(0x7400, 256, 1),         // incompressible: long literal runs
      sample(0x7400, 3, 2),           // short matches with short literal runs
      sample(100000, 16, 3),          // distances across the whole window
  };
  // Text-like data with matches further back than the short form reaches.
  std::vector<uint8_t> far = sample(3000, 256, 4);
  far.insert(far.end(), far.begin(), far.begin() + 1500);
  inputs.push_back(far);
  for (const auto& in : inputs) {
    const auto packed = lz77_compress(in.data(), in.size());
    const auto out = lz77_decompress(packed.data(), packed.size(), in.size());
    EXPECT_EQ(out, in) << "size " << in.size();
  }
  const auto zeros = std::vector<uint8_t>(5000, 7);
  EXPECT_LT(lz77_compress(zeros.data(), zeros.size()).size(), 100u);
}

TEST(Lz77, HostileStreamsFailCleanly) {
  const std::vector<std::vector<uint8_t>> streams = {
      {},                                      // nothing at all
      {0x01, 'a', 'b'},                        // literal run longer than the input
      {0x01, 'a', 'b', 'c', 'd', 0x40, 0xff},  // match before the start of the output
      {0x01, 'a', 'b', 'c', 'd'},              // no terminator
      {0x05, 0x11},                            // opcode below 0x10 in place of a match
  };
  for (const auto& s : streams) EXPECT_THROW(lz77_decompress(s.data(), s.size(), 64), DwgError);
  // A stream that would grow past what the caller allows stops at the limit.
  const auto big = std::vector<uint8_t>(1000, 1);
  const auto packed = lz77_compress(big.data(), big.size());
  EXPECT_THROW(lz77_decompress(packed.data(), packed.size(), 999), DwgError);
}

}  // namespace
}  // namespace dwg
