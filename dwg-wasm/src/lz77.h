// The LZ77 variant that compresses the pages of 2004 and later DWG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dwg {

// Decompresses `size` bytes into exactly `expected` bytes. Throws DwgError when the stream
// reaches outside its input, refers before the start of the output or would write past
// `expected` bytes: the output never grows beyond what the caller allowed.
std::vector<uint8_t> lz77_decompress(const uint8_t* data, size_t size, size_t expected);

// Greedy compressor producing a stream lz77_decompress reads back. Inputs of 1 to 3 bytes
// cannot be expressed in this format (the first literal run is at least 4 bytes) and throw.
std::vector<uint8_t> lz77_compress(const uint8_t* data, size_t size);

}  // namespace dwg
