#include "routines.h"

#include "app/status_lines.h"
#include "folders/tree_routines.h"
#include "linux/linux_file_system.h"
#include "program/program.h"
#include "services/dialogs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::bench {

namespace {

// The user of a benchmark: says Yes or OK to every question and keeps every message, since in
// these runs any message is a failure of the routine.
class AgreeingDialogs : public Dialogs {
public:
    Answer MessageBox(std::string_view prompt, MessageStyle style,
                      std::string_view title) override {
        messages.push_back(std::string(title) + ": " + std::string(prompt));
        return style == MessageStyle::YesNoExclamationDefaultNo ? Answer::Yes : Answer::Ok;
    }
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view /*defaultText*/) override {
        messages.push_back(std::string(title) + ": " + std::string(prompt));
        return {};
    }
    void SetPointer(Pointer /*pointer*/) override {}
    void Show(Form& /*form*/) override {}
    void Unload(Form& /*form*/) override {}
    [[noreturn]] void End() override { throw ProgramEnded{}; }

    std::vector<std::string> messages;
};

// The program as the runtimes build it, over a drive map of the run's own folders.
class Session {
public:
    explicit Session(const DriveRoots& roots) : fs_(Options(roots)), program_(fs_, dialogs_) {}

    LinuxFileSystem& Fs() { return fs_; }
    AgreeingDialogs& Ui() { return dialogs_; }
    Start& Main() { return program_.Main(); }
    Program& Whole() { return program_; }

