#pragma once
// The progress of the command at work and the user's request to stop it, shared between the
// thread that runs the program and a runtime's progress window on another thread.
//
// Who calls what:
//   - The thread that runs the commands (the program thread) alone writes the work: Begin,
//     SetTotal, BeginFile, AddBytes, FileDone, BeginClosingSteps and End. The service's copy on
//     that thread adds its bytes too; the service's workers that copy ahead only read the stop.
//   - Any thread may ask for a stop (RequestStop: the window's Cancel, the runtime's Exit
//     question) and read the work (Snapshot, Running).
//
// The writes on the hot path are cheap: a byte count is one atomic add per chunk of a file, a new
// file one short lock that a reader holds only while it copies a few fields. A snapshot is taken
// under that lock, so it never shows a file with the bytes of the file after it, and never one
// command's file under another command's activity.
//
// The stop request is read at the work's safe points (SafePoint), between two files and between
// two chunks of a file, never inside a step that cannot be undone.

#include "services/error.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// What the command at work is doing, as the progress window names it.
enum class Activity { Copying, Moving, Deleting, CopyingDisk };

std::string_view ActivityText(Activity activity);

// What the figures count: the bytes of the files a copy or move carries, or the files a delete
// removes.
enum class ProgressUnit { Bytes, Files };

struct ProgressSnapshot {
    bool running = false;
    // When the running work began, by the steady clock.
    std::chrono::steady_clock::time_point since;
    Activity activity = Activity::Copying;
    // The file at work and the folder it goes to, as Windows paths; the folder is empty for a
    // delete, both are empty before the first file.
    std::string file;
    std::string folder;
    ProgressUnit unit = ProgressUnit::Bytes;
    // Done in the unit. The files may have grown since their total was measured, so done may
    // pass the total.
    std::uint64_t done = 0;
    std::optional<std::uint64_t> total; // none while it is not known
    bool stopRequested = false;         // the user asked this work to stop
};

class WorkProgress {
public:
    // Program thread. A command begins its work: the figures start from nothing, the stop asked
    // for before (after the last work ended) is forgotten.
    void Begin(Activity activity, ProgressUnit unit, std::optional<std::uint64_t> total);
    // Program thread: the total, once the work has measured it.
    void SetTotal(std::optional<std::uint64_t> total);
    // Program thread: a file's turn begins.
    void BeginFile(std::string_view file, std::string_view folder);
    // Program thread: bytes of the file at work went through.
    void AddBytes(std::uint64_t bytes) { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
    // Program thread: the file at work went through.
    void FileDone() { files_.fetch_add(1, std::memory_order_relaxed); }
    // Program thread: the work proper is over, and its closing steps run whole. A stop asked for
    // from now on has nothing left to stop: the safe points no longer see it.
    void BeginClosingSteps() { stoppable_.store(false, std::memory_order_relaxed); }
    // Program thread: the command has ended.
    void End();

    // Any thread: the work stops at its next safe point. Asked while no work is running, or in
    // its closing steps, it stops nothing, not even the next work.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    // Any thread: whether the work should stop at its next safe point. Never outside a work, so
    // that a command that reports no progress (a rename) is never stopped.
    bool StopRequested() const {
        return stop_.load(std::memory_order_relaxed) && stoppable_.load(std::memory_order_relaxed);
    }
    // A safe point of the work on `path`: throws Error(Stopped) for it when a stop is requested.
    void SafePoint(const std::string& path) const;

    // Any thread.
    ProgressSnapshot Snapshot() const;
    // Whether a command is at work: false again only once it has met the stop, if asked, and run
    // its closing steps.
    bool Running() const;

private:
    static constexpr std::size_t kCacheLine = 64;

    mutable std::mutex mutex_;
    // Under the mutex.
    bool running_ = false;
    std::chrono::steady_clock::time_point since_;
    Activity activity_ = Activity::Copying;
    ProgressUnit unit_ = ProgressUnit::Bytes;
    std::optional<std::uint64_t> total_;
    std::string file_;
    std::string folder_;
    // Written without the mutex, read under it for a snapshot.
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> files_{0};
    // The stop request, which the service's workers read at every chunk while the program thread
    // writes the counts above at every chunk and file, lies in a cache line of its own: sharing
    // one with the counts would make each write of one thread cost the other a miss.
    alignas(kCacheLine) std::atomic<bool> stop_{false};
    std::atomic<bool> stoppable_{false}; // from Begin to BeginClosingSteps or End
};

// Holds a command's work open in the progress for as long as it lives, ending it on every way
// out, exceptions included.
class WorkScope {
public:
    WorkScope(WorkProgress& progress, Activity activity, ProgressUnit unit,
              std::optional<std::uint64_t> total = std::nullopt)
        : progress_(progress) {
        progress_.Begin(activity, unit, total);
    }
    ~WorkScope() { progress_.End(); }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

private:
    WorkProgress& progress_;
};

// Runs a piece of work to its end or to the stop the user asked for: a stop ends it as its last
// step would have, and is no failure. Every other error goes on to the caller. True when the work
// ran to its end.
template <typename Work> bool RunUntilStopped(Work&& work) {
    try {
        work();
        return true;
    } catch (const Error& error) {
        if (error.Kind() != ErrorKind::Stopped)
            throw;
        return false;
    }
}

} // namespace tavix
