#include "linux/descriptors.h"

#include "linux/folder_entries.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <cstdint>

namespace tavix {

std::size_t FreeDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    UniqueFd fd(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return 0;
    // The reading's own descriptor is among those counted, as it should be: it is open now.
    std::size_t open = 0;
    EntryReader reader;
    if (!reader.ForEach(fd.Get(), [&](const char*, unsigned char) { ++open; }))
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > static_cast<rlim_t>(SIZE_MAX))
        return SIZE_MAX - open;
    const std::size_t most = static_cast<std::size_t>(limit.rlim_cur);
    return most > open ? most - open : 0;
}

} // namespace tavix
