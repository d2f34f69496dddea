#pragma once
// The counts of GetDiskFreeSpaceA, from what statvfs tells of a file system.

#include "services/file_system.h"

#include <cstdint>

namespace tavix {

// One "sector" per "cluster" of the file system's fragment size, so that the product of the
// counts is the byte count itself; the counts are 64 bits wide and never wrap.
DiskFreeCounts FreeCountsFrom(std::uint64_t fragmentSize, std::uint64_t availableBlocks,
                              std::uint64_t totalBlocks);

} // namespace tavix
