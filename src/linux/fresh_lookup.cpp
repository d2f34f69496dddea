#include "linux/fresh_lookup.h"

#include "linux/unique_fd.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>

namespace tavix {

int StatByWholePath(const std::string& host, struct stat& st, int flags) {
    if (host.size() < PATH_MAX)
        return fstatat(AT_FDCWD, host.c_str(), &st, flags) == 0 ? 0 : errno;
    // Each part ends at a "/" and fits in one call; the folders on the way are followed through
    // links as the kernel follows them in one look-up.
    UniqueFd folder;
    std::size_t at = 0;
    while (host.size() - at >= PATH_MAX) {
        const std::size_t end = host.rfind('/', at + PATH_MAX - 1);
        if (end == std::string::npos || end <= at)
            return ENAMETOOLONG;
        const std::string part = host.substr(at, end - at + 1);
        UniqueFd next(openat(folder ? folder.Get() : AT_FDCWD, part.c_str(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next)
            return errno;
        folder = std::move(next);
        at = end + 1;
    }
    const std::string rest = host.substr(at);
    return fstatat(folder.Get(), rest.c_str(), &st, flags) == 0 ? 0 : errno;
}

} // namespace tavix
