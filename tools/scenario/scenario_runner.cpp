/*
 * Plays a parsed scenario one statement at a time and gathers the text it yields in a transcript.
 * Setup statements change the sandbox or the fault plan, and the start statement builds the
 * program over both. After that, a gesture or assignment looks up its target by name, checks it,
 * and raises one or more events on it, while a print reads state back as text. Gestures and prints
 * go through the program object, which only the start statement creates, so a start has to come
 * before them. Faults in the scenario itself are thrown as errors that end the run, whereas errors
 * inside an event are reported through the scripted dialogs.
 */
#include "scenario/scenario_runner.h"

#include "program/program.h"
#include "runtime/headless/fault_layer.h"
#include "runtime/headless/sandbox.h"
#include "runtime/headless/scripted_dialogs.h"
#include "scenario/scenario_error.h"
#include "services/uncaught.h"
#include "text/number_format.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>

namespace tavix::scenario {

using headless::FaultLayer;
using headless::FaultOp;
using headless::FaultPlan;
using headless::Quoted;
using headless::RunStopped;
using headless::Sandbox;
using headless::ScriptedDialogs;
using headless::Transcript;

namespace {

// Names that Print reads straight from the main form. The last one is the fallback arm of the
// choice in Print, so a name added here needs an arm of its own there, or it would print
// dfreespace.
const std::set<std::string> kVariables = {"smem", "dmem", "sfreespace", "dfreespace"};
// Print uses this set to tell CONTROL.PROPERTY from FORM.CONTROL: when the part after the last dot
// is not listed here, the whole name is taken as a list to print. A property that PropertyOf
// learns must be added here too, or it is never asked for.
const std::set<std::string> kProperties = {
    "Caption", "Text",   "Path",   "Drive", "Pattern", "ListCount", "ListIndex", "FileName",
    "Checked", "Hidden", "System", "Left",  "Top",     "Width",     "Height",    "Visible"};

std::string TrueFalse(bool value) {
    return value ? "True" : "False";
}

// Reads leading digits and ignores what follows: "12x" gives 12, and text with no number gives 0
// rather than an error.
int ToInt(const std::string& text) {
    return std::atoi(text.c_str());
}

// Gives the lower-case key under which the plan's per-drive maps are filled, so "C:" and "c" both
// give 'c'. The cast to unsigned char is needed because tolower is undefined for negative char
// values.
char LetterOf(const std::string& drive) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])));
}

// The prefixes of a text, one character longer each, never splitting a UTF-8 sequence. Typing
// the empty text is the one edit that empties the box.
std::vector<std::string> Prefixes(const std::string& text) {
    std::vector<std::string> prefixes;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. For "aé", bytes 61 C3 A9, the first pass
        // takes one byte and the second two, which gives the prefixes "a" and "aé". A stray
        // continuation byte counts as one character.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The clamp keeps a sequence cut off at the end of the text from running past it.
        i = std::min(text.size(), i + length);
        prefixes.push_back(text.substr(0, i));
    }
    if (prefixes.empty())
        prefixes.push_back("");
    return prefixes;
}

// Looks the word up in a small table by exact, case-sensitive match. An unknown word throws, which
// Run turns into an error line and a stopped run.
FaultOp OpOf(const std::string& word) {
    static const std::pair<const char*, FaultOp> ops[] = {
        {"copy", FaultOp::Copy},   {"rename", FaultOp::Rename}, {"kill", FaultOp::Kill},
        {"mkdir", FaultOp::MkDir}, {"rmdir", FaultOp::RmDir},   {"length", FaultOp::Length},
        {"query", FaultOp::Query}, {"files", FaultOp::Files},   {"dirs", FaultOp::Dirs},
        {"shell", FaultOp::Shell}};
    for (const auto& [name, op] : ops)
        if (word == name)
            return op;
    throw ScenarioError("no operation " + word);
}

// The result of a lookup by name. Find sets form and at least one of control and menu before it
// returns one, so a caller that sees a null control may use menu. The pointers are borrowed from
// the program and must not be deleted.
struct Found {
    Form* form = nullptr;
    Control* control = nullptr;
    MenuItem* menu = nullptr;
};

