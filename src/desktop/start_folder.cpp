#include "desktop/start_folder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tavix {

std::variant<std::string, int> StartFolderHostPath(const std::string& argument) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(argument.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return errno;
    // Only a folder the Source pane can list passes; O_DIRECTORY refuses anything else before
    // it is opened, so that naming a FIFO or a device does nothing to it.
    int fd = open(resolved.get(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    close(fd);
    return std::string(resolved.get());
}

} // namespace tavix
