#pragma once
// The GUI thread's watch over the command at work. It reads the work's progress on a timer, a
// few times a second whatever the number of files, and shows the progress window once a command
// has run long enough for the user to wonder; the window goes when the command ends. A stop is
// asked of the progress directly: the program thread's queue is busy with the very command.

#include "runtime/qt/progress_window.h"
#include "services/work_progress.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace tavix {

class WorkWatch {
public:
    // The window the progress window stands over, nullptr while none may open (no main window,
    // or the program waits on a box).
    using Over = std::function<QWidget*()>;

    WorkWatch(WorkProgress& progress, Over over);
    ~WorkWatch();
    WorkWatch(const WorkWatch&) = delete;
    WorkWatch& operator=(const WorkWatch&) = delete;

    // A command reporting its progress is at work.
    bool Working() const { return progress_.Running(); }
    // The work stops at its next safe point; asked while no work runs, it stops nothing.
    void RequestStop() { progress_.RequestStop(); }
    // The progress window, nullptr while it is not shown.
    ProgressWindow* Window() const { return window_.data(); }

private:
    void Look();
    void Open(QWidget& over, const ProgressSnapshot& snapshot);
    void CloseWindow();

    WorkProgress& progress_;
    Over over_;
    QTimer timer_;
    QPointer<ProgressWindow> window_;
};

} // namespace tavix
