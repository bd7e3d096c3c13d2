#pragma once

#include <cstdint>

// The web archive placed in the executable's read-only data at link time (embed.S).
extern "C" {
extern const std::uint8_t korvadelo_archive_data[];
extern const std::uint64_t korvadelo_archive_size;
}
