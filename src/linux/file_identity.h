#pragma once
// Whether two stats are of one file: the same inode of the same device, by whatever names and
// links they were reached.

#include <sys/stat.h>

namespace tavix {

inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace tavix