    // The Windows path of a host path under one of the drives.
    std::string WindowsPath(const std::string& host) {
        std::string absolute = std::filesystem::weakly_canonical(host).string();
        std::optional<std::string> path = fs_.WindowsPath(absolute);
        if (!path)
            throw std::runtime_error(host + " is on none of the run's drives");
        return *path;
    }

private:
    static LinuxFileSystemOptions Options(const DriveRoots& roots) {
        LinuxFileSystemOptions options;
        std::vector<DriveMapping> map{{'c', DriveKind::Fixed, Canonical(roots.c), "BENCH-C"}};
        if (!roots.d.empty())
            map.push_back({'d', DriveKind::Fixed, Canonical(roots.d), "BENCH-D"});
        if (!roots.a.empty())
            map.insert(map.begin(), {'a', DriveKind::Removable, Canonical(roots.a), "BENCH-A"});
        options.drives = map;
        // The panes open at the drive's root, which holds only the few data folders: starting
        // up costs what it costs a user, not a listing of the data.
        options.currentDirectory = "c:\\";
        // Outside every tree the routines touch, so that DeleteTree's guard never refuses.
        std::string windows = Canonical(roots.c) + "/WINDOWS";
        if (::mkdir(windows.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make " + windows);
        options.windowsDirectory = "c:\\WINDOWS";
        return options;
    }
    static std::string Canonical(const std::string& dir) {
        return std::filesystem::canonical(dir).string();
    }

    AgreeingDialogs dialogs_;
    LinuxFileSystem fs_;
    Program program_;
};

void Expect(const std::vector<std::string>& args, std::size_t count, const char* usage) {
    if (args.size() != count)
        throw std::invalid_argument(std::string("usage: ") + usage);
}

// The Source pane opens a folder: its file list and selection line follow (the pane's Change).
void List(Session& s, const std::vector<std::string>& args) {
    Expect(args, 1, "list DIR");
    s.Main().Dir1.SetPath(s.WindowsPath(args[0]));
}

void Size(Session& s, const std::vector<std::string>& args) {
    Expect(args, 1, "size DIR");
    Start& start = s.Main();
    double mb = FolderSizeMB(s.Fs(), s.WindowsPath(args[0]), start.Dir3, start.File3);
    if (mb < 0)
        throw std::runtime_error("negative size");
}

// The folder commands make the target root themselves, in a scope around the routine's, and
// hand it to the routine; cp and mv make it too, so both sides do the same work.
void CopyTreeRoutine(Session& s, const std::vector<std::string>& args) {
    Expect(args, 2, "copytree SRC DST");
    Start& start = s.Main();
    std::string target = s.WindowsPath(args[1]);
    FolderScope scope(s.Fs());
    s.Fs().MkDir(target);
    CopyTree(s.Fs(), s.WindowsPath(args[0]), target, start.Dir3, start.File3);
}

void MoveTreeRoutine(Session& s, const std::vector<std::string>& args) {
    Expect(args, 2, "movetree SRC DST");
    Start& start = s.Main();
    std::string target = s.WindowsPath(args[1]);
    FolderScope scope(s.Fs());
    s.Fs().MkDir(target);
    MoveTree(s.Fs(), s.WindowsPath(args[0]), target, start.Dir3, start.File3, start.List1);
}

void DeleteTreeRoutine(Session& s, const std::vector<std::string>& args) {
    Expect(args, 1, "deletetree DIR");
    Start& start = s.Main();
    DeleteTree(s.Fs(), s.Ui(), s.WindowsPath(args[0]), start.Dir3, start.File3, start.List1);
}

// The user opens SRC in the Source pane and DST in the Destination pane, selects every file of
// the Source list (the last click computes smem, as a click does), and presses COPY.
void CopyFiles(Session& s, const std::vector<std::string>& args) {
    Expect(args, 2, "copyfiles SRC DST");
    Start& start = s.Main();
    start.Dir1.SetPath(s.WindowsPath(args[0]));
    start.Dir2.SetPath(s.WindowsPath(args[1]));
    // The space test reads dfreespace as the free-space line last stored it: make it the
    // destination drive's real figure.
    ShowFreeSpace(start.Destination(), s.Fs());
    const int count = start.File1.ListCount();
    for (int i = 0; i < count; ++i)
        start.File1.SetSelected(i, true);
    ShowClickedSelection(start.Source(), s.Fs());
    start.Command2.UserClick();
}

// The disk in a: is copied onto itself, as by a user who leaves it in the drive: read into the
// temporary folder, checked, erased, written back, flushed and read back. Its boxes (the two
// prompts and the end) are the command's own and no failure; any other box is one.
void DiskCopyRoutine(Session& s, const std::vector<std::string>& args) {
    Expect(args, 0, "diskcopy");
    Form3& dialog = s.Whole().DiskCopy();
    // Loading lists the removable drives, a: the one chosen, and one copy.
    dialog.RaiseLoad();
    dialog.Command1.UserClick();
    const std::vector<std::string> own = {
        "Insert Source Disk: Please insert disk into drive a:",
        "Insert Disk: Please remove source disk and insert blank disk.\rWarning! All data on "
        "disk will be erased.",
        "Finish: Disk copying completed.",
    };
    if (s.Ui().messages == own)
        s.Ui().messages.clear();
}

using Routine = void (*)(Session&, const std::vector<std::string>&);

const std::map<std::string, std::pair<Routine, const char*>>& Routines() {
    static const std::map<std::string, std::pair<Routine, const char*>> table{
        {"list", {List, "list DIR          the Source pane opens DIR (file list, selection line)"}},
        {"size", {Size, "size DIR          FolderSizeMB of DIR"}},
        {"copytree", {CopyTreeRoutine, "copytree SRC DST  CopyTree of SRC into a new folder DST"}},
        {"movetree", {MoveTreeRoutine, "movetree SRC DST  MoveTree of SRC into a new folder DST"}},
        {"deletetree", {DeleteTreeRoutine, "deletetree DIR    DeleteTree of DIR"}},
        {"copyfiles",
         {CopyFiles, "copyfiles SRC DST COPY of every file of SRC into the existing folder DST"}},
        {"diskcopy", {DiskCopyRoutine, "diskcopy          Disk Copy of the disk in a: (-a DIR)"}},
    };
    return table;
}

} // namespace

bool IsRoutine(const std::string& name) {
    return Routines().count(name) != 0;
}

std::string RoutineUsage() {
    std::string text;
    for (const auto& [name, entry] : Routines())
        text += std::string("  ") + entry.second + "\n";
    return text;
}

int RunRoutine(const DriveRoots& drives, const std::string& routine,
               const std::vector<std::string>& args) {
    try {
        Session session(drives);
        Routines().at(routine).first(session, args);
        for (const std::string& message : session.Ui().messages)
            std::fprintf(stderr, "tavix-bench %s: message: %s\n", routine.c_str(), message.c_str());
        return session.Ui().messages.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavix-bench %s: %s\n", routine.c_str(), e.what());
    }
    return 2;
}

} // namespace tavix::bench
