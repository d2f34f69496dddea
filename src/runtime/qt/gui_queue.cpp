#include "runtime/qt/gui_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace tavix {

namespace {

int MadeWakeDescriptor() {
    const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    return descriptor;
}

} // namespace

GuiQueue::GuiQueue() : wake_(MadeWakeDescriptor()), notifier_(wake_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { RunWaiting(); });
}

GuiQueue::~GuiQueue() {
    notifier_.setEnabled(false);
    close(wake_);
}

void GuiQueue::Post(std::function<void()> work) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = waiting_.empty();
        waiting_.push_back(std::move(work));
    }
    // A queue that held work already has a wake on its way, or is being run.
    if (wasEmpty) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    }
}

void GuiQueue::RunWaiting() {
    // The wake is cleared before the queue is looked at, so that work sent from now on wakes
    // the loop again if this run misses it.
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t got = read(wake_, &wakes, sizeof wakes);
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty())
                return;
            work = std::move(waiting_.front());
            waiting_.pop_front();
        }
        work();
    }
}

} // namespace tavix
