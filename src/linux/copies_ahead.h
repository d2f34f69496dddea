#pragma once
// The files a command is about to copy one by one (FileSystem::ExpectFileCopies), copied ahead
// on other threads while the command asks its questions and places the copies before them.
//
// A copy ahead goes into a file without a name in the target's folder: nobody can see it, and
// it is the very file the command's own copy would have made, so that FileCopy only checks that
// the origin is still what was copied and gives it the target's name. Everything a FileCopy does
// first (its existence tests, its refusals, its failures) is still its own, in its order.
//
// Copies ahead hold room on the target's disk before their turn: at most a few dozen megabytes,
// and an eighth of the room there was, in at most 64 files (each holds a descriptor) and a
// quarter of the descriptors the process has free. A file larger than a quarter of that room is
// copied in its turn. Where few descriptors are free, or no worker thread can start, nothing is
// copied ahead: each file is copied in its turn, which is slower but never fails for that. The
// files never leave the folder they would have been copied into: a copy whose folder or origin is
// no longer the one it was made from is let go, and FileCopy copies as before.
//
// The workers report no progress: a copy ahead counts when the caller takes it, which may be
// never. A stop the user asks for ends their copies at the next chunk, and no worker begins
// another while it stands; the caller meets the stop itself.

#include "linux/byte_copy.h"
#include "linux/temporary_file.h"
#include "linux/unique_fd.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tavix {

// One file to copy ahead, with what the workers need to reach it without the service's state.
struct CopyAheadJob {
    // The host paths FileCopy will find for the origin and the target, which name the job.
    std::string originHost;
    std::string targetHost;
    // The origin, relative to a kept folder (or AT_FDCWD with a whole host path), and whether a
    // link there is followed.
    std::shared_ptr<const UniqueFd> originFolder;
    std::string originAt;
    bool followLink = true;
    // The folder the copy goes into, "." relative to a kept one, or its whole host path.
    std::shared_ptr<const UniqueFd> targetFolder;
    std::string targetFolderAt;
    std::string windowsTarget; // names the copy in errors, which stay the worker's own
};

// A complete copy made ahead: the origin as it was from the copy's start to its end, the folder
// it was made in, and the file itself, with the origin's permission bits and times.
struct CopiedAhead {
    struct stat origin {};
    struct stat folder {};
    UniqueFd copy;

    // Whether it is a copy of a file whose stat is `now`, into a folder whose stat is `into`.
    bool Matches(const struct stat& now, const struct stat& into) const;
};

class CopiesAhead {
public:
    // The copies ahead are files without a name that `naming` gives the target's name in their
    // turn: the service's own copies share it. The workers obey the stop request of `progress`.
    CopiesAhead(TemporaryNaming& naming, WorkProgress& progress)
        : naming_(naming), progress_(progress) {}
    ~CopiesAhead() { Stop(); }
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;

    // Lets go of the plan before, then copies the jobs ahead, in order from the second (the
    // caller is at the first already), holding at most `roomBytes` of copies not taken yet. The
    // workers stay for the next plan until Stop. No plan for a single job, whose caller comes to it
    // at once, nor on a machine with one processor.
    void Start(std::vector<CopyAheadJob> jobs, std::uint64_t roomBytes);
    // The copy ahead of the job with these host paths, waiting for it while a worker makes it.
    // None when there is no such job, when it failed or was let go, or when no worker took it up
    // yet (the caller copies it itself then: waiting would not be quicker). Jobs before it are
    // let go: the caller takes them in order.
    std::optional<CopiedAhead> Take(const std::string& originHost, const std::string& targetHost);
    // Whether copies ahead hold room on the disk, or are being made.
    bool HoldRoom() const;
    // Stops the workers and lets go of every copy not taken.
    void Stop();

private:
    enum class Step { Waiting, Copying, Copied, Gone };
    struct Slot {
        CopyAheadJob job;
        Step step = Step::Waiting;
        bool admitted = false; // counts among the copies held
        std::uint64_t heldBytes = 0;
        std::optional<CopiedAhead> copied;
    };

    // Starts the workers unless they are there, with the lock held, and sets how many copies
    // they may hold from the descriptors free now; false when none can work.
    bool StartWorkers(unsigned processors);
    void Work();
    // Copies one job, without the lock, with the worker's own copiers; none when it cannot be
    // copied ahead.
    std::optional<CopiedAhead> CopyOne(std::size_t index, ByteCopier& copier,
                                       UnnamedFileMaker& unnamed);
    // Waits, with the lock, until the job's copy may hold `bytes` more, and says whether it is
    // still wanted.
    bool Admit(std::size_t index, std::uint64_t bytes);
    void LetGo(Slot& slot);

    TemporaryNaming& naming_;
    WorkProgress& progress_;
    mutable std::mutex mutex_;
    // Each waits apart, so that a change wakes only those it concerns: workers for a job,
    // workers for room, and the caller for a copy being made.
    std::condition_variable work_;
    std::condition_variable room_;
    std::condition_variable callerWakes_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::size_t> byPaths_;
    std::size_t nextToStart_ = 0;
    std::size_t firstNotTaken_ = 0; // every job before it was taken or let go
    std::uint64_t roomBytes_ = 0;
    std::uint64_t heldBytes_ = 0;
    std::size_t heldCopies_ = 0;
    std::size_t mostHeldCopies_ = 0; // set when the workers start
    std::size_t copying_ = 0;        // jobs a worker is making now
    // The last file system found to make no file without a name, for every plan after.
    std::atomic<bool> noUnnamedFiles_{false};
    std::atomic<dev_t> noUnnamedDevice_{0};
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace tavix
