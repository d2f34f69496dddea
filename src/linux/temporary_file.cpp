#include "linux/temporary_file.h"

#include "linux/debris.h"
#include "linux/file_identity.h"
#include "linux/fresh_lookup.h"
#include "linux/host_names.h"
#include "linux/no_replace_rename.h"
#include "linux/system_error.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tavix {

namespace {

// File systems that report every failed write by write itself (or only by fsync), never first at
// close: there an unnamed file may take its name before it is closed, as a link needs its open
// descriptor. Network and FUSE file systems write back at close and may fail there.
bool FailsNothingAtClose(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

constexpr int kUnnamedFlags = O_TMPFILE | O_WRONLY | O_CLOEXEC;

} // namespace

TemporaryNaming::TemporaryNaming() : pid_(getpid()) {}

std::string TemporaryNaming::FreshName() {
    return ".tavix-" + std::to_string(pid_) + "-" + std::to_string(++counter_) + ".tmp";
}

bool TemporaryNaming::CanLink(int folderFd, const char* folder) {
    Linking known = linking_.load();
    if (known != Linking::Unknown)
        return known != Linking::None;
    UniqueFd probe(openat(folderFd, folder, kUnnamedFlags, 0600));
    if (!probe)
        return false;
    HoldAsWritten(probe.Get());
    const std::string name = FreshName();
    const std::string at = folderFd == AT_FDCWD ? HostChildPath(folder, name) : name;
    for (Linking how : {Linking::EmptyPath, Linking::ProcFd}) {
        if (LinkBy(how, probe.Get(), folderFd, at.c_str()) == 0) {
            unlinkat(folderFd, at.c_str(), 0);
            linking_.store(how);
            return true;
        }
        // ENOENT is the refusal; anything else (a taken name, a full folder) tells nothing yet.
        if (errno != ENOENT)
            return false;
    }
    linking_.store(Linking::None);
    return false;
}

int TemporaryNaming::Link(int fd, int folderFd, const char* at) const {
    return LinkBy(linking_.load(), fd, folderFd, at);
}

int TemporaryNaming::LinkBy(Linking how, int fd, int folderFd, const char* at) {
    if (how == Linking::EmptyPath)
        return linkat(fd, "", folderFd, at, AT_EMPTY_PATH);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), folderFd, at, AT_SYMLINK_FOLLOW);
}

UniqueFd UnnamedFileMaker::Open(int folderFd, const char* at, const struct stat* folder,
                                bool& unsupported) {
    unsupported = false;
    if (naming_.CannotLink())
        return {};
    UniqueFd fd(openat(folderFd, at, kUnnamedFlags, 0600));
    if (!fd) {
        // The file system cannot, or the kernel is too old to know the flag (it then takes
        // it for a folder); any other failure the named file meets again and reports.
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return {};
    }
    // The file lies on the folder's file system, which a copy of many files into one folder
    // asks about once. Should the device number come to name another file system, one that
    // reports a failed write at close, the copy that was already linked is removed again
    // (TemporaryFile::ReplaceOnto), so nothing partial stays.
    const bool knownFileSystem = folder != nullptr && closeFailsNothingDevice_ == folder->st_dev;
    struct statfs fs;
    if (!knownFileSystem && (fstatfs(fd.Get(), &fs) != 0 || !FailsNothingAtClose(fs))) {
        unsupported = true;
        return {};
    }
    if (!knownFileSystem && folder != nullptr)
        closeFailsNothingDevice_ = folder->st_dev;
    if (!naming_.CanLink(folderFd, at))
        return {};
    return fd;
}

UniqueFd UnnamedFileMaker::OpenIn(const std::string& folderHost, int folderFd,
                                  const struct stat* folder) {
    if (!folderWithout_.empty() && folderHost == folderWithout_)
        return {};
    bool unsupported = false;
    UniqueFd fd =
        Open(folderFd, folderFd == AT_FDCWD ? folderHost.c_str() : ".", folder, unsupported);
    if (unsupported)
        folderWithout_ = folderHost;
    return fd;
}

TemporaryFile::TemporaryFile(const ResolvedPath& target, UnnamedFileMaker& maker,
                             const struct stat* folder)
    : naming_(maker.Naming()), folder_(target.Folder()), folderFd_(target.atFd),
      windows_(target.Windows()) {
    if (!target.exists)
        fd_ = maker.OpenIn(folder_, folderFd_, folder);
    if (!fd_)
        OpenNamed();
}

TemporaryFile::TemporaryFile(const ResolvedPath& target, TemporaryNaming& naming, UniqueFd unnamed)
    : naming_(naming), folder_(target.Folder()), folderFd_(target.atFd), windows_(target.Windows()),
      fd_(std::move(unnamed)) {}

TemporaryFile::~TemporaryFile() {
    if (!placed_ && !path_.empty())
        unlinkat(folderFd_, AtPath(), 0);
}

