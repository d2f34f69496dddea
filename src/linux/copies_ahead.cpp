#include "linux/copies_ahead.h"

#include "linux/copy_origin.h"
#include "linux/descriptors.h"
#include "linux/file_identity.h"
#include "services/error.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace tavix {

namespace {

// Workers besides the thread that places the copies; more gain little, as the disk is shared.
constexpr unsigned kMostWorkers = 3;
// Each copy waiting for its turn holds a file open; empty files hold no room at all, and without
// a bound their copies would take every descriptor the process may have, the caller's too. So
// they hold at most a quarter of the descriptors that are free when the workers start, and
// nothing is copied ahead when that is only a handful: the command's own calls come first.
constexpr std::size_t kMostHeldCopies = 64;
constexpr std::size_t kShareOfFreeDescriptors = 4;
constexpr std::size_t kFewestHeldCopies = 4;

std::string Key(const std::string& originHost, const std::string& targetHost) {
    std::string key;
    key.reserve(originHost.size() + 1 + targetHost.size());
    key += originHost;
    key += '\0';
    key += targetHost;
    return key;
}

unsigned Processors() {
    static const unsigned processors = std::thread::hardware_concurrency();
    return processors;
}

} // namespace

bool CopiedAhead::Matches(const struct stat& now, const struct stat& into) const {
    // A copy ahead waits longer for its turn than a copy takes.
    return Unchanged(origin, now) && SameFile(folder, into);
}

void CopiesAhead::Start(std::vector<CopyAheadJob> jobs, std::uint64_t roomBytes) {
    // The library reads the count from /sys at each call: once, and only for a plan that may
    // start workers (a copy of one file makes none).
    const bool ahead = jobs.size() >= 2 && roomBytes > 0 && Processors() >= 2;
    std::unique_lock<std::mutex> lock(mutex_);
    // Every job of the plan before is let go; the workers finish what they are making first.
    firstNotTaken_ = slots_.size();
    room_.notify_all();
    callerWakes_.wait(lock, [&] { return copying_ == 0; });
    slots_.clear(); // closes every copy not taken: a file without a name is then gone
    byPaths_.clear();
    nextToStart_ = 0;
    firstNotTaken_ = 0;
    heldBytes_ = 0;
    heldCopies_ = 0;
    if (!ahead || !StartWorkers(Processors()))
        return;
    slots_.resize(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        byPaths_.emplace(Key(jobs[i].originHost, jobs[i].targetHost), i);
        slots_[i].job = std::move(jobs[i]);
    }
    roomBytes_ = roomBytes;
    // The caller comes to the first job at once and copies it itself: a worker taking it up
    // would only make the caller wait for the same copy.
    nextToStart_ = 1;
    lock.unlock();
    work_.notify_all();
}

bool CopiesAhead::StartWorkers(unsigned processors) {
    if (!workers_.empty())
        return true;
    mostHeldCopies_ = std::min(kMostHeldCopies, FreeDescriptors() / kShareOfFreeDescriptors);
    if (mostHeldCopies_ < kFewestHeldCopies)
        return false;
    const unsigned workers = std::min(kMostWorkers, processors - 1);
    // A thread that cannot start (no room for its stack, the process's count of threads reached)
    // only means fewer copies ahead: the caller copies each file in its turn all the same. The
    // lock is held, so a worker that did start waits until the plan is laid.
    try {
        for (unsigned i = 0; i < workers; ++i)
            workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
    return !workers_.empty();
}

bool CopiesAhead::HoldRoom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty copies hold room too: an inode each.
    return heldCopies_ > 0 || copying_ > 0;
}

void CopiesAhead::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.clear();
    byPaths_.clear();
    nextToStart_ = 0;
    firstNotTaken_ = 0;
    heldBytes_ = 0;
    heldCopies_ = 0;
    stopping_ = false;
}

std::optional<CopiedAhead> CopiesAhead::Take(const std::string& originHost,
                                             const std::string& targetHost) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (slots_.empty())
        return std::nullopt;
    auto found = byPaths_.find(Key(originHost, targetHost));
    if (found == byPaths_.end() || found->second < firstNotTaken_)
        return std::nullopt;
    const std::size_t index = found->second;
    for (std::size_t i = firstNotTaken_; i < index; ++i)
        LetGo(slots_[i]);
    // From here on this job may go beyond the room, so that the worker making it never waits
    // for room that only later jobs hold.
    firstNotTaken_ = index;
    room_.notify_all();
    Slot& slot = slots_[index];
    if (slot.step == Step::Waiting)
        slot.step = Step::Gone;
    callerWakes_.wait(lock, [&] { return slot.step != Step::Copying; });
    std::optional<CopiedAhead> copied = std::move(slot.copied);
    LetGo(slot);
    firstNotTaken_ = index + 1;
    room_.notify_all();
    return copied;
}

