#pragma once
// The GUI thread's side of the program's dialogs: the forms' windows, the message and input
// boxes, the mouse pointer and the end of the application. The program thread asks for each
// through its ScreenLink, and each is carried out here in the order asked. Nothing here waits
// for the program thread: a box is shown without a loop of its own, and its answer is handed
// back when the user gives it. Here too, of the GUI thread's own: the progress window of the
// command at work, and the question before leaving in the middle of it.

#include "runtime/qt/pictures.h"
#include "runtime/qt/work_watch.h"
#include "services/dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavix {

class FormWindow;
class QtRuntime;

class Screen {
public:
    // `runtime` takes the gestures made on the windows.
    explicit Screen(QtRuntime& runtime) : runtime_(runtime) {}
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // What the program thread asks for. A window that is gone takes nothing.
    void SetMainForm(const Form& form) { mainForm_ = &form; }
    void Open(FormPicture picture);
    void Raise(WindowId window);
    void Close(WindowId window);
    void ShowControl(WindowId window, ControlPicture picture);
    void UpdateControl(WindowId window, const Control& control, ModelChange change,
                       ControlState state);
    void UpdateMenu(WindowId window, const MenuItem& item, bool checked);
    void SetPointer(Pointer pointer);
    // Shows an application-modal box; `reply` gets the answer once the user gives it.
    void AskMessageBox(const std::string& prompt, MessageStyle style, const std::string& title,
                       std::function<void(Answer)> reply);
    void AskInput(const std::string& prompt, const std::string& title,
                  const std::string& defaultText, std::function<void(std::string)> reply);
    // The program has ended: every window goes away and the event loop stops.
    void Quit();

    // The GUI thread's own. Shows the progress window of the commands that report to `progress`
    // and takes its Cancel, until StopFollowingWork.
    void FollowWork(WorkProgress& progress);
    // The progress is going away: no progress window, and no question about it, from now on.
    void StopFollowingWork();
    // The user asked to end the program. While a command works, a question first: Yes asks the
    // work to stop and runs `exit` with true, No leaves everything as it was; otherwise `exit`
    // runs at once, with false.
    void ConfirmExit(std::function<void(bool stopping)> exit);
    bool IsMainForm(const Form& form) const { return &form == mainForm_; }
    // The progress window, nullptr while it is not shown.
    ProgressWindow* Progress() const { return work_ ? work_->Window() : nullptr; }

    bool Ended() const { return ended_; }
    // A box is open: the program waits for the user's answer.
    bool Asking() const { return !box_.isNull() && box_->isVisible(); }
    // The window of a form, nullptr when it is not shown.
    FormWindow* WindowOf(const Form& form) const;
    // The runtime is going away: every window and box goes at once, without any event of the
    // program, and nothing is shown any more.
    void DestroyWindows();

private:
    FormWindow* Find(WindowId window) const;
    QWidget* DialogParent() const;
    // Shows a box made for a question, modal over every window; once the user has finished it,
    // `answer` reads it, and it goes.
    void ShowBox(QDialog& box, std::function<void()> answer);
    // The window the progress window stands over: the main window, unless a box is open.
    QWidget* ProgressOver() const;

    QtRuntime& runtime_;
    const Form* mainForm_ = nullptr;
    std::map<const Form*, QPointer<FormWindow>> windows_;
    // Closed windows whose deletion waits for the event loop.
    std::vector<QPointer<FormWindow>> closing_;
    QPointer<QDialog> box_;
    std::unique_ptr<WorkWatch> work_;
    QPointer<QDialog> exitQuestion_;
    bool ended_ = false;
    bool hourglass_ = false;
};

} // namespace tavix
