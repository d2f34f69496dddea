#pragma once
// The default drive map, read from the kernel's mount table.
//
// c: is "/". Every other mounted file system of a real block device gets a letter of its own so
// that each drive's free space is that file system's: removable media first as a: and b:, then
// the rest from d: on, each group in the order of its mount points so that the letters stay the
// same from one start to the next. A device mounted more than once (bind mounts) gets one letter,
// for the mount that shows all of it.

#include "linux/linux_file_system.h"
#include "linux/unique_fd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// One line of /proc/self/mountinfo, with its escapes ("\040" for a space) decoded.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root; // the folder of the file system shown there ("/" for all of it)
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

std::vector<MountEntry> ParseMountInfo(std::string_view text);

// What the drive map needs to know of the device behind a mount.
struct BlockDevice {
    std::uint64_t id = 0; // equal for two mounts of one device
    bool removable = false;
    std::string label;
};

class DeviceProbe {
public:
    virtual ~DeviceProbe() = default;
    // The block device behind a mount, or nothing when it is not a real one (a loop file, a
    // device that has gone away).
    virtual std::optional<BlockDevice> Probe(const MountEntry& mount) = 0;
};

// Asks sysfs and /dev/disk/by-label.
class SysfsDeviceProbe : public DeviceProbe {
public:
    std::optional<BlockDevice> Probe(const MountEntry& mount) override;

private:
    std::string LabelOf(std::uint64_t id);

    bool labelsRead_ = false;
    std::vector<std::pair<std::uint64_t, std::string>> labels_;
};

// The drive map of a mount table, in letter order.
std::vector<DriveMapping> DriveMapFromMounts(const std::vector<MountEntry>& mounts,
                                             DeviceProbe& probe);

// Keeps /proc/self/mountinfo open: the kernel marks the open file when the table changes, and a
// poll with no timeout tells it for the cost of one system call.
class MountWatch {
public:
    MountWatch();
    int Descriptor() const { return fd_.Get(); }
    // Whether the table changed since the last Changed() or Read().
    bool Changed();
    std::string Read();

private:
    UniqueFd fd_;
};

} // namespace tavix
