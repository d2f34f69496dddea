#include "linux/mount_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>

namespace tavix {

namespace {

// mountinfo writes a space, tab, newline and backslash in a path as "\" and three octal digits.
std::string DecodeOctalEscapes(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        auto isOctal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
            isOctal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// udev writes unsafe characters of a label in a /dev/disk/by-label name as "\x" and two hex
// digits.
std::string DecodeHexEscapes(std::string_view name) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
            hex(name[i + 3]) >= 0) {
            out += static_cast<char>(hex(name[i + 2]) * 16 + hex(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t end = line.find(' ', i);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > i)
            fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

std::string ReadSmallFile(const std::string& path) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return {};
    char buffer[64];
    ssize_t n = read(fd.Get(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string SysBlockPath(unsigned major, unsigned minor) {
    return "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
}

} // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);

        // id, parent, major:minor, root, mount point, options, optional fields, "-", type,
        // source, super options.
        std::vector<std::string_view> f = SplitFields(line);
        if (f.size() < 9)
            continue;
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 2 >= f.size())
            continue;
        MountEntry m;
        std::string_view dev = f[2];
        std::size_t colon = dev.find(':');
        if (colon == std::string_view::npos)
            continue;
        m.major = static_cast<unsigned>(
            std::strtoul(std::string(dev.substr(0, colon)).c_str(), nullptr, 10));
        m.minor = static_cast<unsigned>(
            std::strtoul(std::string(dev.substr(colon + 1)).c_str(), nullptr, 10));
        m.root = DecodeOctalEscapes(f[3]);
        m.mountPoint = DecodeOctalEscapes(f[4]);
        m.fsType = std::string(f[dash + 1]);
        m.source = DecodeOctalEscapes(f[dash + 2]);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::optional<BlockDevice> SysfsDeviceProbe::Probe(const MountEntry& mount) {
    if (mount.source.rfind("/dev/", 0) != 0)
        return std::nullopt;
    unsigned major = mount.major, minor = mount.minor;
    std::string sys = SysBlockPath(major, minor);
    if (!Exists(sys)) {
        // btrfs and a few others report an anonymous device number in the table; the source
        // still names the real device.
        struct stat st;
        if (stat(mount.source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
            return std::nullopt;
        major = ::major(st.st_rdev);
        minor = ::minor(st.st_rdev);
        sys = SysBlockPath(major, minor);
        if (!Exists(sys))
            return std::nullopt;
    }
    BlockDevice device;
    device.id = makedev(major, minor);

    // A partition's own "removable" is always 0: the disk it belongs to, one folder up in
    // sysfs, tells. A disk on a USB bus counts as removable whatever it says, since a stick or an
    // external drive can be pulled out.
    char real[PATH_MAX];
    if (realpath(sys.c_str(), real) != nullptr) {
        std::string devicePath = real;
        std::string disk = devicePath;
        if (Exists(devicePath + "/partition"))
            disk = devicePath.substr(0, devicePath.rfind('/'));
        device.removable = ReadSmallFile(disk + "/removable").rfind('1', 0) == 0 ||
                           devicePath.find("/usb") != std::string::npos;
    }
    device.label = LabelOf(device.id);
    return device;
}

std::string SysfsDeviceProbe::LabelOf(std::uint64_t id) {
    if (!labelsRead_) {
        labelsRead_ = true;
        const std::string folder = "/dev/disk/by-label/";
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* e = readdir(dir)) {
                if (e->d_name[0] == '.')
                    continue;
                struct stat st;
                if (stat((folder + e->d_name).c_str(), &st) == 0 && S_ISBLK(st.st_mode))
                    labels_.emplace_back(st.st_rdev, DecodeHexEscapes(e->d_name));
            }
            closedir(dir);
        }
    }
    for (const auto& [device, label] : labels_)
        if (device == id)
            return label;
    return {};
}

std::vector<DriveMapping> DriveMapFromMounts(const std::vector<MountEntry>& mounts,
                                             DeviceProbe& probe) {
    // A later mount on the same mount point hides the earlier ones; the map orders by mount
    // point, which keeps the letters stable.
    std::map<std::string, const MountEntry*> visible;
    for (const MountEntry& m : mounts)
        visible[m.mountPoint] = &m;

    std::vector<DriveMapping> drives;
    DriveMapping c{'c', DriveKind::Fixed, "/", ""};
    std::optional<std::uint64_t> rootDevice;
    if (auto it = visible.find("/"); it != visible.end()) {
        if (auto device = probe.Probe(*it->second)) {
            rootDevice = device->id;
            c.label = device->label;
        }
    }
    drives.push_back(c);

    struct Found {
        std::string mountPoint;
        BlockDevice device;
    };
    std::vector<Found> removable, fixed;
    std::vector<std::uint64_t> seen;
    for (const auto& [mountPoint, m] : visible) {
        // A mount that shows only a folder of its file system (a bind mount) is a second view of
        // a device that either has a letter already or should not get one for a part of it.
        if (mountPoint == "/" || m->root != "/")
            continue;
        // squashfs is a read-only image (a snap package, live media); a desktop mounts dozens of
        // them, and they hold nothing the user copies to or from.
        if (m->fsType == "squashfs")
            continue;
        auto device = probe.Probe(*m);
        if (!device || device->id == rootDevice)
            continue;
        if (std::find(seen.begin(), seen.end(), device->id) != seen.end())
            continue;
        seen.push_back(device->id);
        (device->removable ? removable : fixed).push_back({mountPoint, std::move(*device)});
    }

    // The first two removable disks are a: and b:; the fixed ones follow from d: on, and any
    // further removable disk after them, so that plugging in a third stick moves no fixed drive.
    char nextRemovable = 'a';
    char next = 'd';
    std::vector<Found> late;
    for (Found& r : removable) {
        if (nextRemovable <= 'b')
            drives.push_back({nextRemovable++, DriveKind::Removable, r.mountPoint, ""});
        else
            late.push_back(std::move(r));
    }
    for (Found& f : fixed) {
        if (next > 'z')
            break;
        drives.push_back({next++, DriveKind::Fixed, f.mountPoint, f.device.label});
    }
    for (Found& r : late) {
        if (next > 'z')
            break;
        drives.push_back({next++, DriveKind::Removable, r.mountPoint, ""});
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    return drives;
}

MountWatch::MountWatch() : fd_(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

bool MountWatch::Changed() {
    if (!fd_)
        return false;
    pollfd p{fd_.Get(), POLLPRI, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)) != 0;
}

std::string MountWatch::Read() {
    std::string text;
    if (!fd_ || lseek(fd_.Get(), 0, SEEK_SET) != 0)
        return text;
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd_.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace tavix
