#include "runtime/qt/qt_runtime.h"

#include "runtime/qt/look.h"
#include "services/uncaught.h"

#include <QCoreApplication>

namespace tavix {

QtRuntime::QtRuntime()
    : screen_(*this), dialogs_(ScreenLink(queue_, screen_)), thread_([this](std::uint64_t posted) {
          queue_.Post([this, posted] { idleSeen_ = posted; });
      }) {
    ApplyFormsLook();
}

QtRuntime::~QtRuntime() {
    Finish();
}

void QtRuntime::Setup(std::function<void()> setup) {
    thread_.Post(std::move(setup));
}

void QtRuntime::Dispatch(std::function<void()> handler, std::function<void()> then) {
    Dispatch(kNoWindow, std::move(handler), std::move(then));
}

void QtRuntime::Dispatch(WindowId window, std::function<void()> handler,
                         std::function<void()> then) {
    if (Ended())
        return;
    // `then` is moved along, never copied: what it holds belongs to the GUI thread.
    thread_.Post([this, window, handler = std::move(handler), then = std::move(then)]() mutable {
        TakeEvent(window, handler);
        if (then)
            queue_.Post([this, then = std::move(then)] {
                if (!Ended())
                    then();
            });
    });
}

void QtRuntime::TakeEvent(WindowId window, const std::function<void()>& handler) {
    if (window != kNoWindow && !dialogs_.Shows(window))
        return;
    try {
        RunEvent(dialogs_, handler);
    } catch (const ProgramEnded&) {
        // No further event runs, and the windows follow their forms no more.
        thread_.EndProgram();
        dialogs_.ForgetWindows();
        queue_.Post([this] { screen_.Quit(); });
    }
}

void QtRuntime::WindowClosedByUser(WindowId window, Form& form) {
    auto closed = [this, &form] { dialogs_.WindowClosedByUser(form); };
    if (screen_.IsMainForm(form))
        DispatchEnding(window, std::move(closed));
    else
        Dispatch(window, std::move(closed));
}

void QtRuntime::DispatchEnding(WindowId window, std::function<void()> handler) {
    screen_.ConfirmExit([this, window, handler = std::move(handler)](bool stopping) mutable {
        // Asked to stop the command and end, the program ends right after that command: what
        // the user did meanwhile would only run, in full, before the end.
        if (stopping)
            thread_.PostNext(
                [this, window, handler = std::move(handler)] { TakeEvent(window, handler); });
        else
            Dispatch(window, std::move(handler));
    });
}

void QtRuntime::OnGuiThread(std::function<void()> work) {
    queue_.Post(std::move(work));
}

void QtRuntime::WaitUntilIdle() {
    while (!Ended() && idleSeen_ != thread_.Posted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtRuntime::Finish(std::function<void()> last) {
    screen_.StopFollowingWork();
    dialogs_.Abandon();
    thread_.Finish([this, last = std::move(last)] {
        dialogs_.ForgetWindows();
        if (last)
            last();
    });
    screen_.DestroyWindows();
}

} // namespace tavix
