#pragma once
// The checks of the target of a copy or a move before anything is written: whether its name is
// known to be free without a lookup of it, and whether what is there may be replaced; and the
// debris of killed copies in its folder, which goes before the first copy into it.

#include "linux/debris.h"
#include "linux/folder_names.h"
#include "linux/resolved_path.h"

#include <sys/stat.h>

namespace tavix {

// Whether the name of `r`, about to be made, is known to be free without a lookup of it on the
// disk: the folder's names, from its index or one reading of a small folder (folder_names.h),
// hold none like it. A copy or move into a folder asks for every new name, and a lookup of a
// missing name costs more than any other (the kernel makes and drops an entry for it each time)
// before the search of the folder that it needs all the same. When the name is not known to be
// free, the caller looks it up as any path.
struct NameCheck {
    bool free = false;
    bool folderTaken = false;
    struct stat folder {};
    // The folder's stat, when the check took it.
    const struct stat* Folder() const { return folderTaken ? &folder : nullptr; }
};
NameCheck CheckFreeName(const ResolvedPath& r, FolderNames& names);

// Refuses, before anything is written, a target that a file copy must not replace: a folder or
// a link to one, a system file, a write-protected file (write_protection.h). A link to a file
// may be replaced: the link itself gives way to the copy, and the file it points to, which may
// lie outside the folder the user sees, is never written.
void CheckReplaceable(const ResolvedPath& target);

// Removes the debris of killed copies (debris.h) from the target's folder, whose stat is `folder`
// when the caller has just taken it, unless `sweeper` swept it already. A folder that the open
// scope made holds none.
void SweepTargetFolder(const ResolvedPath& target, const struct stat* folder,
                       DebrisSweeper& sweeper);

} // namespace tavix
