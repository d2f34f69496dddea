#include "diskcopy/disk_checks.h"

#include "text/text.h"

#include <string_view>
#include <unordered_map>

namespace tavix {

namespace {

// The messages, each of which names what the disk cannot hold and says that it was left alone.
const std::string kNotErased = "\rThe disk was not erased.";

std::string DoesNotFit() {
    return "The files of the source disk do not fit on this disk." + kNotErased;
}
std::string TooLargeForFat(const std::string& file) {
    return file + " is 4 GB or larger, more than a FAT disk holds in one file." + kNotErased;
}
std::string NameRefused(const std::string& entry, const std::string& fileSystem) {
    return "The name of " + entry + " cannot be used on this " + fileSystem + " disk." + kNotErased;
}
std::string NamesOne(const std::string& first, const std::string& second,
                     const std::string& fileSystem) {
    return first + " and " + second + " differ only in case, which this " + fileSystem +
           " disk ignores." + kNotErased;
}

// A FAT file's size is held in 32 bits.
constexpr std::uint64_t kFatFileLimit = std::uint64_t{1} << 32;

// How the program's names carry a "\" of a host name (file_system.h).
constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";

std::string NameOf(FileSystemKind kind) {
    return kind == FileSystemKind::Fat ? "FAT" : "exFAT";
}

std::string_view LastName(std::string_view path) {
    const std::size_t cut = path.rfind('\\');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t cut = path.rfind('\\');
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

// FAT and exFAT refuse the control characters and the nine that Windows reserves, and drop a
// point or a blank at the end of a name, which then names another file.
bool RefusedName(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            return true;
    return name.empty() || name.find(kBackslashStandIn) != std::string_view::npos ||
           name.back() == '.' || name.back() == ' ';
}

class DiskCheck {
public:
    DiskCheck(const DriveFormat& disk, const std::string& sourceRoot)
        : disk_(disk), sourceRoot_(sourceRoot),
          unit_(disk.allocationUnit > 0 ? disk.allocationUnit : 1) {}

    std::optional<std::string> FirstProblem(const TreeManifest& manifest) {
        std::uint64_t room = 0;
        for (const TreeEntry& entry : manifest.entries) {
            if (disk_.kind != FileSystemKind::Other)
                if (std::optional<std::string> problem = ProblemOf(entry))
                    return problem;
            room += entry.folder ? unit_ : (entry.size + unit_ - 1) / unit_ * unit_;
        }
        if (room > disk_.capacity)
            return DoesNotFit();
        return std::nullopt;
    }

private:
    // What FAT or exFAT cannot hold of one entry.
    std::optional<std::string> ProblemOf(const TreeEntry& entry) {
        const std::string path = PathUnder(sourceRoot_, entry);
        if (disk_.kind == FileSystemKind::Fat && !entry.folder && entry.size >= kFatFileLimit)
            return TooLargeForFat(path);
        const std::string_view name = LastName(entry.path);
        if (RefusedName(name))
            return NameRefused(path, NameOf(disk_.kind));
        // Two entries are one to the disk when their names are one in the same folder.
        std::string key = std::string(FolderOf(entry.path)) + "\\" + FoldCaseFully(name);
        const auto [met, first] = namesMet_.emplace(std::move(key), path);
        if (!first)
            return NamesOne(met->second, path, NameOf(disk_.kind));
        return std::nullopt;
    }

    const DriveFormat& disk_;
    const std::string& sourceRoot_;
    const std::uint64_t unit_;
    // The path of each entry met, by its folder and its fully folded name.
    std::unordered_map<std::string, std::string> namesMet_;
};

} // namespace

std::optional<std::string> FirstThingTheDiskCannotHold(const TreeManifest& manifest,
                                                       const DriveFormat& disk,
                                                       const std::string& sourceRoot) {
    return DiskCheck(disk, sourceRoot).FirstProblem(manifest);
}

} // namespace tavix
