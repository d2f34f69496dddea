#pragma once
// When a folder's change time can stand for the state of its entries.

#include <cstdint>

namespace tavix {

// Whether a folder whose change time (ctime) is `changeSec`.`changeNsec` can be trusted, at
// `nowNs` (the real-time clock in nanoseconds), to show any later change of its entries as a new
// change time.
bool StampIsSettled(std::int64_t changeSec, std::int64_t changeNsec, std::int64_t nowNs);

} // namespace tavix