// Holds everything one run needs. Members are built in the order they are declared, so transcript_
// has to stay above dialogs_, whose initializer uses it.
class Runner {
public:
    // The sandbox is given every drive, including those that are not ready; being not ready is
    // recorded only in the plan.
    explicit Runner(const Scenario& scenario) : scenario_(scenario), sandbox_(scenario.drives) {
        for (const SandboxDrive& d : scenario.drives)
            if (d.setup == DriveSetup::NotReady)
                plan_.notReady.insert(d.letter);
    }

    RunResult Run();

private:
    void Execute(const Statement& s);
    // With a folder, the Source pane opens it at start, as the desktop's command line asks.
    void Start(const std::string& sourceFolder);
    void Play(const Statement& s);
    void PlayClick(const Statement& s);
    void PlayKey(const Statement& s);
    void PlayFormKey(const Statement& s);
    void PlaySet(const Statement& s);
    void Print(const std::string& what);

    // A user's gesture or a code assignment: one event, its uncaught errors reported as the
    // window reports them.
    void Event(const std::function<void()>& handler) { RunEvent(dialogs_, handler); }

    Form& FormNamed(const std::string& name);
    // A control or menu item named bare (Start's) or as FORM.NAME.
    Found Find(const std::string& qualified);
    // The same, for a gesture or an assignment: the user reaches only what a window shows.
    Found Reach(const std::string& qualified);
    std::string PropertyOf(const std::string& target, const std::string& property);
    std::string ListOf(const std::string& name);

    // Held by reference, so the scenario must outlive the Runner.
    const Scenario& scenario_;
    Transcript transcript_;
    // Filled by the constructor and by setup statements, handed to the fault layer in Start, and
    // also read when a tree is printed.
    FaultPlan plan_;
    Sandbox sandbox_;
    ScriptedDialogs dialogs_{transcript_};
    // Declared in the order they are built, so that each goes before what it is built over.
    std::unique_ptr<LinuxFileSystem> linux_;
    std::unique_ptr<FaultLayer> faults_;
    std::unique_ptr<Program> program_;
};

// Executes statements in order until one of them ends the run. The program ending by itself leaves
// the status Completed; RunStopped marks the run stopped without adding text here; any other
// exception also adds an error line. The general handler stays last because handlers are tried in
// order, and it would otherwise take a more specific exception derived from std::exception.
RunResult Runner::Run() {
    RunResult result;
    for (const Statement& s : scenario_.statements) {
        // Set before the statement runs, so that what it prints is filed under its own line.
        transcript_.SetStatementLine(s.line);
        try {
            Execute(s);
        } catch (const ProgramEnded&) {
            break;
        } catch (const RunStopped&) {
            result.status = RunStatus::Stopped;
            result.stoppedAtLine = s.line;
            break;
        } catch (const std::exception& error) {
            transcript_.Add(std::string("error: ") + error.what());
            result.status = RunStatus::Stopped;
            result.stoppedAtLine = s.line;
            break;
        }
    }
    // Reached however the loop ended, and called before the lines are taken so that whatever it
    // adds is part of the result.
    dialogs_.ReportUnused();
    result.lines = transcript_.Lines();
    return result;
}

