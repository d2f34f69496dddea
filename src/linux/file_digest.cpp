// The digest of a file, as Disk Copy takes it of the copy it keeps and reads it back from each
// disk it writes: every byte read in one stream through a fast hash, never the whole file held.

#include "linux/copy_origin.h"
#include "linux/linux_file_system.h"
#include "linux/linux_state.h"
#include "linux/system_error.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace tavix {

namespace {

constexpr std::size_t kReadChunk = std::size_t{256} << 10;

struct HashStateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

} // namespace

FileDigest LinuxFileSystem::DigestFile(const std::string& path, DigestRead read) {
    const std::string host = HostPath(path);
    // A link is never followed, and a FIFO put in the file's place cannot block the open; what
    // is opened must still prove to be a regular file.
    UniqueFd fd = OpenForReading(AT_FDCWD, host.c_str(), /*followLink=*/false);
    if (!fd && errno == ELOOP)
        throw Error(ErrorKind::NotAFile, path, "a link");
    if (!fd)
        ThrowSystemError(errno, path, "open");
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        ThrowSystemError(errno, path, "fstat");
    if (!S_ISREG(st.st_mode))
        throw Error(ErrorKind::NotAFile, path, "not a regular file");
    if (read == DigestRead::FromDevice) {
        // Only pages that match the device are dropped, and once the drive is flushed that is
        // every one of them. A file system without a device of its own (tmpfs) keeps them, and
        // its pages are then the disk itself.
        ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_DONTNEED);
    }
    ::posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    std::unique_ptr<XXH3_state_t, HashStateFree> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK)
        throw Error(ErrorKind::Other, path, "no memory for the hash");
    std::vector<char>& buffer = state_->digestBuffer;
    if (buffer.empty())
        buffer.resize(kReadChunk);
    FileDigest digest;
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSystemError(errno, path, "read");
        if (n == 0)
            break;
        XXH3_64bits_update(state.get(), buffer.data(), static_cast<std::size_t>(n));
        // The size is what was read, not what the file said it holds: a file that reads short
        // is not the file it claims to be.
        digest.size += static_cast<std::uint64_t>(n);
    }
    digest.hash = XXH3_64bits_digest(state.get());
    return digest;
}

} // namespace tavix
