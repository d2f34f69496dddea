#pragma once
// Copying an open regular file into an open file: its data by the fastest way that works, its
// permission bits and its times; a copy of an origin that changed while it was copied is refused.
//
// A reflink shares the blocks on file systems that can (btrfs, XFS) and costs nothing;
// copy_file_range copies inside the kernel; read/write with a large buffer works everywhere. A
// file with holes keeps them where the target's file system can.
//
// A copy goes in chunks of a few megabytes, so that the progress moves while a large file is
// copied and a stop asked for meanwhile ends the copy soon: the copier checks the stop request
// before the first chunk and after each (a reflink is one chunk), and throws Error(Stopped) there.

#include "linux/copy_origin.h"
#include "services/work_progress.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

// Whether a copier adds the bytes it copies to the progress. The copies made ahead do not: their
// bytes count when the caller takes them, which may be never.
enum class ByteCount { Reported, Unreported };

// One for each thread that copies (the service's own, and each worker of the copies ahead): it
// keeps the buffer and what it learnt of the file systems from one file to the next, so it needs
// no lock.
class ByteCopier {
public:
    // `progress` is the service's: the copier stops at its stop request, and adds its bytes to it
    // as `count` says.
    ByteCopier(WorkProgress& progress, ByteCount count) : progress_(progress), count_(count) {}

    // Copies the data, the permission bits and the times of `source` into the open file `to`;
    // `windowsPath` names the copy in errors.
    void Copy(const OpenedFile& source, int to, const std::string& windowsPath);

private:
    void CopyData(const OpenedFile& source, int to, const std::string& windowsPath);
    // Shares the origin's blocks with `to`; false where its file system cannot.
    bool Reflink(const OpenedFile& source, int to);
    // Copies only the data regions of a file with holes; false, with nothing copied, where the
    // file system shows no hole within the length.
    bool CopyDataRegions(int from, int to, std::uint64_t size, const std::string& windowsPath);
    // Copies the bytes [at, end) to the same place in `to`, inside the kernel where it can.
    void CopyRange(int from, int to, off_t at, off_t end, const std::string& windowsPath);
    // Copies through the buffer: the bytes [at, end) to the same place in `to`, or, with `at`
    // kAtOffsets, from the files' offsets to the origin's end.
    void CopyThroughBuffer(int from, int to, off_t at, off_t end, const std::string& windowsPath);
    // Copies the origin's `size` bytes inside the kernel, from the files' offsets on. False where
    // copy_file_range cannot, with the offsets where it stopped for the read/write copy to go on.
    bool CopyInKernel(int from, int to, std::uint64_t size, const std::string& windowsPath);
    // A chunk of `bytes` went through: it is reported, then the stop request is checked.
    void Advance(std::uint64_t bytes, const std::string& windowsPath);

    static constexpr off_t kAtOffsets = -1;

    WorkProgress& progress_;
    ByteCount count_;

    std::vector<char> buffer_; // for the read/write copy, made where it is first needed
    // A file system where a reflink failed as unsupported: its files share no blocks with any
    // other file, and asking again for each file of a tree would cost a call each. A wrong guess
    // (the device number now names another file system) costs only the reflink; copy_file_range
    // still shares blocks where the file system can.
    std::optional<dev_t> noReflinkDevice_;
};

} // namespace tavix
