#pragma once
// The debris of a copy that was killed while it wrote a hidden temporary file
// (temporary_file.h): nothing lists such a file, and it keeps its folder from being removed.
//
// A temporary file is held under an open-file-description lock from the moment it has a name
// until it is placed, so a file of the service's own name pattern whose lock can be taken has no
// writer any more: it is stale, and is removed while the lock is held. Any other file is never
// touched, also one that merely looks alike (".tavix-rename-PID.tmp" is the user's own file on
// its way to a new letter case).

#include <sys/stat.h>
#include <sys/types.h>

#include <set>
#include <string_view>
#include <utility>

namespace tavix {

// Whether `name` is of exactly the pattern of the service's temporary files,
// ".tavix-PID-N.tmp" with decimal numbers.
bool IsTemporaryName(std::string_view name);

// Takes the writer's lock of a temporary file just made and open for writing as `fd`. Where the
// file system keeps no such locks nobody can take one, so the file is never taken for debris
// there either.
void HoldAsWritten(int fd);

// Removes the stale temporary files of the open folder `folderFd` (opened for reading); true when
// it removed one.
bool RemoveDebris(int folderFd);

// Removes the debris of a folder when the service first copies into it within a folder scope, so
// that a command copying many files into one folder reads it once.
class DebrisSweeper {
public:
    // Sweeps the folder `at` (relative to `folderFd`), whose stat is `folder`, unless it was swept
    // since the last Forget.
    void SweepOnce(int folderFd, const char* at, const struct stat& folder);
    // Every folder is swept again at its next copy: the folder scope has ended.
    void Forget() { swept_.clear(); }

private:
    std::set<std::pair<dev_t, ino_t>> swept_;
};

} // namespace tavix
