// The operations on single files and folders: length, existence query, copy, delete, make and
// remove folder.

#include "linux/copies_ahead.h"
#include "linux/copy_origin.h"
#include "linux/copy_target.h"
#include "linux/debris.h"
#include "linux/folder_entries.h"
#include "linux/linux_state.h"
#include "linux/system_error.h"
#include "linux/temporary_file.h"
#include "linux/write_protection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace tavix {

namespace {

// What an existing entry is as the program sees it: a link counts as what it points to.
EntryType TypeOfEntry(const ResolvedPath& r) {
    struct stat st = r.st;
    if (S_ISLNK(st.st_mode) && stat(r.host.c_str(), &st) != 0)
        return EntryType::Other;
    return TypeOfMode(st.st_mode);
}

// Removes the debris of killed copies from the folder `r`, opened without following a link;
// true when there was any.
bool RemoveDebrisIn(const ResolvedPath& r) {
    UniqueFd fd(openat(r.atFd, r.AtPath(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return fd && RemoveDebris(fd.Get());
}

} // namespace

std::uint64_t LinuxFileSystem::FileLen(const std::string& path) {
    ResolvedPath r = state_->Resolve(path);
    if (!r.exists)
        throw Error(ErrorKind::NotFound, path, "no such file");
    struct stat st = r.st;
    if (S_ISLNK(st.st_mode) && (!r.FollowsLastLink() || stat(r.host.c_str(), &st) != 0))
        throw Error(ErrorKind::NotAFile, path, "a link that leads nowhere, or inside a tree");
    if (!S_ISREG(st.st_mode))
        throw Error(ErrorKind::NotAFile, path, "not a regular file");
    return static_cast<std::uint64_t>(st.st_size);
}

std::string LinuxFileSystem::DirQuery(const std::string& path, QueryAttr attr) {
    ResolvedPath r;
    try {
        // The existence test of a copy into a folder it fills asks for names that are free.
        r = state_->Parse(path);
        if (CheckFreeName(r, state_->folderNames).free)
            return {};
        state_->Locate(r);
    } catch (const Error& error) {
        // A folder on the way that is missing, or is a file, means there is no file there; a
        // drive that cannot be reached is the caller's failure.
        if (error.Kind() == ErrorKind::NotFound || error.Kind() == ErrorKind::NotADirectory)
            return {};
        throw;
    }
    if (!r.exists || r.IsRoot())
        return {};
    std::string_view name = r.Name();
    switch (TypeOfEntry(r)) {
    case EntryType::File:
        if (name.front() == '.')
            return {}; // hidden
        return WindowsName(name);
    case EntryType::Directory:
        // A folder answers by its name whatever its attributes: renaming an open folder needs
        // the name to cut it off the folder's path.
        if (attr == QueryAttr::Directory)
            return WindowsName(name);
        return {};
    case EntryType::Other:
        return {}; // a system file
    }
    return {};
}

// Phases: find the origin, a regular file only; find the target, where an existing file in any
// letter case is the one replaced; copy into a temporary file beside the target, unless a worker
// already did (copies_ahead.h); give it the target's name where a look-up by its path finds it
// (temporary_file.h). No fsync: Disk Copy flushes a removable disk as a whole.
void LinuxFileSystem::CopyFileOnce(const std::string& from, const std::string& to) {
    State& state = *state_;
    ResolvedPath origin = state.Resolve(from);
    ResolvedPath target = state.Parse(to);
    std::optional<CopiedAhead> ahead = state.copiesAhead.Take(origin.host, target.host);
    const struct stat now = RegularFileStat(origin);
    OpenedFile source;
    if (!ahead)
        source = OpenRegularFile(origin, &now);
    const NameCheck name = CheckFreeName(target, state.folderNames);
    if (!name.free)
        state.Locate(target);
    CheckReplaceable(target);
    SweepTargetFolder(target, name.Folder(), state.debris);
    // A copy ahead is used only while it is a copy of the origin as it is now, in the folder
    // that holds the target now.
    if (ahead && name.folderTaken && ahead->Matches(now, name.folder)) {
        // Placing it is the copy's one step, and its bytes count then: the stop asked for
        // before keeps it from being placed, as a copy in its turn stops at its first chunk.
        state.progress.SafePoint(to);
        TemporaryFile temporary(target, state.temporaryNaming, std::move(ahead->copy));
        temporary.ReplaceOnto(target, state.placementCheck);
        state.progress.AddBytes(static_cast<std::uint64_t>(now.st_size));
        return;
    }
    if (!source.fd)
        source = OpenRegularFile(origin, &now);
    TemporaryFile temporary(target, state.unnamedFiles, name.Folder());
    state.copier.Copy(source, temporary.Fd(), temporary.Windows());
    temporary.ReplaceOnto(target, state.placementCheck);
}

void LinuxFileSystem::FileCopy(const std::string& from, const std::string& to) {
    try {
        CopyFileOnce(from, to);
    } catch (const Error& error) {
        // The copies made ahead of their turn hold room on the disk that this copy may have
        // lacked; without them it has the room it would have had.
        if (error.Kind() != ErrorKind::DiskFull || !state_->copiesAhead.HoldRoom())
            throw;
        state_->copiesAhead.Stop();
        CopyFileOnce(from, to);
    }
}

void LinuxFileSystem::Kill(const std::string& path) {
    // The name is taken literally: a "*" in it is a character, never a wildcard. unlink removes
    // a link itself, never the file it points to. The name is found as spelled first, with one
    // lstat, and looked up without regard to case only when it is missing: a tree of thousands
    // of files is deleted with a look and one removal per file. The look keeps a folder and a
    // write-protected file.
    state_->progress.SafePoint(path);
    ResolvedPath r = state_->Parse(path);
    if (r.IsRoot())
        throw Error(ErrorKind::NotAFile, path, "a drive's root");
    state_->Locate(r);
    if (!r.exists)
        throw Error(ErrorKind::NotFound, path, "no such file");
    if (S_ISDIR(r.st.st_mode))
        throw Error(ErrorKind::NotAFile, path, "a folder");
    RefuseWriteProtected(r.atFd, r.AtPath(), r.st, path);
    if (unlinkat(r.atFd, r.AtPath(), 0) != 0)
        ThrowSystemError(errno, path, "unlink");
}

void LinuxFileSystem::MkDir(const std::string& path) {
    ResolvedPath r = state_->Parse(path);
    if (!CheckFreeName(r, state_->folderNames).free)
        state_->Locate(r);
    if (r.exists)
        throw Error(ErrorKind::Exists, path, "exists");
    if (mkdirat(r.atFd, r.AtPath(), 0777) != 0)
        ThrowSystemError(errno, path, "mkdir");
    // A tree copy makes a folder to fill it next: inside a scope it is kept from the start,
    // unless something else took its place at once.
    if (state_->kept.InScope()) {
        UniqueFd fd(openat(r.atFd, r.AtPath(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd)
            state_->kept.KeepMade(path, std::move(r), std::move(fd));
    }
}

void LinuxFileSystem::RmDir(const std::string& path) {
    // As spelled first, as Kill does. rmdir refuses a link to a folder (ENOTDIR) without
    // following it. The origins of moves that wait for a disk's flush may be in the folder: they
    // go first, or stay and keep it.
    state_->awaitingFlush.Finish();
    ResolvedPath r = state_->Parse(path);
    if (r.IsRoot())
        throw Error(ErrorKind::InUse, path, "a drive's root");
    int err = unlinkat(r.atFd, r.AtPath(), AT_REMOVEDIR) == 0 ? 0 : errno;
    if (err == ENOENT) {
        state_->Locate(r);
        if (!r.exists)
            throw Error(ErrorKind::NotFound, path, "no such folder");
        if (!S_ISDIR(r.st.st_mode))
            throw Error(ErrorKind::NotADirectory, path, "not a folder");
        err = unlinkat(r.atFd, r.AtPath(), AT_REMOVEDIR) == 0 ? 0 : errno;
    }
    // A folder that holds only the debris of killed copies (debris.h) is empty to the user, who
    // cannot see it: the debris goes, and the folder with it.
    if ((err == EEXIST || err == ENOTEMPTY) && RemoveDebrisIn(r))
        err = unlinkat(r.atFd, r.AtPath(), AT_REMOVEDIR) == 0 ? 0 : errno;
    if (err == 0) {
        state_->kept.Forget(r.host);
        return;
    }
    if (err == EEXIST || err == ENOTEMPTY)
        throw Error(ErrorKind::NotEmpty, path, "not empty");
    ThrowSystemError(err, path, "rmdir");
}

} // namespace tavix