// Handles the setup statements, the tree print and the start itself; none of the branches before
// start touches program_. Every other keyword goes on to Play, which rejects those it does not
// know.
void Runner::Execute(const Statement& s) {
    const std::string& k = s.Keyword();
    if (k == "windows") {
        sandbox_.SetWindowsDirectory(s.Arg(0));
    } else if (k == "cwd") {
        sandbox_.SetCurrentDirectory(s.Arg(0));
    } else if (k == "free") {
        // An empty optional stands for a query that fails. It is still stored under the drive
        // letter, which keeps "fail" distinct from a drive with no entry: "free c 12.5" stores
        // 12.5 under 'c', "free c fail" stores an empty value there.
        std::optional<double> mb;
        if (s.Arg(1) != "fail")
            mb = std::strtod(s.Arg(1).c_str(), nullptr);
        plan_.freeMB[LetterOf(s.Arg(0))] = mb;
    } else if (k == "capacity") {
        // Both sizes are read as decimal; text that is not a number gives 0, and one too large
        // gives the highest unsigned long long.
        plan_.diskSizes[LetterOf(s.Arg(0))] = {std::strtoull(s.Arg(1).c_str(), nullptr, 10),
                                               std::strtoull(s.Arg(2).c_str(), nullptr, 10)};
    } else if (k == "filesystem") {
        // Only the exact lower-case words are matched; any other word becomes Other.
        plan_.fileSystems[LetterOf(s.Arg(0))] = s.Arg(1) == "fat"     ? FileSystemKind::Fat
                                                : s.Arg(1) == "exfat" ? FileSystemKind::ExFat
                                                                      : FileSystemKind::Other;
    } else if (k == "corrupt") {
        plan_.corrupted.insert(headless::FaultKey(s.Arg(0)));
    } else if (k == "dir") {
        sandbox_.MakeDir(s.Arg(0));
    } else if (k == "file") {
        // Without a size argument the file is made with size 0.
        sandbox_.MakeFile(s.Arg(0),
                          s.ArgCount() > 1 ? std::strtoull(s.Arg(1).c_str(), nullptr, 10) : 0);
    } else if (k == "attrib") {
        // Each argument after the path is a sign and a letter: "+h" turns the attribute h on, "-h"
        // turns it off. Several can follow one path, and they are applied from left to right.
        for (std::size_t i = 1; i < s.ArgCount(); ++i)
            plan_.SetAttribute(s.Arg(0), s.Arg(i)[1], s.Arg(i)[0] == '+');
    } else if (k == "link") {
        sandbox_.MakeLink(s.Arg(0), s.Arg(1));
    } else if (k == "remove") {
        sandbox_.Remove(s.Arg(0));
    } else if (k == "fail") {
        // Only the presence of a third argument counts here; its text is not read.
        plan_.Fail(OpOf(s.Arg(0)), s.Arg(1), s.ArgCount() > 2);
    } else if (k == "cancel") {
        plan_.cancelAt.insert(headless::FaultKey(s.Arg(1)));
    } else if (k == "shell") {
        plan_.shellResult = ToInt(s.Arg(0));
    } else if (k == "tree") {
        for (std::string& line : sandbox_.Tree(s.Arg(0), plan_))
            transcript_.Add(std::move(line));
    } else if (k == "answer") {
        // Goes through words rather than Arg because the quoted flag of each answer is needed as
        // well as its text. Index 0 is the keyword, so answers begin at 1, and they are queued in
        // the order written.
        for (std::size_t i = 1; i < s.words.size(); ++i)
            dialogs_.Queue({s.line, s.words[i].quoted, s.words[i].text});
    } else if (k == "start") {
        // A start without an argument passes the empty text, which Start takes as no folder.
        Start(s.words.size() > 1 ? s.Arg(0) : std::string());
    } else {
        Play(s);
    }
}

// Builds the layers from the bottom up, since each constructor takes the layer before it, then
// raises load and a first resize as two separate events.
void Runner::Start(const std::string& sourceFolder) {
    linux_ = std::make_unique<LinuxFileSystem>(sandbox_.Options());
    faults_ = std::make_unique<FaultLayer>(*linux_, plan_, transcript_);
    program_ = std::make_unique<Program>(*faults_, dialogs_);
    // The qualified name is needed because inside Runner a plain Start means this method, not the
    // form's class.
    tavix::Start& main = program_->Main();
    // Has to come before the load event, so that the folder is already set when the load handler
    // runs.
    if (!sourceFolder.empty())
        main.SetStartFolder(sourceFolder);
    Event([&] { main.RaiseLoad(); });
    // Height comes before width here, as in the resize statement.
    Event([&] { main.UserResize(kStartClientHeight, kStartClientWidth); });
}

