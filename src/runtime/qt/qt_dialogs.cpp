/*
 * Carries the program's dialog and window requests to the screen. A question blocks the calling
 * thread until the screen replies or the questions are abandoned, while showing, raising and
 * closing windows are sent without waiting. The shown_ map holds one feed for each form on screen,
 * and its window ids tell one showing of a form from the next.
 */
#include "runtime/qt/qt_dialogs.h"

#include "controls/form.h"
#include "runtime/qt/screen.h"

namespace tavix {

// The texts are copied into the closure because Ask may throw on Abandon before the closure has
// run, and the caller's views could be gone by then.
Answer QtDialogs::MessageBox(std::string_view prompt, MessageStyle style, std::string_view title) {
    return std::get<Answer>(Ask([prompt = std::string(prompt), style,
                                 title = std::string(title)](Screen& screen, Reply reply) {
        screen.AskMessageBox(prompt, style, title, [reply](Answer answer) { reply(answer); });
    }));
}

std::string QtDialogs::InputBox(std::string_view prompt, std::string_view title,
                                std::string_view defaultText) {
    return std::get<std::string>(
        Ask([prompt = std::string(prompt), title = std::string(title),
             defaultText = std::string(defaultText)](Screen& screen, Reply reply) {
            screen.AskInput(prompt, title, defaultText,
                            [reply](std::string text) { reply(std::move(text)); });
        }));
}

QtDialogs::BoxAnswer QtDialogs::Ask(std::function<void(Screen&, Reply)> showBox) {
    std::uint64_t question = 0;
    {
        std::lock_guard lock(mutex_);
        if (abandoned_)
            throw ProgramEnded{};
        // The number ties a reply to its question: once question 2 is open, a late reply to
        // question 1 no longer matches question_ and is ignored by Answered.
        question = ++question_;
        answer_.reset();
    }
    screen_.Send([this, question, showBox = std::move(showBox)](Screen& screen) {
        showBox(screen,
                [this, question](BoxAnswer answer) { Answered(question, std::move(answer)); });
    });
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return answer_.has_value() || abandoned_; });
    // An answer stored before Abandon still counts; only a wait without an answer ends the
    // program.
    if (!answer_)
        throw ProgramEnded{};
    return std::move(*answer_);
}

void QtDialogs::Answered(std::uint64_t question, BoxAnswer answer) {
    {
        std::lock_guard lock(mutex_);
        if (question != question_ || abandoned_)
            return;
        answer_ = std::move(answer);
    }
    answered_.notify_one();
}

// The flag is never lowered here, so the question now waiting and each later one throw
// ProgramEnded.
void QtDialogs::Abandon() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    answered_.notify_one();
}

void QtDialogs::SetPointer(Pointer pointer) {
    screen_.Send([pointer](Screen& screen) { screen.SetPointer(pointer); });
}

void QtDialogs::Show(Form& form) {
    if (auto shown = shown_.find(&form); shown != shown_.end()) {
        screen_.Send([window = shown->second->Window()](Screen& screen) { screen.Raise(window); });
        return;
    }
    // Load is raised before the picture is taken, so whatever its handler changes is already in
    // the window when it opens.
    if (!form.Loaded())
        form.RaiseLoad();
    const WindowId window = ++lastWindow_;
    FormPicture picture = PictureOf(form, window);
    shown_[&form] = std::make_unique<FormFeed>(form, window, screen_);
    // The closure is mutable so that the picture can be moved out of it instead of copied.
    screen_.Send([picture = std::move(picture)](Screen& screen) mutable {
        screen.Open(std::move(picture));
    });
}

void QtDialogs::Unload(Form& form) {
    if (auto shown = shown_.find(&form); shown != shown_.end()) {
        // The window id is copied into the closure because the erase below destroys the feed it
        // comes from.
        screen_.Send([window = shown->second->Window()](Screen& screen) { screen.Close(window); });
        shown_.erase(shown);
    }
    // Unload is raised after the form has left shown_, and also for a form that was loaded but is
    // not on screen.
    if (form.Loaded())
        form.RaiseUnload();
}

void QtDialogs::End() {
    // The exception unwinds whatever the program was doing, so no statement after a call to End
    // runs.
    throw ProgramEnded{};
}

void QtDialogs::SetMainForm(Form& form) {
    mainForm_ = &form;
    // A box asked for while no window is active stands over the main window.
    screen_.Send([&form](Screen& screen) { screen.SetMainForm(form); });
}

void QtDialogs::WindowClosedByUser(Form& form) {
    // Closing the main form ends the program at once, without reaching Unload; another form is
    // just unloaded.
    if (&form == mainForm_)
        End();
    Unload(form);
}

bool QtDialogs::Shows(WindowId window) const {
    for (const auto& [form, feed] : shown_)
        if (feed->Window() == window)
            return true;
    return false;
}

} // namespace tavix
