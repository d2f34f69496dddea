#pragma once
// The thread the program runs on. Its events (the user's gestures, the mount table's notices)
// are posted to it from the GUI thread and taken one at a time, in the order they were posted,
// each run to its end before the next is taken: the program's own rule, that everything happens
// on one thread one event at a time, holds here by construction. Nothing here knows a toolkit.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavix {

class ProgramThread {
public:
    using Task = std::function<void()>;
    // Called on the program thread each time no task is waiting or running any more, with how
    // many tasks have been posted in all by then.
    using IdleReport = std::function<void(std::uint64_t posted)>;

    explicit ProgramThread(IdleReport idle);
    // Finishes the thread when Finish was not called.
    ~ProgramThread();
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    // Any thread. Queues a task behind those already waiting. Once the program has ended, or
    // the thread is finishing, the task is dropped.
    void Post(Task task);
    // Any thread. Queues a task ahead of those waiting, to run once the task under way is
    // through; dropped as Post drops it.
    void PostNext(Task task);
    // Any thread. How many tasks have been queued so far, those dropped at the end included.
    std::uint64_t Posted() const;
    // On the program thread, inside a task: the program has ended, so the tasks waiting and those
    // posted later are dropped.
    void EndProgram();
    // Any thread but the program's: drops the tasks waiting, runs `last` on the program thread
    // once the task under way is through, and returns when the thread has ended. A second call
    // does nothing.
    void Finish(Task last);

private:
    void Run();
    // Waits for the next task; false once the thread is finishing.
    bool Take(Task& task);
    void ReportIfIdle();

    IdleReport idle_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> waiting_;
    std::uint64_t posted_ = 0;
    bool ended_ = false;
    bool finishing_ = false;
    Task last_;
    // Last, so that it starts once everything it uses is made.
    std::thread thread_;
};

} // namespace tavix