// Turns a missing form into an error, so callers can use the reference without a check.
Form& Runner::FormNamed(const std::string& name) {
    Form* form = program_->FindForm(name);
    if (form == nullptr)
        throw ScenarioError("no form " + name);
    return *form;
}

// Splits at the first dot: "Options.List1" looks for List1 on the form Options, while a bare
// "List1" is looked up on the main form. Controls and menu items are both searched, and only a
// miss in both is an error.
Found Runner::Find(const std::string& qualified) {
    std::size_t dot = qualified.find('.');
    Found found;
    found.form =
        dot == std::string::npos ? &program_->Main() : &FormNamed(qualified.substr(0, dot));
    std::string name = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
    found.control = found.form->FindControl(name);
    found.menu = found.form->FindMenu(name);
    if (found.control == nullptr && found.menu == nullptr)
        throw ScenarioError("no control " + qualified);
    return found;
}

// Adds the loaded check to Find. Printing calls Find directly, so the state of a form that is not
// loaded can still be printed.
Found Runner::Reach(const std::string& qualified) {
    Found found = Find(qualified);
    if (!found.form->Loaded())
        throw ScenarioError(found.form->Name() + " is not loaded");
    return found;
}

// Since dynamic_cast of a null pointer gives null, a name that matched only a menu item is refused
// here as well. The kind carries its own article, as in "a text box", because it is put into the
// message unchanged.
template <class C> C& As(const Found& found, const std::string& name, const char* kind) {
    auto* control = dynamic_cast<C*>(found.control);
    if (control == nullptr)
        throw ScenarioError(name + " is not " + kind);
    return *control;
}

// A user can point only at an entry the list shows.
void CheckEntry(const std::string& name, int i, int lowest, int count) {
    // The count is exclusive and lowest inclusive. Callers check before they raise the event, so a
    // bad index ends the run as a scenario error instead of being reported as an error of the
    // program.
    if (i < lowest || i >= count)
        throw ScenarioError(name + " has no entry " + std::to_string(i) + " (ListCount " +
                            std::to_string(count) + ")");
}

// Targets are found and type-checked outside Event for the same reason: only the handler's own
// work belongs inside it.
void Runner::Play(const Statement& s) {
    const std::string& k = s.Keyword();
    const std::string& name = s.Arg(0);
    if (k == "print") {
        Print(name);
    } else if (k == "click" || k == "shiftclick" || k == "dblclick" || k == "highlight" ||
               k == "select") {
        PlayClick(s);
    } else if (k == "keydown" || k == "keypress") {
        PlayKey(s);
    } else if (k == "key") {
        PlayFormKey(s);
    } else if (k == "set") {
        PlaySet(s);
    } else if (k == "choose") {
        auto& selector = As<DriveSelector>(Reach(name), name, "a drive selector");
        // Stays -1 when no entry matches. The comparison is with a lower-cased letter, so it
        // relies on Info giving lower-case letters.
        int entry = -1;
        for (int i = 0; i < selector.ListCount(); ++i)
            if (selector.Info(i).letter == LetterOf(s.Arg(1)))
                entry = i;
        if (entry < 0)
            throw ScenarioError(name + " lists no drive " + s.Arg(1));
        Event([&selector, entry] { selector.UserChoose(entry); });
    } else if (k == "type") {
        auto& box = As<TextBox>(Reach(name), name, "a text box");
        // Each prefix is an event of its own, as with real typing: "ab" edits the box to "a" and
        // then to "ab", so the box's change handling runs twice.
        for (const std::string& prefix : Prefixes(s.Arg(1)))
            Event([&box, prefix] { box.UserEdit(prefix); });
    } else if (k == "resize") {
        Form& form = FormNamed(name);
        if (!form.Loaded())
            throw ScenarioError(name + " is not loaded");
        float height = std::strtof(s.Arg(1).c_str(), nullptr);
        // Leaving out the width keeps the form's present client width, so only the height changes.
        float width =
            s.ArgCount() > 2 ? std::strtof(s.Arg(2).c_str(), nullptr) : form.ClientWidth();
        Event([&form, height, width] { form.UserResize(height, width); });
    } else {
        throw ScenarioError("cannot play " + k);
    }
}

