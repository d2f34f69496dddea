#pragma once
// Whether two stats are of one file: the same inode of the same device, by whatever names and
// links they were reached; whether a file is still as it was; and the removal of a name only
// while it still names the file we made.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavix {

inline bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the name `at` (relative to `folderFd`) only while it still names `file`: a name that
// someone else has given to another file meanwhile is theirs. Whether it was removed.
inline bool RemoveWhileStill(int folderFd, const char* at, const struct stat& file) {
    struct stat there;
    return fstatat(folderFd, at, &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(there, file) &&
           unlinkat(folderFd, at, 0) == 0;
}

// Whether `now` is the file `then` was, not written, grown or renamed since: each of those moves
// the change time, and a tool that rewrites a file and puts its modification time back still
// moves it.
inline bool Unchanged(const struct stat& then, const struct stat& now) {
    return SameFile(then, now) && then.st_mode == now.st_mode && then.st_size == now.st_size &&
           then.st_mtim.tv_sec == now.st_mtim.tv_sec &&
           then.st_mtim.tv_nsec == now.st_mtim.tv_nsec &&
           then.st_ctim.tv_sec == now.st_ctim.tv_sec && then.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

} // namespace tavix