void TemporaryFile::OpenNamed() {
    // A fresh name for each attempt; O_EXCL settles any clash.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = HostChildPath(folder_, naming_.FreshName());
        fd_ = UniqueFd(openat(folderFd_, AtPath(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd_) {
            HoldAsWritten(fd_.Get());
            return;
        }
        if (errno != EEXIST)
            ThrowSystemError(errno, windows_, "open");
    }
    path_.clear();
    throw Error(ErrorKind::Exists, windows_, "no free temporary name");
}

const char* TemporaryFile::AtPath() const {
    return folderFd_ == AT_FDCWD ? path_.c_str() : path_.c_str() + NameOffset(path_);
}

bool TemporaryFile::LinkAs(const char* at) {
    if (naming_.Link(fd_.Get(), folderFd_, at) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    ThrowSystemError(errno, windows_, "link");
}

void TemporaryFile::Close() {
    if (!fd_.Close())
        ThrowSystemError(errno, windows_, "close");
}

UniqueFd TemporaryFile::CloseKeepingLock() {
    // The lock belongs to the open file, not to one descriptor: a second one keeps it while the
    // first is closed, and the close of each asks the file system for failed writes all the same.
    UniqueFd holder(dup(fd_.Get()));
    Close();
    return holder;
}

void TemporaryFile::CloseLinked(const ResolvedPath& target) {
    placed_ = true;
    // The file system reports nothing at close (UnnamedFileMaker::Open), but should it fail all
    // the same, the copy it placed is not trusted.
    if (!fd_.Close()) {
        int err = errno;
        unlinkat(folderFd_, target.AtPath(), 0);
        ThrowSystemError(err, windows_, "close");
    }
}

void TemporaryFile::CheckFolderReachable() {
    if (fstat(fd_.Get(), &written_) != 0)
        ThrowSystemError(errno, windows_, "fstat");
    struct stat kept;
    struct stat found;
    if (fstat(folderFd_, &kept) != 0)
        ThrowSystemError(errno, windows_, "fstat");
    const int err = StatByWholePath(folder_, found, 0);
    ThrowUnlessSame(err, found, kept);
}

void TemporaryFile::CheckReachable(const ResolvedPath& target, bool replacedNothing) const {
    // What the kept folder reached must be what the path reaches now. A drive that went away
    // while the command ran (a stick pulled out, lazily unmounted) leaves the kept folder writing
    // into a file system nobody can reach any more, where every copy would seem to succeed.
    struct stat found;
    const int err = StatByWholePath(target.host, found, AT_SYMLINK_NOFOLLOW);
    if (err == 0 && SameFile(found, written_))
        return;
    // A copy that replaced nothing is taken away again, but only while its name is still the
    // file written here.
    if (replacedNothing)
        RemoveWhileStill(target.atFd, target.AtPath(), written_);
    ThrowUnlessSame(err, found, written_);
}

void TemporaryFile::ThrowUnlessSame(int err, const struct stat& found,
                                    const struct stat& reached) const {
    if (err == 0 && SameFile(found, reached))
        return;
    if (err == ENOENT || err == ENOTDIR)
        throw Error(ErrorKind::NotReady, windows_, "the copy's path leads nowhere");
    if (err != 0)
        ThrowSystemError(err, windows_, "stat");
    throw Error(ErrorKind::Other, windows_, "the copy's path leads elsewhere");
}

void TemporaryFile::ReplaceOnto(const ResolvedPath& target, PlacementCheck& check) {
    const bool byPath = folderFd_ != AT_FDCWD && check.ByPath();
    if (byPath)
        CheckFolderReachable();
    if (path_.empty()) {
        if (LinkAs(target.AtPath())) {
            CloseLinked(target);
            if (byPath)
                CheckReachable(target, !target.exists);
            return;
        }
        // Something took the target's name since it was looked up: it is replaced in one step,
        // as an existing target is, by way of a hidden name, which it bears under the lock.
        HoldAsWritten(fd_.Get());
        for (int attempt = 0; path_.empty(); ++attempt) {
            if (attempt == 100)
                throw Error(ErrorKind::Exists, windows_, "no free temporary name");
            path_ = HostChildPath(folder_, naming_.FreshName());
            if (!LinkAs(AtPath()))
                path_.clear();
        }
    }
    const UniqueFd lock = CloseKeepingLock();
    if (renameat(folderFd_, AtPath(), target.atFd, target.AtPath()) != 0)
        ThrowSystemError(errno, windows_, "rename");
    placed_ = true;
    if (byPath)
        CheckReachable(target, !target.exists);
}

void TemporaryFile::PlaceAt(const ResolvedPath& target, PlacementCheck& check) {
    const bool byPath = folderFd_ != AT_FDCWD && check.ByPath();
    if (byPath)
        CheckFolderReachable();
    if (path_.empty()) {
        // A link never replaces: the check and the placing are one step.
        if (!LinkAs(target.AtPath()))
            throw Error(ErrorKind::Exists, windows_, "exists");
        CloseLinked(target);
        if (byPath)
            CheckReachable(target, true);
        return;
    }
    const UniqueFd lock = CloseKeepingLock();
    if (!RenameWithoutReplacingAt(folderFd_, AtPath(), target.atFd, target.AtPath(), windows_,
                                  false))
        throw Error(ErrorKind::Other, windows_, "the temporary file is on another file system");
    placed_ = true;
    if (byPath)
        CheckReachable(target, true);
}

} // namespace tavix
