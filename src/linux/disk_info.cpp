// Free space and drive types.

#include "linux/disk_info.h"

#include "linux/linux_state.h"
#include "services/error.h"

#include <sys/statvfs.h>

namespace tavix {

DiskFreeCounts FreeCountsFrom(std::uint64_t fragmentSize, std::uint64_t availableBlocks,
                              std::uint64_t totalBlocks) {
    DiskFreeCounts counts;
    counts.sectorsPerCluster = 1;
    counts.bytesPerSector = fragmentSize;
    counts.freeClusters = availableBlocks;
    counts.totalClusters = totalBlocks;
    return counts;
}

DiskFreeCounts LinuxFileSystem::GetDiskFreeSpace(const std::string& folder) {
    state_->FollowMountTable();
    const DriveMapping* drive = state_->drives.Drive(DesignatorLetter(folder));
    if (drive == nullptr)
        return {};
    // A drive's folder may lie on another file system mounted below the drive's root (a tmpfs
    // below "/"): the room there is that file system's. A folder that cannot be found answers
    // for the drive's root.
    std::string host = drive->hostRoot;
    try {
        ResolvedPath r = state_->Resolve(folder);
        if (r.exists)
            host = r.host;
    } catch (const Error&) {
    }
    struct statvfs vfs;
    if (statvfs(host.c_str(), &vfs) != 0)
        return {};
    // f_bavail, not f_bfree: the blocks kept for root are no space the user can fill.
    std::uint64_t fragment = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    return FreeCountsFrom(fragment, vfs.f_bavail, vfs.f_blocks);
}

int LinuxFileSystem::GetDriveType(const std::string& root) {
    // The designator at the start answers, so a drive selector's entry ("c: [DATA]") serves too.
    state_->FollowMountTable();
    const DriveMapping* drive = state_->drives.Drive(DesignatorLetter(root));
    if (drive == nullptr)
        return kDriveNoRootDir;
    return drive->kind == DriveKind::Removable ? kDriveRemovable : kDriveFixed;
}

} // namespace tavix
