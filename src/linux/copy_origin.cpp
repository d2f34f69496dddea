#include "linux/copy_origin.h"

#include "linux/system_error.h"

#include <fcntl.h>

#include <cerrno>

namespace tavix {

struct stat RegularFileStat(const ResolvedPath& source) {
    if (!source.exists)
        throw Error(ErrorKind::NotFound, source.Windows(), "no such file");
    struct stat st = source.st;
    // Where links are not followed (inside a tree), a link is no file to read.
    if (S_ISLNK(st.st_mode) && (!source.FollowsLastLink() || stat(source.host.c_str(), &st) != 0))
        throw Error(ErrorKind::NotAFile, source.Windows(),
                    "a link that leads nowhere, or in a tree");
    if (!S_ISREG(st.st_mode))
        throw Error(ErrorKind::NotAFile, source.Windows(), "not a regular file");
    return st;
}

OpenedFile OpenRegularFile(const ResolvedPath& source, const struct stat* checked) {
    if (checked == nullptr)
        RegularFileStat(source);
    OpenedFile file;
    file.fd = OpenForReading(source.atFd, source.AtPath(), source.FollowsLastLink());
    if (!file.fd)
        ThrowSystemError(errno, source.Windows(), "open");
    if (fstat(file.fd.Get(), &file.st) != 0)
        ThrowSystemError(errno, source.Windows(), "fstat");
    if (!S_ISREG(file.st.st_mode))
        throw Error(ErrorKind::NotAFile, source.Windows(), "not a regular file");
    return file;
}

UniqueFd OpenForReading(int folderFd, const char* at, bool followLink) {
    // O_NONBLOCK still guards the open itself, should a FIFO take the file's place meanwhile,
    // and O_NOFOLLOW a link inside a tree.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    return UniqueFd(openat(folderFd, at, flags));
}

} // namespace tavix
