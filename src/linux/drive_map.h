#pragma once
// The drives of a service: a fixed map, or the one the kernel's mount table gives
// (mount_table.h), followed as disks are mounted and unmounted; and the drive a host path lies
// on.

#include "linux/linux_file_system.h"
#include "linux/mount_table.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class DriveMap {
public:
    // The fixed map when there is one, else the mount table's.
    explicit DriveMap(const std::optional<std::vector<DriveMapping>>& fixed);

    // Re-reads the mount table when the kernel says it changed; true when it did.
    bool Follow();
    // A descriptor of the mount table of its own, for a runtime's event loop
    // (LinuxFileSystem::DrivesChangedDescriptor); -1 for a fixed map.
    int NoticeDescriptor() const { return notice_ ? notice_->Descriptor() : -1; }

    // In letter order.
    const std::vector<DriveMapping>& All() const { return drives_; }
    // The drive of a letter in either case, or null.
    const DriveMapping* Drive(char letter) const;
    // The Windows path of a host path, by the drive whose root is its longest prefix.
    std::optional<std::string> WindowsPath(std::string_view hostPath) const;

private:
    void Load();

    std::vector<DriveMapping> drives_;
    std::unique_ptr<MountWatch> watch_;
    // A watch of its own for the runtime's event loop, which clears its mark by polling it.
    std::unique_ptr<MountWatch> notice_;
};

} // namespace tavix