// With one argument the target is a button or menu item; with two, the second is an entry index
// and the control's type together with the keyword picks the gesture.
void Runner::PlayClick(const Statement& s) {
    const std::string& k = s.Keyword();
    const std::string& name = s.Arg(0);
    Found found = Reach(name);
    if (s.ArgCount() == 1) {
        if (auto* button = dynamic_cast<Button*>(found.control))
            Event([button] { button->UserClick(); });
        else if (found.menu != nullptr)
            Event([menu = found.menu] { menu->UserClick(); });
        else
            throw ScenarioError(name + " is not a button or a menu item");
        return;
    }
    const int i = ToInt(s.Arg(1));
    // The keyword is part of the condition, so a plain click on a directory list is not taken here
    // but falls through to the file list branch, whose cast rejects it with a message.
    if (auto* dir = dynamic_cast<DirList*>(found.control);
        dir != nullptr && (k == "dblclick" || k == "highlight")) {
        // Ancestors of the current folder have negative indexes. With 2 ancestors and a ListCount
        // of 3, the indexes -2 to 2 are accepted.
        CheckEntry(name, i, -dir->AncestorCount(), dir->ListCount());
        if (k == "dblclick")
            Event([dir, i] { dir->UserOpen(i); });
        else
            Event([dir, i] { dir->UserHighlight(i); });
    } else if (auto* box = dynamic_cast<ListBox*>(found.control);
               box != nullptr && (k == "select" || k == "click")) {
        CheckEntry(name, i, 0, box->ListCount());
        Event([box, i] { box->UserSelect(i); });
    } else if (k == "click" || k == "shiftclick" || k == "dblclick") {
        auto& list = As<FileList>(found, name, "a file list");
        CheckEntry(name, i, 0, list.ListCount());
        if (k == "click")
            Event([&list, i] { list.UserClick(i); });
        else if (k == "shiftclick")
            Event([&list, i] { list.UserShiftClick(i); });
        else
            Event([&list, i] { list.UserDoubleClick(i); });
    } else {
        // Only select and highlight get this far, because the branch above takes every other click
        // keyword; that is why two wordings are enough.
        throw ScenarioError(name + " is not a " + (k == "select" ? "list box" : "directory list"));
    }
}

// A keydown needs a file list and may carry a shift state, which is 0 when left out. A keypress
// works on a directory list or a file list and takes no shift state.
void Runner::PlayKey(const Statement& s) {
    const std::string& name = s.Arg(0);
    Found found = Reach(name);
    const int code = ToInt(s.Arg(1));
    if (s.Keyword() == "keydown") {
        auto& list = As<FileList>(found, name, "a file list");
        const int shift = s.ArgCount() > 2 ? ToInt(s.Arg(2)) : 0;
        Event([&list, code, shift] { list.UserKeyDown(code, shift); });
    } else if (auto* dir = dynamic_cast<DirList*>(found.control)) {
        Event([dir, code] { dir->UserKeyPress(code); });
    } else {
        auto& list = As<FileList>(found, name, "a file list or directory list");
        Event([&list, code] { list.UserKeyPress(code); });
    }
}

void Runner::PlayFormKey(const Statement& s) {
    Form& form = FormNamed(s.Arg(0));
    if (!form.Loaded())
        throw ScenarioError(s.Arg(0) + " is not loaded");
    const int code = ToInt(s.Arg(1));
    // Stays null when the statement names no focused control.
    const Control* focused = nullptr;
    if (s.ArgCount() > 2) {
        Found found = Reach(s.Arg(2));
        // The control must be on the very form that gets the key, and a menu item cannot hold the
        // focus. A bare name is looked up on the main form, so for another form the control has to
        // be written FORM.NAME.
        if (found.form != &form || found.control == nullptr)
            throw ScenarioError(s.Arg(2) + " is not a control of " + s.Arg(0));
        focused = found.control;
    }
    Event([&form, focused, code] { form.UserKeyDown(focused, code, 0); });
}

