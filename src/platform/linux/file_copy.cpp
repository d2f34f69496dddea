#include "platform/linux/file_copy.h"

#include "platform/linux/host_names.h"
#include "platform/linux/system_error.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

// The fastest way that works: a reflink shares the blocks on file systems that can (btrfs, XFS)
// and costs nothing; copy_file_range copies inside the kernel; read/write with a large buffer
// works everywhere. Each one goes on from where the one before stopped, since they share the
// files' offsets. A file that says it is empty goes the read/write way at once: it costs one
// read, and the files of /proc say so while they have content.
void CopyData(int from, int to, std::uint64_t size, std::vector<char>& buffer,
              const std::string& windowsPath) {
    if (size > 0 && ioctl(to, FICLONE, from) == 0)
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

bool NoHardLinks(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

} // namespace

OpenedFile OpenRegularFile(const ResolvedPath& source) {
    if (!source.exists)
        throw Error(ErrorKind::NotFound, source.Windows(), "no such file");
    struct stat st = source.st;
    if (S_ISLNK(st.st_mode) && stat(source.host.c_str(), &st) != 0)
        throw Error(ErrorKind::NotAFile, source.Windows(), "a link that leads nowhere");
    if (!S_ISREG(st.st_mode))
        throw Error(ErrorKind::NotAFile, source.Windows(), "not a regular file");

    // O_NONBLOCK still guards the open itself, should a FIFO take the file's place meanwhile.
    OpenedFile file;
    file.fd = UniqueFd(
        openat(source.atFd, source.AtPath(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
        if (stat(target.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            throw Error(ErrorKind::NotAFile, target.Windows(), "a link to no file");
        return;
    }
    if (!S_ISREG(mode))
        throw Error(ErrorKind::NotAFile, target.Windows(), "not a regular file");
    if (faccessat(target.atFd, target.AtPath(), W_OK, AT_EACCESS) != 0)
        ThrowSystemError(errno, target.Windows(), "access");
}

TemporaryFile::TemporaryFile(const ResolvedPath& target)
    : folderFd_(target.atFd), windows_(target.Windows()) {
    // The process id keeps two programs apart, the counter one program's copies; O_EXCL
    // settles any clash.
    static unsigned counter = 0;
    static const pid_t pid = getpid();
    const std::string prefix =
        HostChildPath(target.Folder(), ".tavix-" + std::to_string(pid) + "-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = prefix + std::to_string(++counter) + ".tmp";
        fd_ = UniqueFd(openat(folderFd_, AtPath(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd_)
            return;
        if (errno != EEXIST)
            ThrowSystemError(errno, windows_, "open");
    }
    throw Error(ErrorKind::Exists, windows_, "no free temporary name");
}

TemporaryFile::~TemporaryFile() {
    if (!placed_)
        unlinkat(folderFd_, AtPath(), 0);
}

const char* TemporaryFile::AtPath() const {
    return folderFd_ == AT_FDCWD ? path_.c_str() : path_.c_str() + NameOffset(path_);
}

void TemporaryFile::Finish() {
    if (!fd_.Close())
        ThrowSystemError(errno, windows_, "close");
}

void TemporaryFile::ReplaceOnto(const ResolvedPath& target) {
    if (renameat(folderFd_, AtPath(), target.atFd, target.AtPath()) != 0)
        ThrowSystemError(errno, windows_, "rename");
    placed_ = true;
}

void TemporaryFile::PlaceAt(const std::string& target) {
    if (!RenameWithoutReplacing(path_, target, windows_, false))
        throw Error(ErrorKind::Other, windows_, "the temporary file is on another file system");
    placed_ = true;
}

void CopyContents(const OpenedFile& source, TemporaryFile& target, std::vector<char>& buffer) {
    CopyData(source.fd.Get(), target.Fd(), static_cast<std::uint64_t>(source.st.st_size), buffer,
             target.Windows());
    // The copy is what the user asked for even where the target's file system keeps no Unix
    // permissions or cannot set times (FAT refuses fchmod): those failures are not the copy's.
    static_cast<void>(fchmod(target.Fd(), source.st.st_mode & 0777));
    const timespec times[2] = {source.st.st_atim, source.st.st_mtim};
    static_cast<void>(futimens(target.Fd(), times));
    target.Finish();
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& windowsPath, bool folder) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EXDEV)
        return false;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        ThrowSystemError(err, windowsPath, "renameat2");

    // The file system cannot refuse to replace by itself (some network and FUSE ones). A hard
    // link fails when the name is taken, which makes the check and the placing one step.
    if (!folder) {
        if (link(from.c_str(), to.c_str()) == 0) {
            if (unlink(from.c_str()) == 0)
                return true;
            err = errno;
            unlink(to.c_str());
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
    if (lstat(to.c_str(), &st) == 0)
        throw Error(ErrorKind::Exists, windowsPath, "exists");
    if (errno != ENOENT)
        ThrowSystemError(errno, windowsPath, "lstat");
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EXDEV)
        return false;
    ThrowSystemError(errno, windowsPath, "rename");
}

} // namespace tavix
