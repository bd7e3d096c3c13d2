#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "result.h"

namespace korvadelo {

struct ArchiveBytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The whole life of the process once the options are parsed: port check, archive check, then the
// -verify report, -serve-only serving, or serving with the browser window.
MaybeError run(const Options& options, ArchiveBytes archive);

// The entry point's work: parses the arguments (status 2 and the usage on a bad option, 0 on
// -h), calls run, prints its error on standard error. Returns the process status.
int launcherMain(const std::vector<std::string>& args, ArchiveBytes archive);

}  // namespace korvadelo
