/*
 * Runs queued tasks one by one on a thread of its own. Posting adds to a queue under the mutex and
 * wakes the loop in Run, which takes a task, runs it outside the lock and reports when nothing is
 * left. Ending the program only empties and closes the queue; the thread itself lives until Finish
 * joins it.
 */
#include "runtime/qt/program_thread.h"

#include <pthread.h>

namespace tavix {

ProgramThread::ProgramThread(IdleReport idle)
    : idle_(std::move(idle)), thread_([this] { Run(); }) {}

ProgramThread::~ProgramThread() {
    Finish({});
}

void ProgramThread::Post(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (ended_ || finishing_)
            return;
        ++posted_;
        waiting_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ProgramThread::PostNext(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (ended_ || finishing_)
            return;
        ++posted_;
        waiting_.push_front(std::move(task));
    }
    wake_.notify_one();
}

std::uint64_t ProgramThread::Posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
}

void ProgramThread::EndProgram() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    waiting_.clear();
}

void ProgramThread::Finish(Task last) {
    {
        std::lock_guard lock(mutex_);
        // Lets the destructor call Finish again after an explicit call, without a second join.
        if (finishing_)
            return;
        finishing_ = true;
        last_ = std::move(last);
    }
    wake_.notify_one();
    thread_.join();
}

void ProgramThread::Run() {
    // Named for whoever looks at the process's threads: a debugger, a sanitizer's report.
    pthread_setname_np(pthread_self(), "tavix program");
    Task task;
    while (Take(task)) {
        task();
        // What the task holds goes here, on its own thread, before anyone is told it is done.
        task = nullptr;
        ReportIfIdle();
    }
    if (last_)
        last_();
}

bool ProgramThread::Take(Task& task) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
    // Checked before the queue, so tasks still waiting are dropped rather than run.
    if (finishing_) {
        waiting_.clear();
        return false;
    }
    task = std::move(waiting_.front());
    waiting_.pop_front();
    return true;
}

void ProgramThread::ReportIfIdle() {
    std::uint64_t posted = 0;
    {
        // The empty queue and the count are read under one lock, so they belong together. After
        // three posted tasks the report says 3; if a fourth slips in before idle_ runs, Posted()
        // already gives 4 and the report can be recognised as outdated.
        std::lock_guard lock(mutex_);
        if (!waiting_.empty())
            return;
        posted = posted_;
    }
    idle_(posted);
}

} // namespace tavix
