#pragma once

#include "archive_fs.h"
#include "result.h"

namespace korvadelo {

// Checks that the archive holds what both editors need, in a fixed order, stopping at the first
// failure; then that no other file of the archive is damaged.
MaybeError validateAssets(const ArchiveFS& fs);

}  // namespace korvadelo
