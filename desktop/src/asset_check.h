#pragma once

#include "archive_fs.h"
#include "result.h"

namespace korvadelo {

// Checks that the archive holds what both editors need, in a fixed order, stopping at the first
// failure.
MaybeError validateAssets(const ArchiveFS& fs);

}  // namespace korvadelo
