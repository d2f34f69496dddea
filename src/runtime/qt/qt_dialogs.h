#pragma once
// The dialog service of the Qt runtime, as the program calls it: on the program thread. Each
// call is carried out on the GUI thread. A message or input box is asked for there and the
// program thread waits for its answer, as the program waits for a modal box; the pointer, and
// the showing and unloading of forms, are sent there without waiting. The windows follow their
// forms through the forms' view hooks (FormFeed), which run on the program thread too.

#include "runtime/qt/form_feed.h"
#include "runtime/qt/screen_link.h"
#include "services/dialogs.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace tavix {

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(ScreenLink screen) : screen_(screen) {}

    // The program thread's calls.
    Answer MessageBox(std::string_view prompt, MessageStyle style, std::string_view title) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void SetPointer(Pointer pointer) override;
    void Show(Form& form) override;
    void Unload(Form& form) override;
    // Throws ProgramEnded; the runtime, which runs the event, then ends the application.
    [[noreturn]] void End() override;

    // Also on the program thread. Closing this form's window through its title bar ends the
    // program, with every dialog.
    void SetMainForm(Form& form);
    // The user closed a window through its title bar: a dialog is unloaded; the main window ends
    // the program, and no code of the program runs.
    void WindowClosedByUser(Form& form);
    // Whether a window is still shown, so that the gestures made on it still apply.
    bool Shows(WindowId window) const;
    // Stops following every form: the program has ended, or its forms are about to go.
    void ForgetWindows() { shown_.clear(); }

    // On the GUI thread, which is going away: the question waiting, and any asked from now on,
    // is answered by the end of the program (ProgramEnded), so that the program thread never
    // waits for it again.
    void Abandon();

private:
    using BoxAnswer = std::variant<Answer, std::string>;
    using Reply = std::function<void(BoxAnswer)>;
    // Sends a box to the GUI thread and waits for its answer.
    BoxAnswer Ask(std::function<void(Screen&, Reply)> showBox);
    // On the GUI thread: the answer of the question numbered `question`.
    void Answered(std::uint64_t question, BoxAnswer answer);

    ScreenLink screen_;
    Form* mainForm_ = nullptr;
    WindowId lastWindow_ = kNoWindow;
    std::map<const Form*, std::unique_ptr<FormFeed>> shown_;

    // The one question at a time the program thread waits on; shared with the GUI thread.
    std::mutex mutex_;
    std::condition_variable answered_;
    std::uint64_t question_ = 0;
    std::optional<BoxAnswer> answer_;
    bool abandoned_ = false;
};

} // namespace tavix
