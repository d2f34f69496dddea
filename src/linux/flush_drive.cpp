// Flushing a drive: everything the kernel still caches for the drive's file system is written
// out, so that a removable disk may be pulled out as soon as the program says it is done.

#include "linux/linux_file_system.h"
#include "linux/system_error.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavix {

void LinuxFileSystem::FlushDrive(const std::string& root) {
    const std::string host = HostPath(root);
    // O_PATH is not enough for syncfs; a read-only descriptor of the folder is.
    UniqueFd fd(::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        ThrowSystemError(errno, root, "open");
    if (::syncfs(fd.Get()) != 0)
        ThrowSystemError(errno, root, "syncfs");
}

} // namespace tavix
