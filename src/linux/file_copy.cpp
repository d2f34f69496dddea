#include "linux/file_copy.h"

#include "linux/host_names.h"
#include "linux/system_error.h"
#include "text/text.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace tavix {

namespace {

constexpr std::size_t kKernelCopyChunk = std::size_t{1} << 30;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

bool KernelCopyUnsupported(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM || err == ETXTBSY;
}

// A file system where a reflink failed as unsupported: its files share no blocks with any other
// file, and asking again for each file of a tree would cost a call each. A wrong guess (the
// device number now names another file system) costs only the reflink; copy_file_range still
// shares blocks where the file system can.
thread_local dev_t t_noReflinkDevice = 0;
thread_local bool t_noReflinkKnown = false;

// Copies the bytes [at, end) to the same place in `to`, inside the kernel where it can.
void CopyRange(int from, int to, off_t at, off_t end, std::vector<char>& buffer,
               const std::string& windowsPath) {
    while (at < end) {
        off_t in = at;
        off_t out = at;
        ssize_t n = copy_file_range(from, &in, to, &out, static_cast<std::size_t>(end - at), 0);
        if (n > 0) {
            at += n;
            continue;
        }
        // Nothing at all: the file shrank meanwhile (CopyContents finds that out), or it gives
        // its content to read alone; read says which.
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (!KernelCopyUnsupported(errno))
            ThrowSystemError(errno, windowsPath, "copy_file_range");
        break;
    }
    if (buffer.size() < kBufferSize)
        buffer.resize(kBufferSize);
    while (at < end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
        ssize_t n = pread(from, buffer.data(), want, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSystemError(errno, windowsPath, "read");
        if (n == 0)
            return;
        for (ssize_t done = 0; done < n;) {
            ssize_t w =
                pwrite(to, buffer.data() + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                ThrowSystemError(errno, windowsPath, "write");
            done += w;
        }
        at += n;
    }
}

// A file with fewer blocks than its length needs has holes (a disk image, a database). Neither
// copy_file_range nor read/write tells a hole from written zeros: both would write gigabytes of
// zeros for a file that holds a few megabytes, and fill the target with them.
bool HasHoles(const struct stat& st) {
    return static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
}

// Copies only the data of a file with holes, region by region as SEEK_DATA and SEEK_HOLE find
// them, and gives the copy the file's length, so that the holes stay holes where the target's
// file system keeps them. False, with nothing copied and the file's offset back at its start,
// where the file system shows no hole within the length: it cannot tell, or the file only
// counts no blocks (the files of /sys report a length their content does not fill).
bool CopyDataRegions(int from, int to, std::uint64_t size, std::vector<char>& buffer,
                     const std::string& windowsPath) {
    const off_t end = static_cast<off_t>(size);
    const off_t firstHole = lseek(from, 0, SEEK_HOLE);
    if (firstHole < 0 || firstHole >= end) {
        if (lseek(from, 0, SEEK_SET) != 0)
            ThrowSystemError(errno, windowsPath, "lseek");
        return false;
    }
    for (off_t at = 0; at < end;) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // nothing but a hole up to the end
        if (data < 0)
            ThrowSystemError(errno, windowsPath, "lseek");
        if (data >= end)
            break;
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            ThrowSystemError(errno, windowsPath, "lseek");
        hole = std::min(hole, end);
        CopyRange(from, to, data, hole, buffer, windowsPath);
        at = hole;
    }
    if (ftruncate(to, end) != 0)
        ThrowSystemError(errno, windowsPath, "ftruncate");
    return true;
}

// The fastest way that works: a reflink shares the blocks on file systems that can (btrfs, XFS)
// and costs nothing; copy_file_range copies inside the kernel; read/write with a large buffer
// works everywhere. Each one goes on from where the one before stopped, since they share the
// files' offsets. A file that says it is empty goes the read/write way at once: it costs one
// read, and the files of /proc say so while they have content. A file with holes is copied
// region by region instead, when no reflink shared its blocks.
void CopyData(const OpenedFile& source, int to, std::vector<char>& buffer,
              const std::string& windowsPath) {
    const int from = source.fd.Get();
    const std::uint64_t size = static_cast<std::uint64_t>(source.st.st_size);
    const bool reflinkRefused = t_noReflinkKnown && t_noReflinkDevice == source.st.st_dev;
    if (size > 0 && !reflinkRefused) {
        if (ioctl(to, FICLONE, from) == 0)
            return;
        // Only a file system without reflinks says this; another device (EXDEV) may have them.
        if (errno == EOPNOTSUPP) {
            t_noReflinkDevice = source.st.st_dev;
            t_noReflinkKnown = true;
        }
    }
    if (size > 0 && HasHoles(source.st) && CopyDataRegions(from, to, size, buffer, windowsPath))
        return;

    std::uint64_t copied = 0;
    while (size > 0) {
        ssize_t n = copy_file_range(from, nullptr, to, nullptr, kKernelCopyChunk, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            // The size the file had when it was opened is the copy; asking on for the end
            // would cost a call per file.
            if (copied >= size)
                return;
            continue;
        }
        if (n == 0 && copied > 0)
            return; // the file shrank meanwhile
        // The files of /sys report a size but give nothing to copy_file_range.
        if (n == 0 || KernelCopyUnsupported(errno))
            break;
        if (errno != EINTR)
            ThrowSystemError(errno, windowsPath, "copy_file_range");
    }

    if (buffer.size() < kBufferSize)
        buffer.resize(kBufferSize);
    for (;;) {
        ssize_t n = read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSystemError(errno, windowsPath, "read");
        if (n == 0)
            return;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                ThrowSystemError(errno, windowsPath, "write");
            done += w;
        }
    }
}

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

// The device of the last folder whose file system passed FailsNothingAtClose. Should the number
// come to name another file system, one that reports a failed write at close, the copy that was
// already linked is removed again (TemporaryFile::ReplaceOnto), so nothing partial stays.
thread_local dev_t t_closeFailsNothingDevice = 0;
thread_local bool t_closeFailsNothingKnown = false;

// How an unnamed file is given a name. The kernel links an open file itself (AT_EMPTY_PATH) for
// root, and since Linux 6.10 for the process that opened it; elsewhere the link goes through
// /proc/self/fd; with neither, copies use named temporary files. The same for the whole process,
// so it is found out once, on a file of its own.
enum class Linking { Unknown, EmptyPath, ProcFd, None };
std::atomic<Linking> g_linking{Linking::Unknown};

int LinkOpenFile(int fd, int folderFd, const char* at, Linking how) {
    if (how == Linking::EmptyPath)
        return linkat(fd, "", folderFd, at, AT_EMPTY_PATH);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), folderFd, at, AT_SYMLINK_FOLLOW);
}

