/*
 * Keeps one list of drives and answers lookups in it by letter or by host path. The list is either
 * a copy of the caller's fixed map or built from the mount table, and then only Follow brings it
 * up to date. A reload replaces the whole list, so a pointer from Drive must not be kept across
 * Follow.
 */
#include "linux/drive_map.h"

#include "linux/host_names.h"

#include <algorithm>
#include <cctype>

namespace tavix {

namespace {

// The cast matters because tolower is undefined for a negative char.
char LowerLetter(char letter) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

// A host path as the drive map compares it: every run of "/" written once, none at the end.
// Paths from the environment (XDG_DATA_HOME, HOME) may be written with doubled slashes.
std::string PlainHostPath(std::string_view path) {
    std::string plain;
    plain.reserve(path.size());
    // "/home//u/" becomes "/home/u/" here; the last slash goes below.
    for (char c : path)
        if (c != '/' || plain.empty() || plain.back() != '/')
            plain += c;
    return WithoutTrailingSlashes(std::move(plain));
}

} // namespace

DriveMap::DriveMap(const std::optional<std::vector<DriveMapping>>& fixed) {
    if (fixed) {
        drives_ = *fixed;
        for (DriveMapping& d : drives_) {
            d.letter = LowerLetter(d.letter);
            d.hostRoot = WithoutTrailingSlashes(d.hostRoot);
        }
        std::sort(drives_.begin(), drives_.end(),
                  [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
        // Both watches stay null, which marks the map as fixed for Follow and NoticeDescriptor.
        return;
    }
    watch_ = std::make_unique<MountWatch>();
    notice_ = std::make_unique<MountWatch>();
    Load();
}

void DriveMap::Load() {
    std::string text = watch_->Read();
    SysfsDeviceProbe probe;
    drives_ = DriveMapFromMounts(ParseMountInfo(text), probe);
}

bool DriveMap::Follow() {
    if (!watch_ || !watch_->Changed())
        return false;
    Load();
    return true;
}

const DriveMapping* DriveMap::Drive(char letter) const {
    letter = LowerLetter(letter);
    for (const DriveMapping& d : drives_)
        if (d.letter == letter)
            return &d;
    return nullptr;
}

std::optional<std::string> DriveMap::WindowsPath(std::string_view hostPath) const {
    std::string host = PlainHostPath(hostPath);
    const DriveMapping* best = nullptr;
    for (const DriveMapping& d : drives_) {
        const std::string& root = d.hostRoot;
        // The slash test keeps "/mnt/database" off a drive rooted at "/mnt/data". The root "/"
        // needs its own case, since no second slash follows it.
        bool inside = host == root || (root == "/" && host.front() == '/') ||
                      (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                       host[root.size()] == '/');
        // Of two drives with the same root, the earlier in the list wins.
        if (inside && (best == nullptr || root.size() > best->hostRoot.size()))
            best = &d;
    }
    if (best == nullptr)
        return std::nullopt;
    return WindowsPathOf(best->letter, host, best->hostRoot.size());
}

} // namespace tavix
