#include "linux/copy_target.h"

#include "linux/write_protection.h"
#include "text/text.h"

#include <fcntl.h>

namespace tavix {

NameCheck CheckFreeName(const ResolvedPath& r, FolderNames& names) {
    NameCheck check;
    if (r.IsRoot())
        return check;
    const bool kept = r.atFd != AT_FDCWD;
    if (r.ownNames && r.ownNames->folder && r.ownNames->names.insert(FoldCase(r.Name())).second) {
        // A folder the scope made, asked for a name it has not made yet: free, and which folder
        // it is was told by its first check. The name counts as made from now on, since the
        // caller makes it next or asks whether it may, so that a second check of it goes the
        // long way.
        check.folder = *r.ownNames->folder;
        check.folderTaken = true;
        check.free = true;
        return check;
    }
    const std::string host = r.Folder();
    if ((kept ? fstat(r.atFd, &check.folder) : stat(host.c_str(), &check.folder)) != 0 ||
        !S_ISDIR(check.folder.st_mode))
        return check;
    check.folderTaken = true;
    if (r.ownNames) {
        r.ownNames->folder = check.folder;
        if (r.ownNames->names.insert(FoldCase(r.Name())).second) {
            check.free = true;
            return check;
        }
    }
    check.free = names.PresenceOf(host, r.Name(), check.folder, kept ? r.atFd : -1) ==
                 FolderNames::Presence::Free;
    return check;
}

void CheckReplaceable(const ResolvedPath& target) {
    if (!target.exists)
        return;
    if (target.IsRoot())
        throw Error(ErrorKind::NotAFile, target.Windows(), "a drive's root");
    mode_t mode = target.st.st_mode;
    if (S_ISLNK(mode)) {
        struct stat st;
        if (fstatat(target.atFd, target.AtPath(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            throw Error(ErrorKind::NotAFile, target.Windows(), "a link to no file");
        return;
    }
    if (!S_ISREG(mode))
        throw Error(ErrorKind::NotAFile, target.Windows(), "not a regular file");
    RefuseWriteProtected(target.atFd, target.AtPath(), target.st, target.Windows());
}

void SweepTargetFolder(const ResolvedPath& target, const struct stat* folder,
                       DebrisSweeper& sweeper) {
    if (target.ownNames || target.IsRoot())
        return;
    const bool kept = target.atFd != AT_FDCWD;
    const std::string host = kept ? "." : target.Folder();
    struct stat taken;
    if (folder == nullptr) {
        if (fstatat(target.atFd, host.c_str(), &taken, 0) != 0)
            return;
        folder = &taken;
    }
    sweeper.SweepOnce(target.atFd, host.c_str(), *folder);
}

} // namespace tavix
