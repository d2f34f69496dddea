#pragma once
// The dialog service of the Qt runtime: real message and input boxes, the application's mouse
// pointer, and the windows of the forms. It is also the runtime's gate for events: every user
// gesture and window event reaches the program through Dispatch, one at a time.

#include "services/dialogs.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace tavix {

class FormWindow;

class QtDialogs : public Dialogs {
public:
    QtDialogs() = default;
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    Answer MessageBox(std::string_view prompt, MessageStyle style, std::string_view title) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void SetPointer(Pointer pointer) override;
    void Show(Form& form) override;
    void Unload(Form& form) override;
    [[noreturn]] void End() override;

    // Closing this form's window through its title bar ends the program, with every dialog.
    void SetMainForm(Form& form) { mainForm_ = &form; }

    // Runs one event's handler through the program's top-level handler. Nothing runs once the
    // program has ended; a handler that ends it quits the application.
    void Dispatch(const std::function<void()>& handler);
    // Runs a handler for something that happened outside the program (the mount table changed)
    // now, or when the running event is over: a modal box lets such notices through, and the
    // program handles one event at a time.
    void RunWhenIdle(std::function<void()> handler);
    bool Busy() const { return depth_ > 0; }
    bool Ended() const { return ended_; }

    // The window of a form, nullptr when it is not shown.
    FormWindow* WindowOf(const Form& form) const;
    // The user closes a window through its title bar.
    void WindowClosedByUser(Form& form);
    // Destroys every window at once, without any event of the program; the forms outlive this.
    void DestroyWindows();

private:
    // Ends the application: every window goes away and the event loop stops.
    void Quit();
    QWidget* DialogParent() const;

    std::map<const Form*, QPointer<FormWindow>> windows_;
    // Unloaded windows whose deletion waits for the event loop.
    std::vector<QPointer<FormWindow>> closing_;
    Form* mainForm_ = nullptr;
    std::vector<std::function<void()>> idleHandlers_;
    int depth_ = 0;
    bool ended_ = false;
    bool hourglass_ = false;
};

} // namespace tavix
