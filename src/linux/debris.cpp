#include "linux/debris.h"

#include "linux/copy_origin.h"
#include "linux/file_identity.h"
#include "linux/folder_entries.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tavix {

namespace {

constexpr std::string_view kPrefix = ".tavix-";
constexpr std::string_view kSuffix = ".tmp";

// Whether `text` is a run of decimal digits, and not empty.
bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Takes a lock of the whole open file of type `type`; false when another open file holds one
// that conflicts.
bool LockWhole(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Removes the temporary file `name` of the open folder `folderFd` when no writer holds it.
bool RemoveIfStale(int folderFd, const char* name) {
    struct stat seen;
    if (fstatat(folderFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return false;
    // A read lock is enough to tell: a writer holds the write lock from the file's first moment,
    // and while the read lock is held no writer can take it. It also needs no permission to
    // write, which a copy of a read-only file no longer gives.
    UniqueFd fd = OpenForReading(folderFd, name, /*followLink=*/false);
    struct stat opened;
    if (!fd || fstat(fd.Get(), &opened) != 0 || !SameFile(opened, seen) ||
        !LockWhole(fd.Get(), F_RDLCK))
        return false;
    // The name must still be the file whose lock is held.
    return RemoveWhileStill(folderFd, name, opened);
}

} // namespace

bool IsTemporaryName(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    const std::string_view numbers =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && AllDigits(numbers.substr(0, dash)) &&
           AllDigits(numbers.substr(dash + 1));
}

void HoldAsWritten(int fd) {
    static_cast<void>(LockWhole(fd, F_WRLCK));
}

bool RemoveDebris(int folderFd) {
    // The names are gathered first, so that the folder does not change while it is read.
    std::vector<std::string> candidates;
    EntryReader reader;
    reader.ForEach(folderFd, [&](const char* name, unsigned char type) {
        if ((type == DT_REG || type == DT_UNKNOWN) && IsTemporaryName(name))
            candidates.emplace_back(name);
    });
    bool removed = false;
    for (const std::string& name : candidates)
        removed = RemoveIfStale(folderFd, name.c_str()) || removed;
    return removed;
}

void DebrisSweeper::SweepOnce(int folderFd, const char* at, const struct stat& folder) {
    if (!swept_.emplace(folder.st_dev, folder.st_ino).second)
        return;
    UniqueFd fd(openat(folderFd, at, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened;
    // Only the very folder the copy goes into.
    if (fd && fstat(fd.Get(), &opened) == 0 && SameFile(opened, folder))
        RemoveDebris(fd.Get());
}

} // namespace tavix
