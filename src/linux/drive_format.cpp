// What the file system of a drive's disk can hold: its kind, by the magic number the kernel
// reports for it, and its size as a user can fill it.

#include "linux/linux_file_system.h"
#include "linux/system_error.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <cerrno>

namespace tavix {

namespace {

FileSystemKind KindOf(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC: // vfat and msdos
        return FileSystemKind::Fat;
    case EXFAT_SUPER_MAGIC:
        return FileSystemKind::ExFat;
    default:
        return FileSystemKind::Other;
    }
}

} // namespace

DriveFormat LinuxFileSystem::GetDriveFormat(const std::string& root) {
    const std::string host = HostPath(root);
    struct statfs fs;
    if (::statfs(host.c_str(), &fs) != 0)
        ThrowSystemError(errno, root, "statfs");
    DriveFormat format;
    format.kind = KindOf(fs);
    const auto unit = static_cast<std::uint64_t>(fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize);
    format.allocationUnit = unit;
    // The blocks kept for root are no room the user can fill, on an empty disk as on a full one.
    const auto reserved = static_cast<std::uint64_t>(fs.f_bfree - fs.f_bavail);
    const auto blocks = static_cast<std::uint64_t>(fs.f_blocks);
    format.capacity = (blocks > reserved ? blocks - reserved : 0) * unit;
    return format;
}

} // namespace tavix
