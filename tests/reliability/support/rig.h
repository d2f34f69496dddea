#pragma once
// The whole program without a window, over real host folders that stand for its drives, with
// the mounts and file flags a reliability case needs and the means to prove what the case left
// untouched. Everything it mounted or locked is released when it goes, before its folders are
// removed.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/headless/scripted_dialogs.h"
#include "runtime/headless/transcript.h"
#include "support/snapshot.h"
#include "support/temp_tree.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavix::test {

class Rig {
public:
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The host folders. Paths below it are written with "/" ("c/src/a.txt").
    TempTree tree;

    // Each returns false where the machine refuses, with the reason in Refusal(); a case then
    // skips with GTEST_SKIP() << rig.Refusal().
    // A tmpfs at the folder `rel` (made when missing); `options` as mount(8) takes them,
    // "size=1m".
    bool MountTmpfs(std::string_view rel, std::string_view options);
    // The folder `rel` bound onto itself read-only: its content stays, nothing can change it.
    bool BindReadOnly(std::string_view rel);
    // The entry can be neither changed, renamed nor removed, even by root (chattr +i).
    bool SetImmutable(std::string_view rel);
    const std::string& Refusal() const { return refusal_; }
    // Takes the mount at the folder `rel` away at once, as a disk pulled out of its drive: it
    // is detached (umount -l), and whoever still holds a handle of it goes on using it unseen.
    void PullOut(std::string_view rel);

    // A drive over the folder `rel` (made when missing). Without any, Launch maps c: (fixed)
    // onto "c".
    void AddDrive(char letter, DriveKind kind, std::string_view rel);
    // The options of the service Launch builds, for a program that a case runs elsewhere (in a
    // child process) over the same drives.
    LinuxFileSystemOptions Options();
    // What the program sees in place of the service: a layer over it that acts in the middle
    // of a command, where a case needs that.
    using Layer = std::function<std::unique_ptr<FileSystem>(FileSystem& service)>;
    // Builds the service (under `layer`, when given) and the program and loads the main window.
    // The Windows directory is c:\WINDOWS; the current directory c:\.
    Start& Launch(const Layer& layer = {});

    Start& Main() { return program_->Main(); }
    Program& Whole() { return *program_; }
    LinuxFileSystem& Fs() { return *fs_; }
    Pane& Source() { return Main().Source(); }
    Pane& Destination() { return Main().Destination(); }

    // Opens a Windows folder in a pane, as choosing it in the folder list does.
    void Show(Pane& pane, const std::string& windowsFolder);
    // Selects files of the pane's list by their names as listed; a missing one fails the case.
    void Select(Pane& pane, std::initializer_list<std::string_view> names);
    void Select(Pane& pane, const std::vector<std::string>& names);
    void SelectAll(Pane& pane);
    // The names the pane's file list shows, in order.
    std::vector<std::string> Listed(const Pane& pane) const;

    // Queues the answer to the next dialog: a button word (OK, Cancel, Yes, No) or the text
    // typed into an input box.
    void Answer(std::string_view word);
    void Type(std::string_view text);
    // The dialogs shown since the last call, one line each as the transcript writes them
    // (msgbox "prompt" "title" STYLE -> ANSWER); an unanswered one shows as "(unanswered)"
    // and has stopped the command; an answer no dialog took shows as "unused answer WORD".
    std::vector<std::string> Dialogs();

    // Runs one user gesture as the runtime does, through its top-level handler; a dialog left
    // without a queued answer stops the gesture there (it is then in Dialogs()).
    void Do(const std::function<void()>& gesture);
    void Click(Button& button) {
        Do([&button] { button.UserClick(); });
    }

private:
    std::vector<DriveMapping> drives_;
    std::vector<std::string> mounts_;
    std::vector<std::string> immutable_;
    std::string refusal_;
    headless::Transcript transcript_;
    std::size_t transcriptSeen_ = 0;
    std::unique_ptr<headless::ScriptedDialogs> dialogs_;
    std::unique_ptr<LinuxFileSystem> fs_;
    std::unique_ptr<FileSystem> layer_;
    std::unique_ptr<Program> program_;
};

// Ends the process with a message when a case runs longer than `limit`: a call that blocks
// (an open of a FIFO, a loop through links) must fail its case, not hang the suite.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace tavix::test
