// Renaming and moving, so that a file is never lost and never left in two places.
//
// Within one file system a rename is one step of the kernel. Across file systems a file is
// copied and then its origin is deleted; links there are moved as what the user sees, the
// content of the file they point to, since another file system (a FAT disk) may hold no link
// and a relative link would point elsewhere from its new folder. Folders are not moved across
// file systems here: the folder routines move them file by file.

#include "linux/byte_copy.h"
#include "linux/copy_origin.h"
#include "linux/copy_target.h"
#include "linux/file_identity.h"
#include "linux/linux_state.h"
#include "linux/moves_awaiting_flush.h"
#include "linux/no_replace_rename.h"
#include "linux/system_error.h"
#include "linux/temporary_file.h"
#include "linux/write_protection.h"
#include "text/text.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tavix {

namespace {

enum class Placement { KeepExisting, Replace };

// Whether `target` names the very entry `origin` is, spelled in another letter case. Either the
// search without case found the origin itself, or the file system ignores case on its own (FAT,
// a casefolded folder) and found it under the new spelling.
bool SameEntry(const ResolvedPath& origin, const ResolvedPath& target) {
    if (target.host == origin.host)
        return true;
    if (!SameFile(origin.st, target.st) || !EqualsNoCase(origin.Name(), target.Name()))
        return false;
    struct stat a, b;
    return stat(origin.Folder().c_str(), &a) == 0 && stat(target.Folder().c_str(), &b) == 0 &&
           SameFile(a, b);
}

// Whether `origin` is a link that leads to the file `target` is.
bool LinkTo(const ResolvedPath& origin, const ResolvedPath& target) {
    struct stat st;
    return S_ISLNK(origin.st.st_mode) && !S_ISLNK(target.st.st_mode) &&
           stat(origin.host.c_str(), &st) == 0 && SameFile(st, target.st);
}

// Changes the letter case of an entry's name.
void RenameCase(const ResolvedPath& origin, const ResolvedPath& target) {
    const std::string renamed = target.SpelledHost();
    const std::string windows = target.Windows();
    if (renamed == origin.host)
        return; // the same spelling: nothing to do
    const bool folder = S_ISDIR(origin.st.st_mode);
    if (target.host == origin.host) {
        // A file system that tells case apart: the new spelling is a free name.
        if (!RenameWithoutReplacing(origin.host, renamed, windows, folder))
            throw Error(ErrorKind::Other, windows, "another file system");
        return;
    }
    // A file system that ignores case sees the new spelling as taken by the entry itself, so
    // the name goes through a free temporary one.
    const std::string temporary =
        origin.Folder() + "/.tavix-rename-" + std::to_string(getpid()) + ".tmp";
    if (!RenameWithoutReplacing(origin.host, temporary, windows, folder))
        throw Error(ErrorKind::Other, windows, "another file system");
    try {
        if (!RenameWithoutReplacing(temporary, renamed, windows, folder))
            throw Error(ErrorKind::Other, windows, "another file system");
    } catch (const Error&) {
        std::rename(temporary.c_str(), origin.host.c_str());
        throw;
    }
}

// Refuses a move to another file system unless the origin can then be deleted: its folder
// must be writable, and in a sticky folder (/tmp) the file or the folder must be ours; the file
// must not be write-protected, nor immutable (checked once it is open). Checked before anything is
// replaced, so that the user is not left with the file in two places.
void CheckRemovable(const ResolvedPath& origin) {
    // The folder is looked at through its kept handle where a scope keeps one.
    const bool kept = origin.atFd != AT_FDCWD;
    const std::string folder = kept ? "." : origin.Folder();
    const int at = kept ? origin.atFd : AT_FDCWD;
    if (faccessat(at, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        ThrowSystemError(errno, origin.Windows(), "access");
    struct stat st;
    uid_t me = geteuid();
    if (fstatat(at, folder.c_str(), &st, 0) == 0 && (st.st_mode & S_ISVTX) != 0 && me != 0 &&
        st.st_uid != me && origin.st.st_uid != me)
        throw Error(ErrorKind::AccessDenied, origin.Windows(), "a sticky folder");
    RefuseWriteProtected(origin.atFd, origin.AtPath(), origin.st, origin.Windows());
}

// What a move across file systems takes from the service: the copiers of its own thread, the
// sweeper of the debris of killed copies, the check of placed copies, and, for a target on a
// removable disk, the moves that wait for it to be flushed, which may wait until the scope's
// caller finishes them when a scope is open.
struct MoveHelpers {
    ByteCopier& copier;
    UnnamedFileMaker& unnamed;
    DebrisSweeper& debris;
    PlacementCheck& placementCheck;
    MovesAwaitingFlush* awaitingFlush = nullptr;
    bool inScope = false;
};

// Puts the move of `origin` onto a removable disk among those that wait for the disk's flush,
// and finishes them now outside a scope or when they are enough; throws when the origin had to
// stay.
void AwaitFlush(const ResolvedPath& origin, const ResolvedPath& target, Placement placement,
                const MoveHelpers& helpers) {
    AwaitingMove move;
    if (fstatat(target.atFd, target.AtPath(), &move.copy, AT_SYMLINK_NOFOLLOW) != 0)
        ThrowSystemError(errno, target.Windows(), "lstat");
    move.originFolder = origin.atHandle;
    move.originAt = origin.AtPath();
    move.originWindows = origin.Windows();
    move.origin = origin.st;
    move.copyFolder = target.atHandle;
    move.copyFolderAt = target.atFd == AT_FDCWD ? target.Folder() : ".";
    move.copyAt = target.AtPath();
    move.replacedNothing = placement == Placement::KeepExisting;
    MovesAwaitingFlush& moves = *helpers.awaitingFlush;
    moves.Add(std::move(move));
    if (!helpers.inScope || moves.Full())
        moves.Finish();
    if (std::optional<Error> failure = moves.Claim(origin.Windows()))
        throw *failure;
}

// Moves a file to another file system: a complete copy is placed at the target, then the origin
// is deleted. The origin goes only once the copy is really there: reachable by its path, which a
// drive that went away no longer gives (placement_check.h), and on a removable disk written out to
// it (moves_awaiting_flush.h), so that a disk pulled out at once still holds it. When the origin
// cannot be deleted, a copy
// that replaced nothing is removed again, so the file stays where it was. A copy that replaced a
// target stays: removing it would lose the replaced file's place for nothing, and the origin is
// still whole. `folder` is the target folder's stat when the caller has just taken it.
void MoveAcross(const ResolvedPath& origin, const ResolvedPath& target, Placement placement,
                const MoveHelpers& helpers, const struct stat* folder = nullptr) {
    CheckRemovable(origin);
    OpenedFile source = OpenRegularFile(origin);
    int flags = 0;
    if (ioctl(source.fd.Get(), FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
        throw Error(ErrorKind::AccessDenied, origin.Windows(), "an immutable file");
    SweepTargetFolder(target, folder, helpers.debris);
    TemporaryFile temporary(target, helpers.unnamed, folder);
    helpers.copier.Copy(source, temporary.Fd(), temporary.Windows());
    if (placement == Placement::Replace)
        temporary.ReplaceOnto(target, helpers.placementCheck);
    else
        temporary.PlaceAt(target, helpers.placementCheck);
    if (helpers.awaitingFlush != nullptr) {
        AwaitFlush(origin, target, placement, helpers);
        return;
    }
    // Relative to the kept folders, as everything before: never through a folder swapped for a
    // link meanwhile.
    if (unlinkat(origin.atFd, origin.AtPath(), 0) != 0) {
        int err = errno;
        if (placement == Placement::KeepExisting)
            unlinkat(target.atFd, target.AtPath(), 0);
        ThrowSystemError(err, origin.Windows(), "unlink");
    }
}

// A move within one file system is one step: the file's bytes are done at once.
void CountMoved(WorkProgress& progress, const ResolvedPath& origin) {
    if (S_ISREG(origin.st.st_mode))
        progress.AddBytes(static_cast<std::uint64_t>(origin.st.st_size));
}

void CheckMovable(const ResolvedPath& origin) {
    if (!origin.exists)
        throw Error(ErrorKind::NotFound, origin.Windows(), "no such file");
    if (origin.IsRoot())
        throw Error(ErrorKind::InUse, origin.Windows(), "a drive's root");
}

} // namespace

void LinuxFileSystem::Rename(const std::string& from, const std::string& to) {
    State& state = *state_;
    state.progress.SafePoint(from);
    ResolvedPath origin = state.Resolve(from);
    CheckMovable(origin);
    ResolvedPath target = state.Parse(to);
    const NameCheck name = CheckFreeName(target, state.folderNames);
    if (!name.free)
        state.Locate(target);
    // A folder that moves is no longer where a scope found it.
    if (S_ISDIR(origin.st.st_mode))
        state.kept.Forget(origin.host);
    if (target.exists) {
        // As on Windows, a name taken in any letter case is taken, unless it is the origin's own.
        if (target.IsRoot() || !SameEntry(origin, target))
            throw Error(ErrorKind::Exists, to, "exists");
        RenameCase(origin, target);
        CountMoved(state.progress, origin);
        return;
    }
    const bool folder = S_ISDIR(origin.st.st_mode);
    if (RenameWithoutReplacingAt(origin.atFd, origin.AtPath(), target.atFd, target.AtPath(), to,
                                 folder)) {
        CountMoved(state.progress, origin);
        return;
    }
    if (folder)
        throw Error(ErrorKind::NotAFile, from, "a folder cannot move between disks");
    MoveAcross(origin, target, Placement::KeepExisting,
               {state.copier, state.unnamedFiles, state.debris, state.placementCheck,
                state.AwaitingFlushFor(target), state.kept.InScope()},
               name.Folder());
}

void LinuxFileSystem::MoveReplacing(const std::string& from, const std::string& to) {
    // Phases: check the origin (a file) and the target (a file that may be replaced); within one
    // file system, rename over the target in one step; across file systems, copy to a temporary
    // file beside the target, rename it over the target, then delete the origin.
    State& state = *state_;
    state.progress.SafePoint(from);
    ResolvedPath origin = state.Resolve(from);
    CheckMovable(origin);
    if (S_ISDIR(origin.st.st_mode))
        throw Error(ErrorKind::NotAFile, from, "a folder");
    ResolvedPath target = state.Resolve(to);
    CheckReplaceable(target);
    if (target.exists && SameEntry(origin, target)) {
        RenameCase(origin, target);
        CountMoved(state.progress, origin);
        return;
    }
    if (target.exists && (SameFile(origin.st, target.st) || LinkTo(origin, target))) {
        // Two names of one file: a rename would leave both; removing the origin's name leaves
        // the file at the target alone, as asked. So does a link that is moved onto the very
        // file it points to, which the user sees as that file: a rename would put the link in
        // the file's place, pointing to itself, and the file would be lost.
        RefuseWriteProtected(AT_FDCWD, origin.host.c_str(), origin.st, from);
        if (unlink(origin.host.c_str()) != 0)
            ThrowSystemError(errno, from, "unlink");
        CountMoved(state.progress, origin);
        return;
    }
    if (std::rename(origin.host.c_str(), target.host.c_str()) == 0) {
        CountMoved(state.progress, origin);
        return;
    }
    if (errno != EXDEV)
        ThrowSystemError(errno, to, "rename");
    MoveAcross(origin, target, Placement::Replace,
               {state.copier, state.unnamedFiles, state.debris, state.placementCheck,
                state.AwaitingFlushFor(target), state.kept.InScope()});
}

} // namespace tavix