// Carries out a code assignment, so it calls the Set methods where gestures call the User ones.
void Runner::PlaySet(const Statement& s) {
    const std::string& name = s.Arg(0);
    // Splits at the last dot because the target may contain one itself: "Options.Dir1.Path" gives
    // the target "Options.Dir1" and the property "Path", and Find then splits the target at its
    // first dot.
    const std::size_t dot = name.rfind('.');
    const std::string target = name.substr(0, dot), property = name.substr(dot + 1);
    const std::string value = s.Arg(1);
    Found found = Reach(target);
    auto* dir = dynamic_cast<DirList*>(found.control);
    auto* files = dynamic_cast<FileList*>(found.control);
    auto* box = dynamic_cast<ListBox*>(found.control);
    if (property == "Drive") {
        auto& selector = As<DriveSelector>(found, target, "a drive selector");
        Event([&selector, value] { selector.SetDrive(value); });
    } else if (property == "Text") {
        auto& text = As<TextBox>(found, target, "a text box");
        Event([&text, value] { text.SetText(value); });
    } else if (property == "Pattern") {
        auto& list = As<FileList>(found, target, "a file list");
        Event([&list, value] { list.SetPattern(value); });
    } else if (property == "Path" && dir != nullptr) {
        Event([dir, value] { dir->SetPath(value); });
    } else if (property == "Path") {
        auto& list = As<FileList>(found, target, "a directory list or file list");
        Event([&list, value] { list.SetPath(value); });
    } else {
        // What remains is an assignment to ListIndex, made on whichever of the three list types
        // the target is.
        const int i = ToInt(value);
        if (dir != nullptr)
            Event([dir, i] { dir->SetListIndex(i); });
        else if (files != nullptr)
            Event([files, i] { files->SetListIndex(i); });
        else if (box != nullptr)
            Event([box, i] { box->SetListIndex(i); });
        else
            throw ScenarioError(target + " has no ListIndex");
    }
}

// Tries the fixed variable names first, then a property, and last a list, so a dotted name whose
// last part is no known property, such as FORM.CONTROL, is printed as a list.
void Runner::Print(const std::string& what) {
    tavix::Start& main = program_->Main();
    if (kVariables.count(what) != 0) {
        double value = what == "smem"         ? main.smem
                       : what == "dmem"       ? main.dmem
                       : what == "sfreespace" ? main.sfreespace
                                              : main.dfreespace;
        transcript_.Add(what + " = " + PlainNumberText(value));
        return;
    }
    std::size_t dot = what.rfind('.');
    if (dot != std::string::npos && kProperties.count(what.substr(dot + 1)) != 0) {
        transcript_.Add(what + " = " + PropertyOf(what.substr(0, dot), what.substr(dot + 1)));
        return;
    }
    // Each entry brings its own leading space, so the text ends at the equals sign when the list
    // is empty.
    std::string entries = ListOf(what);
    transcript_.Add(what + " =" + entries);
}

