#include "linux/no_replace_rename.h"

#include "linux/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tavix {

namespace {

bool NoHardLinks(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

// A file system that cannot refuse to replace by itself (some network and FUSE ones): a hard
// link fails when the name is taken, which makes the check and the placing one step. True when
// the file moved; false, with errno set, when no hard link could be made.
bool RenameByHardLink(int fromFd, const char* from, int toFd, const char* to,
                      const std::string& windowsPath) {
    if (linkat(fromFd, from, toFd, to, 0) != 0)
        return false;
    if (unlinkat(fromFd, from, 0) == 0)
        return true;
    const int err = errno;
    unlinkat(toFd, to, 0);
    ThrowSystemError(err, windowsPath, "unlink");
}

} // namespace

bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& windowsPath, bool folder) {
    return RenameWithoutReplacingAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), windowsPath,
                                    folder);
}

bool RenameWithoutReplacingAt(int fromFd, const char* from, int toFd, const char* to,
                              const std::string& windowsPath, bool folder) {
    if (renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EXDEV)
        return false;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        ThrowSystemError(err, windowsPath, "renameat2");
    if (!folder) {
        if (RenameByHardLink(fromFd, from, toFd, to, windowsPath))
            return true;
        err = errno;
        if (err == EXDEV)
            return false;
        if (!NoHardLinks(err))
            ThrowSystemError(err, windowsPath, "link");
    }
    // A folder, or a file system without hard links: there is no way in one step, so check, then
    // rename.
    struct stat st;
    if (fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        throw Error(ErrorKind::Exists, windowsPath, "exists");
    if (errno != ENOENT)
        ThrowSystemError(errno, windowsPath, "lstat");
    if (renameat(fromFd, from, toFd, to) == 0)
        return true;
    if (errno == EXDEV)
        return false;
    ThrowSystemError(errno, windowsPath, "rename");
}

} // namespace tavix
