#pragma once
// How many more file descriptors the process may open under its limit (RLIMIT_NOFILE), for the
// helpers that would hold many open at once: they take a share of what is free, and none when
// little is, so that the command's own calls never run out.

#include <cstddef>

namespace tavix {

// The descriptors the process may still open: its limit less those open now. None when the
// count cannot be taken.
std::size_t FreeDescriptors();

} // namespace tavix
