#pragma once
// What the program thread sends to the GUI thread: work to run there, in the order it was sent.
// Sending queues the work and, when the queue was empty, wakes the GUI thread's event loop
// through a descriptor it waits on, so that a sending never waits for the GUI thread and the
// GUI thread never waits for one. The queue is the only way between the threads in this
// direction: everything the work carries is handed over under its lock.

#include <QSocketNotifier>

#include <deque>
#include <functional>
#include <mutex>

namespace tavix {

class GuiQueue {
public:
    // Made on the GUI thread, whose event loop then runs the work.
    GuiQueue();
    ~GuiQueue();
    GuiQueue(const GuiQueue&) = delete;
    GuiQueue& operator=(const GuiQueue&) = delete;

    // Any thread.
    void Post(std::function<void()> work);

private:
    // Runs the work waiting, one piece at a time, until none is left.
    void RunWaiting();

    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    int wake_;
    QSocketNotifier notifier_;
};

} // namespace tavix
