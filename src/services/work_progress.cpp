#include "services/work_progress.h"

namespace tavix {

std::string_view ActivityText(Activity activity) {
    switch (activity) {
    case Activity::Copying:
        return "Copying";
    case Activity::Moving:
        return "Moving";
    case Activity::Deleting:
        return "Deleting";
    case Activity::CopyingDisk:
        return "Copying disk";
    }
    return {};
}

void WorkProgress::Begin(Activity activity, ProgressUnit unit, std::optional<std::uint64_t> total) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    since_ = std::chrono::steady_clock::now();
    activity_ = activity;
    unit_ = unit;
    total_ = total;
    file_.clear();
    folder_.clear();
    bytes_.store(0, std::memory_order_relaxed);
    files_.store(0, std::memory_order_relaxed);
    stop_.store(false, std::memory_order_relaxed);
    stoppable_.store(true, std::memory_order_relaxed);
}

void WorkProgress::SetTotal(std::optional<std::uint64_t> total) {
    std::lock_guard<std::mutex> lock(mutex_);
    total_ = total;
}

void WorkProgress::BeginFile(std::string_view file, std::string_view folder) {
    // The strings keep their room from one file to the next, so a new file allocates nothing.
    std::lock_guard<std::mutex> lock(mutex_);
    file_.assign(file);
    folder_.assign(folder);
}

void WorkProgress::End() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    stoppable_.store(false, std::memory_order_relaxed);
}

void WorkProgress::SafePoint(const std::string& path) const {
    if (StopRequested())
        throw Error(ErrorKind::Stopped, path, "the user asked to stop");
}

ProgressSnapshot WorkProgress::Snapshot() const {
    // The counts are read under the lock as well: the program thread adds a file's bytes only
    // after BeginFile for it has let the lock go, so none of them shows under the file before.
    std::lock_guard<std::mutex> lock(mutex_);
    ProgressSnapshot snapshot;
    snapshot.running = running_;
    snapshot.since = since_;
    snapshot.activity = activity_;
    snapshot.file = file_;
    snapshot.folder = folder_;
    snapshot.unit = unit_;
    snapshot.done =
        (unit_ == ProgressUnit::Bytes ? bytes_ : files_).load(std::memory_order_relaxed);
    snapshot.total = total_;
    snapshot.stopRequested = stop_.load(std::memory_order_relaxed);
    return snapshot;
}

bool WorkProgress::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

} // namespace tavix
