// Flushing a drive: everything the kernel still caches for the drive's file system is written
// out, so that a removable disk may be pulled out as soon as the program says it is done.

#include "linux/flush_drive.h"

#include "linux/linux_file_system.h"
#include "linux/system_error.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavix {

void FlushFileSystemOf(int atFd, const char* at, const std::string& windows) {
    // O_PATH is not enough for syncfs; a read-only descriptor is.
    UniqueFd fd(::openat(atFd, at, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd)
        ThrowSystemError(errno, windows, "open");
    if (::syncfs(fd.Get()) != 0)
        ThrowSystemError(errno, windows, "syncfs");
}

void LinuxFileSystem::FlushDrive(const std::string& root) {
    const std::string host = HostPath(root);
    FlushFileSystemOf(AT_FDCWD, host.c_str(), root);
}

} // namespace tavix
