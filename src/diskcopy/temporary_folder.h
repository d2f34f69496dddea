#pragma once
// The temporary folder of Disk Copy in the Windows directory, and the mark it carries once the
// first erasure has begun. From then on the folder may hold the only copy of a source disk's
// files (the disk erased may be the source itself), so a folder with the mark is never deleted:
// a Disk Copy that finds one left over renames it aside and goes on with a new one. The mark is a
// hidden folder inside it, which the tree routines neither copy nor delete.

#include "services/file_system.h"

#include <string>

namespace tavix {

class TemporaryFolder {
public:
    TemporaryFolder(FileSystem& fs, const std::string& windowsDir);

    const std::string& Path() const { return path_; }
    bool Exists();
    // Whether the folder carries the mark; true as well when that cannot be told.
    bool Marked();
    // Marks the folder, then writes everything cached for its drive to the disk, so that the
    // folder's files and the mark are on the disk before any other disk is erased.
    void Mark();
    // Takes the mark away, once no disk needs the folder any more.
    void Unmark();
    // Renames the folder to the first free name of its series beside it (TVHandler000002 after
    // TVHandler000001), mark and all, and returns the new path.
    std::string SetAside();

private:
    FileSystem& fs_;
    std::string windowsDir_; // with its "\" at the end
    std::string path_;
    std::string mark_;
};

} // namespace tavix
