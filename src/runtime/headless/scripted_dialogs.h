#pragma once
// The dialog service of the headless runtime: every dialog is written to the transcript and
// answered from a queue that the scenario fills with `answer`.

#include "runtime/headless/transcript.h"
#include "services/dialogs.h"

#include <deque>
#include <string>

namespace tavix::headless {

// One queued answer: a button word (OK, Cancel, Yes, No), or a text for an input box.
struct QueuedAnswer {
    int statementLine = 0;
    bool isText = false;
    std::string word; // the button word, or the text
};

// Thrown when a dialog cannot be answered: the run stops there with exit status 1. It is not
// a std::exception, so the program's top-level handler lets it through like ProgramEnded.
struct RunStopped {};

class ScriptedDialogs : public Dialogs {
public:
    explicit ScriptedDialogs(Transcript& transcript) : transcript_(transcript) {}

    void Queue(QueuedAnswer answer) { answers_.push_back(std::move(answer)); }
    // Prints "unused answer WORD" for each answer still queued and empties the queue.
    void ReportUnused();

    Answer MessageBox(std::string_view prompt, MessageStyle style, std::string_view title) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultText) override;
    void SetPointer(Pointer pointer) override;
    void Show(Form& form) override;
    void Unload(Form& form) override;
    [[noreturn]] void End() override;

private:
    // Prints the dialog's line with the reason it got no answer and stops the run.
    [[noreturn]] void Stop(const std::string& line, const std::string& reason);

    Transcript& transcript_;
    std::deque<QueuedAnswer> answers_;
    Pointer pointer_ = Pointer::Default;
};

} // namespace tavix::headless
