#include "linux/byte_copy.h"

#include "linux/system_error.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavix {

namespace {

// The chunks of a copy in the kernel: small enough that the progress of a large file moves and a
// stop ends its copy within a fraction of a second, large enough that their calls cost nothing
// next to the bytes.
constexpr std::size_t kKernelCopyChunk = std::size_t{8} << 20;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

bool KernelCopyUnsupported(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM || err == ETXTBSY;
}

// A file with fewer blocks than its length needs has holes (a disk image, a database). Neither
// copy_file_range nor read/write tells a hole from written zeros: both would write gigabytes of
// zeros for a file that holds a few megabytes, and fill the target with them.
bool HasHoles(const struct stat& st) {
    return static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
}

// Writes the `length` bytes at `data` into `to` at `at`, or at its offset when `at` is negative.
void WriteAll(int to, const char* data, std::size_t length, off_t at,
              const std::string& windowsPath) {
    for (std::size_t done = 0; done < length;) {
        const ssize_t w =
            at < 0 ? write(to, data + done, length - done)
                   : pwrite(to, data + done, length - done, at + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            ThrowSystemError(errno, windowsPath, "write");
        done += static_cast<std::size_t>(w);
    }
}

} // namespace

void ByteCopier::Copy(const OpenedFile& source, int to, const std::string& windowsPath) {
    progress_.SafePoint(windowsPath);
    CopyData(source, to, windowsPath);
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

void ByteCopier::CopyData(const OpenedFile& source, int to, const std::string& windowsPath) {
    // Each way goes on from where the one before stopped, since they share the files' offsets. A
    // file that says it is empty goes the read/write way at once: it costs one read, and the
    // files of /proc say so while they have content. A file with holes is copied region by
    // region instead, when no reflink shared its blocks.
    const int from = source.fd.Get();
    const std::uint64_t size = static_cast<std::uint64_t>(source.st.st_size);
    if (size > 0 && Reflink(source, to)) {
        Advance(size, windowsPath);
        return;
    }
    if (size > 0 && HasHoles(source.st) && CopyDataRegions(from, to, size, windowsPath))
        return;
    if (size > 0 && CopyInKernel(from, to, size, windowsPath))
        return;
    CopyThroughBuffer(from, to, kAtOffsets, 0, windowsPath);
}

bool ByteCopier::Reflink(const OpenedFile& source, int to) {
    if (noReflinkDevice_ == source.st.st_dev)
        return false;
    if (ioctl(to, FICLONE, source.fd.Get()) == 0)
        return true;
    // Only a file system without reflinks says this; another device (EXDEV) may have them.
    if (errno == EOPNOTSUPP)
        noReflinkDevice_ = source.st.st_dev;
    return false;
}

bool ByteCopier::CopyDataRegions(int from, int to, std::uint64_t size,
                                 const std::string& windowsPath) {
    // Region by region as SEEK_DATA and SEEK_HOLE find them, and the copy gets the file's
    // length, so that the holes stay holes where the target's file system keeps them. Where the
    // file system shows no hole within the length it cannot tell, or the file only counts no
    // blocks (the files of /sys report a length their content does not fill): the file's offset
    // goes back to its start for the other ways.
    const off_t end = static_cast<off_t>(size);
    const off_t firstHole = lseek(from, 0, SEEK_HOLE);
    if (firstHole < 0 || firstHole >= end) {
        if (lseek(from, 0, SEEK_SET) != 0)
            ThrowSystemError(errno, windowsPath, "lseek");
        return false;
    }
    off_t at = 0;
    while (at < end) {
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
        // A hole costs nothing to copy: its bytes are done at once.
        Advance(static_cast<std::uint64_t>(data - at), windowsPath);
        CopyRange(from, to, data, hole, windowsPath);
        at = hole;
    }
    if (ftruncate(to, end) != 0)
        ThrowSystemError(errno, windowsPath, "ftruncate");
    Advance(static_cast<std::uint64_t>(end - at), windowsPath); // the hole at the end
    return true;
}

void ByteCopier::CopyRange(int from, int to, off_t at, off_t end, const std::string& windowsPath) {
    while (at < end) {
        off_t in = at;
        off_t out = at;
        const std::size_t want = std::min(static_cast<std::size_t>(end - at), kKernelCopyChunk);
        ssize_t n = copy_file_range(from, &in, to, &out, want, 0);
        if (n > 0) {
            at += n;
            Advance(static_cast<std::uint64_t>(n), windowsPath);
            continue;
        }
        // Nothing at all: the file shrank meanwhile (Copy finds that out), or it gives its
        // content to read alone; read says which.
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (!KernelCopyUnsupported(errno))
            ThrowSystemError(errno, windowsPath, "copy_file_range");
        break;
    }
    CopyThroughBuffer(from, to, at, end, windowsPath);
}

void ByteCopier::CopyThroughBuffer(int from, int to, off_t at, off_t end,
                                   const std::string& windowsPath) {
    if (buffer_.size() < kBufferSize)
        buffer_.resize(kBufferSize);
    const bool positioned = at != kAtOffsets;
    while (!positioned || at < end) {
        const std::size_t want = positioned ? static_cast<std::size_t>(std::min<off_t>(
                                                  end - at, static_cast<off_t>(buffer_.size())))
                                            : buffer_.size();
        const ssize_t n =
            positioned ? pread(from, buffer_.data(), want, at) : read(from, buffer_.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSystemError(errno, windowsPath, "read");
        if (n == 0)
            return;
        WriteAll(to, buffer_.data(), static_cast<std::size_t>(n), at, windowsPath);
        if (positioned)
            at += n;
        Advance(static_cast<std::uint64_t>(n), windowsPath);
    }
}

bool ByteCopier::CopyInKernel(int from, int to, std::uint64_t size,
                              const std::string& windowsPath) {
    std::uint64_t copied = 0;
    for (;;) {
        ssize_t n = copy_file_range(from, nullptr, to, nullptr, kKernelCopyChunk, 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            Advance(static_cast<std::uint64_t>(n), windowsPath);
            // The size the file had when it was opened is the copy; asking on for the end
            // would cost a call per file.
            if (copied >= size)
                return true;
            continue;
        }
        if (n == 0 && copied > 0)
            return true; // the file shrank meanwhile
        // The files of /sys report a size but give nothing to copy_file_range.
        if (n == 0 || KernelCopyUnsupported(errno))
            return false;
        if (errno != EINTR)
            ThrowSystemError(errno, windowsPath, "copy_file_range");
    }
}

void ByteCopier::Advance(std::uint64_t bytes, const std::string& windowsPath) {
    if (count_ == ByteCount::Reported)
        progress_.AddBytes(bytes);
    progress_.SafePoint(windowsPath);
}

} // namespace tavix
