#pragma once
// The file a copy is written into before it takes the target's name, so that a partial copy is
// never seen: an existing target is replaced by a whole copy or not at all, and a failure (a full
// disk, a read error) leaves the old target as it was.
//
// Where the file system can make a file without a name (O_TMPFILE) and reports no failed write
// only at close, the file has none until it is complete: nothing of it is ever visible, and a
// failure, or a crash, leaves nothing behind. Elsewhere, and where the target exists (a link
// cannot replace it), it is a hidden file beside the target, removed when it goes out of scope
// unless it was put in place, and locked from its first moment until then: one that a killed copy
// left behind is known by that for debris (debris.h).

#include "linux/placement_check.h"
#include "linux/resolved_path.h"
#include "linux/unique_fd.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>

namespace tavix {

// How one service names its hidden temporary files and gives a file without a name a name,
// shared by every thread that copies for it.
class TemporaryNaming {
public:
    TemporaryNaming();

    // A hidden name that no other temporary file of this service has had: the process id keeps
    // two programs apart, the counter one service's files. O_EXCL settles any clash, also with
    // another service of the same process.
    std::string FreshName();
    // Whether files without a name can be given one in this process. The kernel links an open
    // file itself (AT_EMPTY_PATH) for root, and since Linux 6.10 for the process that opened it;
    // elsewhere the link goes through /proc/self/fd; with neither, copies use named temporary
    // files. The same for the whole process, so it is found out once, on an empty file without a
    // name in `folder` (relative to `folderFd`), linked under a hidden name and removed again.
    bool CanLink(int folderFd, const char* folder);
    // Whether it was found out that they cannot.
    bool CannotLink() const { return linking_.load() == Linking::None; }
    // Gives the open file without a name `fd` the name `at`, relative to `folderFd`, the way
    // found out; 0, or -1 with errno set.
    int Link(int fd, int folderFd, const char* at) const;

private:
    enum class Linking { Unknown, EmptyPath, ProcFd, None };
    static int LinkBy(Linking how, int fd, int folderFd, const char* at);

    const pid_t pid_;
    std::atomic<unsigned> counter_{0};
    // Atomic, as the copies ahead find it out or use it on their threads.
    std::atomic<Linking> linking_{Linking::Unknown};
};

// Makes files without a name for the copies of one thread. It remembers the last file system
// found to report every failed write before close, and the last folder where no file without a
// name could be made, so that a copy of many files into one folder asks each once. One for each
// thread that copies; it needs no lock.
class UnnamedFileMaker {
public:
    explicit UnnamedFileMaker(TemporaryNaming& naming) : naming_(naming) {}

    TemporaryNaming& Naming() const { return naming_; }
    // A file without a name in the folder `at` (relative to `folderFd`), where the file system
    // can make one and reports every failed write before close, and the process can give it a
    // name. Invalid otherwise; `unsupported` then says whether the folder's file system is the
    // reason. `folder` is the folder's stat when the caller has just taken it.
    UniqueFd Open(int folderFd, const char* at, const struct stat* folder, bool& unsupported);
    // The same in the host folder `folderHost`, relative to its kept handle `folderFd` or by its
    // path with AT_FDCWD; a folder where none could be made before is not asked again.
    UniqueFd OpenIn(const std::string& folderHost, int folderFd, const struct stat* folder);

private:
    TemporaryNaming& naming_;
    std::optional<dev_t> closeFailsNothingDevice_;
    std::string folderWithout_; // the last folder where none could be made
};

class TemporaryFile {
public:
    // Made in the folder of `target`, relative to its kept folder where it has one. `folder` is
    // that folder's stat when the caller has just taken it.
    TemporaryFile(const ResolvedPath& target, UnnamedFileMaker& maker,
                  const struct stat* folder = nullptr);
    // Takes over a complete file without a name (UnnamedFileMaker::Open) made in the folder of
    // `target`.
    TemporaryFile(const ResolvedPath& target, TemporaryNaming& naming, UniqueFd unnamed);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Windows() const { return windows_; }
    // Puts the complete file at `target` in one step, replacing what is there. Where `check` asks
    // for it (placement_check.h), the folder's whole host path must lead to the kept folder
    // before, and the target's to the file after; a copy that fails that and replaced nothing is
    // taken away again.
    void ReplaceOnto(const ResolvedPath& target, PlacementCheck& check);
    // Puts the complete file at `target`, checked as ReplaceOnto does; fails with Exists when
    // anything is there.
    void PlaceAt(const ResolvedPath& target, PlacementCheck& check);

private:
    void OpenNamed();
    // Gives the unnamed file the name `at` (relative to folderFd_); false when the name is taken.
    bool LinkAs(const char* at);
    // After the unnamed file took the target's name: closes it, and takes the name away again
    // when the close fails.
    void CloseLinked(const ResolvedPath& target);
    // Closes the file; throws when the file system reports a failed write only now.
    void Close();
    // Close, with the writer's lock (debris.h) kept by the descriptor it answers until the file
    // is placed.
    UniqueFd CloseKeepingLock();
    // Before the file takes its name: takes its stat, and fails (NotReady when nothing is there)
    // unless the folder's whole host path leads to the kept folder it is made in.
    void CheckFolderReachable();
    // After: fails unless the target's whole host path leads to the file written; a copy that
    // replaced nothing is then taken away again.
    void CheckReachable(const ResolvedPath& target, bool replacedNothing) const;
    // Throws for a look-up that failed with `err`, or found another file than `reached`.
    void ThrowUnlessSame(int err, const struct stat& found, const struct stat& reached) const;
    // The name of a named temporary file, as the *at calls take it with folderFd_.
    const char* AtPath() const;

    TemporaryNaming& naming_;
    std::string folder_; // the target's host folder
    int folderFd_ = AT_FDCWD;
    std::string windows_;
    std::string path_; // the hidden name, once the file has one
    UniqueFd fd_;
    struct stat written_ {}; // the file written, once CheckFolderReachable took it
    bool placed_ = false;
};

} // namespace tavix