void CopiesAhead::LetGo(Slot& slot) {
    if (slot.step == Step::Copying)
        return; // the worker lets it go when it is done: the job is behind the first not taken
    slot.step = Step::Gone;
    slot.copied.reset();
    if (slot.admitted) {
        heldBytes_ -= slot.heldBytes;
        --heldCopies_;
        slot.heldBytes = 0;
        slot.admitted = false;
    }
}

void CopiesAhead::Work() {
    // What the worker's copies learn stays with the worker, which needs no lock for it.
    ByteCopier copier(progress_, ByteCount::Unreported);
    UnnamedFileMaker unnamed(naming_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || nextToStart_ < slots_.size(); });
        if (stopping_)
            return;
        const std::size_t index = nextToStart_++;
        Slot& slot = slots_[index];
        if (slot.step != Step::Waiting || index < firstNotTaken_)
            continue;
        slot.step = Step::Copying;
        ++copying_;
        lock.unlock();
        std::optional<CopiedAhead> copied = CopyOne(index, copier, unnamed);
        lock.lock();
        slot.step = Step::Copied;
        --copying_;
        if (copied && !stopping_ && index >= firstNotTaken_)
            slot.copied = std::move(copied);
        else
            LetGo(slot);
        callerWakes_.notify_all();
        room_.notify_all();
    }
}

bool CopiesAhead::Admit(std::size_t index, std::uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] {
        return stopping_ || index <= firstNotTaken_ ||
               (heldBytes_ + bytes <= roomBytes_ && heldCopies_ < mostHeldCopies_);
    });
    if (stopping_ || index < firstNotTaken_)
        return false;
    heldBytes_ += bytes;
    ++heldCopies_;
    slots_[index].heldBytes = bytes;
    slots_[index].admitted = true;
    return true;
}

std::optional<CopiedAhead> CopiesAhead::CopyOne(std::size_t index, ByteCopier& copier,
                                                UnnamedFileMaker& unnamed) {
    if (progress_.StopRequested())
        return std::nullopt;
    const CopyAheadJob& job = slots_[index].job;
    const int originFd = job.originFolder ? job.originFolder->Get() : AT_FDCWD;
    const int targetFd = job.targetFolder ? job.targetFolder->Get() : AT_FDCWD;
    CopiedAhead copied;
    if ((targetFd == AT_FDCWD ? stat(job.targetFolderAt.c_str(), &copied.folder)
                              : fstat(targetFd, &copied.folder)) != 0)
        return std::nullopt;
    // A file system without files that have no name (FAT on a removable disk) is not asked
    // again for every file.
    if (noUnnamedFiles_.load() && noUnnamedDevice_.load() == copied.folder.st_dev)
        return std::nullopt;
    // Only a regular file, looked at before it is opened, as FileCopy does: opening a FIFO can
    // block and opening a device can act on it.
    struct stat seen;
    if (fstatat(originFd, job.originAt.c_str(), &seen, job.followLink ? 0 : AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !S_ISREG(seen.st_mode))
        return std::nullopt;
    const std::uint64_t bytes = static_cast<std::uint64_t>(seen.st_size);
    if (bytes > roomBytes_ / 4 || !Admit(index, bytes))
        return std::nullopt;

    OpenedFile origin;
    origin.fd = OpenForReading(originFd, job.originAt.c_str(), job.followLink);
    if (!origin.fd || fstat(origin.fd.Get(), &origin.st) != 0 || !S_ISREG(origin.st.st_mode) ||
        !SameFile(origin.st, seen))
        return std::nullopt;
    bool unsupported = false;
    copied.copy = unnamed.Open(targetFd, job.targetFolderAt.c_str(), &copied.folder, unsupported);
    if (!copied.copy) {
        if (unsupported) {
            noUnnamedDevice_.store(copied.folder.st_dev);
            noUnnamedFiles_.store(true);
        }
        return std::nullopt;
    }
    try {
        copier.Copy(origin, copied.copy.Get(), job.windowsTarget);
    } catch (const Error&) {
        // The copy in its turn meets the failure again and reports it, or meets the stop.
        return std::nullopt;
    }
    copied.origin = origin.st;
    return copied;
}

} // namespace tavix