std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    static const pid_t pid = getpid();
    return ".tavix-" + std::to_string(pid) + "-" + std::to_string(++counter) + ".tmp";
}

// Whether unnamed files can be linked in this process, tried once on an empty unnamed file in
// `folder` that is linked under a hidden name and removed again.
bool KnowHowToLink(int folderFd, const char* folder) {
    Linking known = g_linking.load();
    if (known != Linking::Unknown)
        return known != Linking::None;
    UniqueFd probe(openat(folderFd, folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!probe)
        return false;
    const std::string name = TemporaryName();
    const std::string at = folderFd == AT_FDCWD ? HostChildPath(folder, name) : name;
    for (Linking how : {Linking::EmptyPath, Linking::ProcFd}) {
        if (LinkOpenFile(probe.Get(), folderFd, at.c_str(), how) == 0) {
            unlinkat(folderFd, at.c_str(), 0);
            g_linking.store(how);
            return true;
        }
        // ENOENT is the refusal; anything else (a taken name, a full folder) tells nothing yet.
        if (errno != ENOENT)
            return false;
    }
    g_linking.store(Linking::None);
    return false;
}

// The last folder where the file system could make no unnamed file, so that a copy of many files
// into it does not ask again for each one.
class FoldersWithoutUnnamedFiles {
public:
    bool Has(const ResolvedPath& target) const {
        return !folder_.empty() && target.Folder() == folder_;
    }
    void Add(const ResolvedPath& target) { folder_ = target.Folder(); }

private:
    std::string folder_;
};
thread_local FoldersWithoutUnnamedFiles g_noUnnamedFiles;

bool NoHardLinks(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

} // namespace

NameCheck CheckFreeName(const ResolvedPath& r, FolderNames& names) {
    NameCheck check;
    if (r.IsRoot())
        return check;
    const std::string host = r.Folder();
    const bool kept = r.atFd != AT_FDCWD;
    if ((kept ? fstat(r.atFd, &check.folder) : stat(host.c_str(), &check.folder)) != 0 ||
        !S_ISDIR(check.folder.st_mode))
        return check;
    check.folderTaken = true;
    if (r.ownNames) {
        // The caller makes the name next, or asks whether it may: either way it counts as
        // made, so that a second check of it goes the long way.
        if (r.ownNames->insert(FoldCase(r.Name())).second) {
            check.free = true;
            return check;
        }
    }
    check.free = names.PresenceOf(host, r.Name(), check.folder, kept ? r.atFd : -1) ==
                 FolderNames::Presence::Free;
    return check;
}

struct stat RegularFileStat(const ResolvedPath& source) {
    if (!source.exists)
        throw Error(ErrorKind::NotFound, source.Windows(), "no such file");
    struct stat st = source.st;
    // Where links are not followed (inside a tree), a link is no file to read.
    if (S_ISLNK(st.st_mode) && (!source.FollowsLastLink() || stat(source.host.c_str(), &st) != 0))
        throw Error(ErrorKind::NotAFile, source.Windows(),
                    "a link that leads nowhere, or in a tree");
    if (!S_ISREG(st.st_mode))
        throw Error(ErrorKind::NotAFile, source.Windows(), "not a regular file");
    return st;
}

UniqueFd OpenForReading(int folderFd, const char* at, bool followLink) {
    // O_NONBLOCK still guards the open itself, should a FIFO take the file's place meanwhile,
    // and O_NOFOLLOW a link inside a tree.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    return UniqueFd(openat(folderFd, at, flags));
}

OpenedFile OpenRegularFile(const ResolvedPath& source, const struct stat* checked) {
    if (checked == nullptr)
        RegularFileStat(source);
    OpenedFile file;
    file.fd = OpenForReading(source.atFd, source.AtPath(), source.FollowsLastLink());
    if (!file.fd)
        ThrowSystemError(errno, source.Windows(), "open");
    if (fstat(file.fd.Get(), &file.st) != 0)
        ThrowSystemError(errno, source.Windows(), "fstat");
    if (!S_ISREG(file.st.st_mode))
        throw Error(ErrorKind::NotAFile, source.Windows(), "not a regular file");
    return file;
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
    if (faccessat(target.atFd, target.AtPath(), W_OK, AT_EACCESS) != 0)
        ThrowSystemError(errno, target.Windows(), "access");
}

TemporaryFile::TemporaryFile(const ResolvedPath& target, const struct stat* folder)
    : folder_(target.Folder()), folderFd_(target.atFd), windows_(target.Windows()) {
    if (target.exists || !OpenUnnamed(target, folder))
        OpenNamed();
}

TemporaryFile::~TemporaryFile() {
    if (!placed_ && !path_.empty())
        unlinkat(folderFd_, AtPath(), 0);
}

UniqueFd OpenUnnamedFile(int folderFd, const char* at, const struct stat* folder,
                         bool& unsupported) {
    unsupported = false;
    if (g_linking.load() == Linking::None)
        return {};
    UniqueFd fd(openat(folderFd, at, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd) {
        // The file system cannot, or the kernel is too old to know the flag (it then takes
        // it for a folder); any other failure the named file meets again and reports.
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return {};
    }
    // The file lies on the folder's file system, which a copy of many files into one folder
    // asks about once.
    const bool knownFileSystem = folder != nullptr && t_closeFailsNothingKnown &&
                                 t_closeFailsNothingDevice == folder->st_dev;
    struct statfs fs;
    if (!knownFileSystem && (fstatfs(fd.Get(), &fs) != 0 || !FailsNothingAtClose(fs))) {
        unsupported = true;
        return {};
    }
    if (!knownFileSystem && folder != nullptr) {
        t_closeFailsNothingDevice = folder->st_dev;
        t_closeFailsNothingKnown = true;
    }
    if (!KnowHowToLink(folderFd, at))
        return {};
    return fd;
}

TemporaryFile::TemporaryFile(const ResolvedPath& target, UniqueFd unnamed)
    : folder_(target.Folder()), folderFd_(target.atFd), windows_(target.Windows()),
      fd_(std::move(unnamed)) {}

bool TemporaryFile::OpenUnnamed(const ResolvedPath& target, const struct stat* folder) {
    if (g_noUnnamedFiles.Has(target))
        return false;
    bool unsupported = false;
    fd_ = OpenUnnamedFile(folderFd_, folderFd_ == AT_FDCWD ? folder_.c_str() : ".", folder,
                          unsupported);
    if (unsupported)
        g_noUnnamedFiles.Add(target);
    return static_cast<bool>(fd_);
}

void TemporaryFile::OpenNamed() {
    // The process id keeps two programs apart, the counter one program's copies; O_EXCL
    // settles any clash.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = HostChildPath(folder_, TemporaryName());
        fd_ = UniqueFd(openat(folderFd_, AtPath(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd_)
            return;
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
    if (LinkOpenFile(fd_.Get(), folderFd_, at, g_linking.load()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    ThrowSystemError(errno, windows_, "link");
}

void TemporaryFile::Close() {
    if (!fd_.Close())
        ThrowSystemError(errno, windows_, "close");
}

void TemporaryFile::CloseLinked(const ResolvedPath& target) {
    placed_ = true;
    // The file system reports nothing at close (OpenUnnamed), but should it fail all the same,
    // the copy it placed is not trusted.
    if (!fd_.Close()) {
        int err = errno;
        unlinkat(folderFd_, target.AtPath(), 0);
        ThrowSystemError(err, windows_, "close");
    }
}

void TemporaryFile::ReplaceOnto(const ResolvedPath& target) {
    if (path_.empty()) {
        if (LinkAs(target.AtPath())) {
            CloseLinked(target);
            return;
        }
        // Something took the target's name since it was looked up: it is replaced in one step,
        // as an existing target is, by way of a hidden name.
        for (int attempt = 0; path_.empty(); ++attempt) {
            if (attempt == 100)
                throw Error(ErrorKind::Exists, windows_, "no free temporary name");
            path_ = HostChildPath(folder_, TemporaryName());
            if (!LinkAs(AtPath()))
                path_.clear();
        }
    }
    Close();
    if (renameat(folderFd_, AtPath(), target.atFd, target.AtPath()) != 0)
        ThrowSystemError(errno, windows_, "rename");
    placed_ = true;
}

void TemporaryFile::PlaceAt(const ResolvedPath& target) {
    if (path_.empty()) {
        // A link never replaces: the check and the placing are one step.
        if (!LinkAs(target.AtPath()))
            throw Error(ErrorKind::Exists, windows_, "exists");
        CloseLinked(target);
        return;
    }
    Close();
    if (!RenameWithoutReplacingAt(folderFd_, AtPath(), target.atFd, target.AtPath(), windows_,
                                  false))
        throw Error(ErrorKind::Other, windows_, "the temporary file is on another file system");
    placed_ = true;
}

void CopyContents(const OpenedFile& source, TemporaryFile& target, std::vector<char>& buffer) {
    CopyContents(source, target.Fd(), buffer, target.Windows());
}

void CopyContents(const OpenedFile& source, int to, std::vector<char>& buffer,
                  const std::string& windowsPath) {
    CopyData(source, to, buffer, windowsPath);
    // A file that was written, grown or shrunk while it was copied gave a copy that may be none
    // of its versions: short, or torn between two of them. Its length or its modification time
    // has moved since it was opened, and the copy is refused rather than reported as done. Only
    // a write that keeps the length within one tick of the file system's clock goes unseen.
    struct stat now;
    if (fstat(source.fd.Get(), &now) != 0)
        ThrowSystemError(errno, windowsPath, "fstat");
    if (now.st_size != source.st.st_size || now.st_mtim.tv_sec != source.st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != source.st.st_mtim.tv_nsec)
        throw Error(ErrorKind::InUse, windowsPath, "the origin changed while it was copied");
    // The copy is what the user asked for even where the target's file system keeps no Unix
    // permissions or cannot set times (FAT refuses fchmod): those failures are not the copy's.
    static_cast<void>(fchmod(to, source.st.st_mode & 0777));
    const timespec times[2] = {source.st.st_atim, source.st.st_mtim};
    static_cast<void>(futimens(to, times));
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& windowsPath, bool folder) {
    return RenameWithoutReplacingAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), windowsPath,
                                    folder);
}

bool RenameWithoutReplacingAt(int fromFd, const char* from, int toFd, const char* to,
                              const std::string& windowsPath, bool folder) {
    if (renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EXDEV)
        return false;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        ThrowSystemError(err, windowsPath, "renameat2");

    // The file system cannot refuse to replace by itself (some network and FUSE ones). A hard
    // link fails when the name is taken, which makes the check and the placing one step.
    if (!folder) {
        if (linkat(fromFd, from, toFd, to, 0) == 0) {
            if (unlinkat(fromFd, from, 0) == 0)
                return true;
            err = errno;
            unlinkat(toFd, to, 0);
            ThrowSystemError(err, windowsPath, "unlink");
        }
        err = errno;
        if (err == EXDEV)
            return false;
        if (!NoHardLinks(err))
            ThrowSystemError(err, windowsPath, "link");
    }
    // A folder, or a file system without hard links: there is no way in one step, so check, then
    // rename.
    struct stat st;
    if (fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        throw Error(ErrorKind::Exists, windowsPath, "exists");
    if (errno != ENOENT)
        ThrowSystemError(errno, windowsPath, "lstat");
    if (renameat(fromFd, from, toFd, to) == 0)
        return true;
    if (errno == EXDEV)
        return false;
    ThrowSystemError(errno, windowsPath, "rename");
}

} // namespace tavix
