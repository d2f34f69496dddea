#pragma once
// The Qt runtime: the program on a thread of its own, and the GUI thread, on which this is made,
// drawing the program's windows and forwarding the user's gestures to it.
//
// The program thread alone touches the program: its forms, control models and services. The
// GUI thread posts it events (Dispatch) and never waits for it; the program thread sends the
// GUI thread what the windows show and asks it for boxes (QtDialogs, Screen). The threads section
// of docs/architecture.md tells the whole of it.

#include "runtime/qt/gui_queue.h"
#include "runtime/qt/program_thread.h"
#include "runtime/qt/qt_dialogs.h"
#include "runtime/qt/screen.h"

#include <cstdint>
#include <functional>

namespace tavix {

class QtRuntime {
public:
    // Starts the program thread, which waits for its first task.
    QtRuntime();
    // Finish, when it was not called.
    ~QtRuntime();
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    // The dialogs to make the program with; only the program thread calls them.
    QtDialogs& ProgramDialogs() { return dialogs_; }

    // The calls below are made on the GUI thread, but OnGuiThread.

    // Runs `setup` on the program thread outside any event: the making of the objects the
    // program runs on. An exception from it ends the process, as one from main would.
    void Setup(std::function<void()> setup);
    // Posts an event to the program thread: `handler` runs there through the program's
    // top-level handler, after every event posted before it. `then`, when given, runs on this
    // thread afterwards, once everything the handler changed is shown. Nothing runs once the
    // program has ended.
    void Dispatch(std::function<void()> handler, std::function<void()> then = {});
    // The same for a gesture made on a window: dropped when that window is gone by the time the
    // program would take it (`then` runs all the same).
    void Dispatch(WindowId window, std::function<void()> handler, std::function<void()> then = {});
    // The user closed a window through its title bar; for the main window, a gesture that ends
    // the program.
    void WindowClosedByUser(WindowId window, Form& form);
    // A gesture that ends the program (on a control or menu item declared to end it, or the main
    // window's close box). While a command works the user is asked first: Yes asks the work to
    // stop and posts the gesture behind the command, so that the program ends at the command's
    // safe point; No drops it. Otherwise the gesture is posted as any other.
    void DispatchEnding(WindowId window, std::function<void()> handler);
    // Shows the progress window of the commands that report to `progress`, which lives until
    // Finish, and takes its Cancel and the question above. Any thread may fill the progress.
    void FollowWork(WorkProgress& progress) { screen_.FollowWork(progress); }
    // Any thread: runs `work` on the GUI thread, after everything the program thread sent
    // before.
    void OnGuiThread(std::function<void()> work);

    // Runs the GUI thread's event loop until the program thread has taken every event posted,
    // and everything it sent is shown, or until the program has ended. For tests and tools; the
    // program itself never needs it.
    void WaitUntilIdle();
    bool Ended() const { return screen_.Ended(); }
    // The program waits on a box it asked the user.
    bool Asking() const { return screen_.Asking(); }
    // The window of a form, nullptr when it is not shown.
    FormWindow* WindowOf(const Form& form) const { return screen_.WindowOf(form); }
    // The progress window, nullptr when it is not shown.
    ProgressWindow* Progress() const { return screen_.Progress(); }

    // Ends the program thread: the progress is followed no more, a box the program waits on, or
    // asks for from now, is answered by the end of the program; `last` runs there once the event
    // under way is through (the unmaking of what the program runs on), and this returns when the
    // thread is gone. Then the windows go.
    void Finish(std::function<void()> last = {});

private:
    // On the program thread: one event, as the program takes it.
    void TakeEvent(WindowId window, const std::function<void()>& handler);

    GuiQueue queue_;
    Screen screen_;
    QtDialogs dialogs_;
    std::uint64_t idleSeen_ = 0; // the posted count of the last idle report shown
    // Last, so that it starts once everything it uses is made, and stops first.
    ProgramThread thread_;
};

} // namespace tavix