// The target is tried as a form name first, so a form wins over a control of the same name on the
// main form.
std::string Runner::PropertyOf(const std::string& target, const std::string& p) {
    if (Form* form = program_->FindForm(target)) {
        if (p == "Caption")
            return Quoted(form->Caption());
        // For a form, being visible is read as being loaded.
        if (p == "Visible")
            return TrueFalse(form->Loaded());
        throw ScenarioError("form " + target + " has no property " + p + " here");
    }
    Found found = Find(target);
    // Here menu cannot be null, because Find throws when it finds neither a control nor a menu
    // item.
    if (found.control == nullptr) {
        if (p == "Caption")
            return Quoted(found.menu->Caption());
        if (p == "Checked")
            return TrueFalse(found.menu->Checked());
        throw ScenarioError("menu item " + target + " has no property " + p);
    }
    Control* c = found.control;
    const Geometry& g = c->Bounds();
    if (p == "Left")
        return SingleText(g.left);
    if (p == "Top")
        return SingleText(g.top);
    if (p == "Width")
        return SingleText(g.width);
    if (p == "Height")
        return SingleText(g.height);
    if (p == "Visible")
        return TrueFalse(c->Visible());
    // A cast that does not fit gives null, and each test below pairs a property with a type that
    // has it. A pair that matches nothing runs on to the error at the end.
    auto* label = dynamic_cast<Label*>(c);
    auto* button = dynamic_cast<Button*>(c);
    auto* text = dynamic_cast<TextBox*>(c);
    auto* drive = dynamic_cast<DriveSelector*>(c);
    auto* dir = dynamic_cast<DirList*>(c);
    auto* files = dynamic_cast<FileList*>(c);
    auto* box = dynamic_cast<ListBox*>(c);
    if (p == "Caption" && label)
        return Quoted(label->Caption());
    if (p == "Caption" && button)
        return Quoted(button->Caption());
    if (p == "Text" && text)
        return Quoted(text->Text());
    if (p == "Drive" && drive)
        return Quoted(drive->Drive());
    if (p == "Path" && dir)
        return Quoted(dir->Path());
    if (p == "Path" && files)
        return Quoted(files->Path());
    if (p == "Pattern" && files)
        return Quoted(files->Pattern());
    if (p == "FileName" && files)
        return Quoted(files->FileName());
    if (p == "Hidden" && files)
        return TrueFalse(files->Hidden());
    if (p == "System" && files)
        return TrueFalse(files->System());
    // A control that is none of the four list types leaves this block without returning and ends
    // at the final error, and ListIndex works the same way.
    if (p == "ListCount") {
        if (drive)
            return std::to_string(drive->ListCount());
        if (dir)
            return std::to_string(dir->ListCount());
        if (files)
            return std::to_string(files->ListCount());
        if (box)
            return std::to_string(box->ListCount());
    }
    if (p == "ListIndex") {
        if (drive)
            return std::to_string(drive->ListIndex());
        if (dir)
            return std::to_string(dir->ListIndex());
        if (files)
            return std::to_string(files->ListIndex());
        if (box)
            return std::to_string(box->ListIndex());
    }
    throw ScenarioError(target + " has no property " + p);
}

// Joins the entries on one line, each after a space, with a star directly before a selected one. A
// name that is only a menu item leaves the control null, fails every cast and ends in the error.
std::string Runner::ListOf(const std::string& name) {
    Control* c = Find(name).control;
    std::string out;
    auto entry = [&out](const std::string& text, bool selected) {
        out += selected ? " *" : " ";
        out += Quoted(text);
    };
    // File lists and list boxes are asked about each entry, so several can be starred. Directory
    // lists and drive selectors compare with ListIndex, so at most one entry is starred, and none
    // when the index is negative.
    if (auto* files = dynamic_cast<FileList*>(c)) {
        for (int i = 0; i < files->ListCount(); ++i)
            entry(files->List(i), files->Selected(i));
    } else if (auto* dir = dynamic_cast<DirList*>(c)) {
        for (int i = 0; i < dir->ListCount(); ++i)
            entry(dir->List(i), i == dir->ListIndex());
    } else if (auto* box = dynamic_cast<ListBox*>(c)) {
        for (int i = 0; i < box->ListCount(); ++i)
            entry(box->List(i), box->Selected(i));
    } else if (auto* drive = dynamic_cast<DriveSelector*>(c)) {
        for (int i = 0; i < drive->ListCount(); ++i)
            entry(drive->List(i), i == drive->ListIndex());
    } else {
        throw ScenarioError(name + " is not a list, a variable or CONTROL.PROPERTY");
    }
    return out;
}

} // namespace

// Runs the scenario in a temporary Runner, which is destroyed along with its program and sandbox
// once the result has been made.
RunResult RunScenario(const Scenario& scenario) {
    try {
        return Runner(scenario).Run();
    } catch (const std::exception& error) {
        // The sandbox itself could not be made.
        RunResult result;
        result.lines.push_back({0, std::string("error: ") + error.what()});
        result.status = RunStatus::Stopped;
        return result;
    }
}

} // namespace tavix::scenario
