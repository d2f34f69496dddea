#pragma once
// When a folder's change time can stand for the state of its entries, and the stamp of a folder
// that says so.

#include "services/file_system.h"

#include <sys/stat.h>

#include <cstdint>

namespace tavix {

// Whether a folder whose change time (ctime) is `changeSec`.`changeNsec` can be trusted, at
// `nowNs` (the real-time clock in nanoseconds), to show any later change of its entries as a new
// change time.
bool StampIsSettled(std::int64_t changeSec, std::int64_t changeNsec, std::int64_t nowNs);

// A stat's change time as one count of nanoseconds, the unit of a stamp's change time.
std::int64_t ChangeNsOf(const struct stat& st);

// The stamp of a folder from its stat, settled or not as the clock says now.
DirStamp StampFrom(const struct stat& st);

} // namespace tavix
