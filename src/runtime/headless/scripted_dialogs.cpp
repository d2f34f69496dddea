/*
 * Plays the user's side of dialogs from a queue of prepared answers. MessageBox and InputBox each
 * build their transcript line, take the front answer and check that it fits; an empty queue or an
 * unfit answer goes to Stop, which records the reason and throws. Answers are used strictly in the
 * order queued. Pointer changes, forms shown or unloaded and the program's end are written to the
 * same transcript, so the order of calls is the order of its lines.
 */
#include "runtime/headless/scripted_dialogs.h"

#include "controls/form.h"

#include <algorithm>
#include <vector>

namespace tavix::headless {

namespace {

struct StyleInfo {
    const char* word;
    std::vector<Answer> buttons;
};

// The buttons listed are the answers MessageBox accepts. A value outside the cases gets none, so
// any answer to it is refused.
StyleInfo InfoOf(MessageStyle style) {
    switch (style) {
    case MessageStyle::OkInformation:
        return {"OK+Information", {Answer::Ok}};
    case MessageStyle::YesNoExclamationDefaultNo:
        return {"YesNo+Exclamation+DefaultNo", {Answer::Yes, Answer::No}};
    case MessageStyle::OkCancelInformationDefaultCancel:
        return {"OKCancel+Information+DefaultCancel", {Answer::Ok, Answer::Cancel}};
    case MessageStyle::OkCancelInformation:
        return {"OKCancel+Information", {Answer::Ok, Answer::Cancel}};
    case MessageStyle::OkPlain:
        return {"OK", {Answer::Ok}};
    }
    return {"?", {}};
}

const char* WordOf(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return "OK";
    case Answer::Cancel:
        return "Cancel";
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    }
    return "?";
}

// The word must match exactly, including case. A queued text is never a button, even when it reads
// OK, and answer is left untouched when nothing matches.
bool ButtonOf(const QueuedAnswer& queued, Answer& answer) {
    if (queued.isText)
        return false;
    for (Answer a : {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No}) {
        if (queued.word == WordOf(a)) {
            answer = a;
            return true;
        }
    }
    return false;
}

std::string Described(const QueuedAnswer& queued) {
    return queued.isText ? Quoted(queued.word) : queued.word;
}

} // namespace

void ScriptedDialogs::Stop(const std::string& line, const std::string& reason) {
    transcript_.Add(line + " -> (" + reason + ")");
    throw RunStopped{};
}

// For an OkCancel box, a queued Yes ends the line with "-> (cannot answer Yes)" and stops the run.
Answer ScriptedDialogs::MessageBox(std::string_view prompt, MessageStyle style,
                                   std::string_view title) {
    StyleInfo info = InfoOf(style);
    // The plain style shows the application's title whatever title the caller passes.
    std::string shownTitle(style == MessageStyle::OkPlain ? kApplicationTitle : title);
    std::string line = "msgbox " + Quoted(prompt) + " " + Quoted(shownTitle) + " " + info.word;
    if (answers_.empty())
        Stop(line, "unanswered");
    QueuedAnswer queued = answers_.front();
    // Taken off before the check, so a refused answer is not reported as unused as well.
    answers_.pop_front();
    Answer answer{};
    if (!ButtonOf(queued, answer) ||
        std::find(info.buttons.begin(), info.buttons.end(), answer) == info.buttons.end())
        Stop(line, "cannot answer " + Described(queued));
    transcript_.Add(line + " -> " + WordOf(answer));
    return answer;
}

std::string ScriptedDialogs::InputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) {
    std::string line = "input " + Quoted(prompt) + " " + Quoted(title) + " " + Quoted(defaultText);
    if (answers_.empty())
        Stop(line, "unanswered");
    QueuedAnswer queued = answers_.front();
    answers_.pop_front();
    // OK without typing keeps the default text; Cancel gives the empty text.
    std::string text = queued.word;
    // A queued text is returned as it stands; of the button words, only OK and Cancel fit an input
    // box.
    Answer button{};
    if (!queued.isText) {
        if (!ButtonOf(queued, button) || (button != Answer::Ok && button != Answer::Cancel))
            Stop(line, "cannot answer " + Described(queued));
        text = button == Answer::Ok ? std::string(defaultText) : std::string();
    }
    transcript_.Add(line + " -> " + Quoted(text));
    return text;
}

// Only changes are recorded, so setting the default pointer at the start prints nothing.
void ScriptedDialogs::SetPointer(Pointer pointer) {
    if (pointer == pointer_)
        return;
    pointer_ = pointer;
    transcript_.Add(pointer == Pointer::Hourglass ? "pointer hourglass" : "pointer default");
}

// Load is raised before the line is added, so whatever its handler writes comes ahead of "show".
void ScriptedDialogs::Show(Form& form) {
    if (!form.Loaded())
        form.RaiseLoad();
    transcript_.Add("show " + form.Name());
}

// Here the line comes first, and output of the unload handler follows it.
void ScriptedDialogs::Unload(Form& form) {
    transcript_.Add("unload " + form.Name());
    form.RaiseUnload();
}

void ScriptedDialogs::End() {
    transcript_.Add("end");
    throw ProgramEnded{};
}

void ScriptedDialogs::ReportUnused() {
    // Each line is tagged with the statement that queued the answer, not the one running now.
    for (const QueuedAnswer& queued : answers_)
        transcript_.Add(queued.statementLine, "unused answer " + Described(queued));
    answers_.clear();
}

} // namespace tavix::headless
