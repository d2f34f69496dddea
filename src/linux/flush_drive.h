#pragma once
// Writing out what the kernel still caches for a file system, so that what was written there is
// on the disk: before a removable disk is pulled out, and before a move deletes the origin of a
// file it copied onto one.

#include <string>

namespace tavix {

// Writes out the file system of the folder or file `at`, relative to `atFd` (or AT_FDCWD);
// `windows` names it in errors.
void FlushFileSystemOf(int atFd, const char* at, const std::string& windows);

} // namespace tavix
