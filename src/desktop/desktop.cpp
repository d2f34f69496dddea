#include "desktop/desktop.h"

#include "desktop/command_line.h"
#include "desktop/display.h"
#include "desktop/start_folder.h"
#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/mount_watcher.h"
#include "runtime/qt/qt_runtime.h"

#include <QApplication>
#include <QIcon>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tavix {

namespace {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/tavix/icons/tavix-%1.png").arg(size), QSize(size, size));
    return icon;
}

// TAVIX_PRINT_PANES set: once the main window has loaded, each pane's folder is written to
// standard output, as the program holds it and as the host path it stands for, and the
// program ends. Tests ask the installed program where its panes opened this way.
bool PanesToBePrinted() {
    const char* value = std::getenv("TAVIX_PRINT_PANES");
    return value != nullptr && value[0] != '\0';
}

void PrintPanes(Program& program, LinuxFileSystem& fs) {
    Start& start = program.Main();
    for (const Pane* pane : {&start.Source(), &start.Destination()}) {
        const std::string& path = pane->dir.Path();
        std::printf("%s\t%s\t%s\n", pane->side == Side::Source ? "Source" : "Destination",
                    path.c_str(), fs.HostPath(path).c_str());
    }
    std::fflush(stdout);
    start.Ui().End();
}

} // namespace

int RunDesktop(int argc, char* argv[], const DesktopHook& beforeShow) {
    const CommandLine line = ParseCommandLine({argv + 1, argv + argc});
    switch (line.action) {
    case CommandAction::Help:
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    case CommandAction::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case CommandAction::Misuse:
        std::fprintf(stderr, "tavix: %s\nTry 'tavix --help' for more information.\n",
                     line.problem.c_str());
        return 2;
    case CommandAction::Run:
        break;
    }
    std::optional<std::string> startFolder;
    if (line.folder) {
        auto found = StartFolderHostPath(*line.folder);
        if (const int* error = std::get_if<int>(&found)) {
            std::fprintf(stderr, "tavix: cannot open folder '%s': %s\n", line.folder->c_str(),
                         std::strerror(*error));
            return 2;
        }
        startFolder = std::get<std::string>(found);
    }
    if (!DisplayNamed()) {
        std::fputs(NoDisplayLine().c_str(), stderr);
        return 1;
    }

    // A write beyond the file-size limit (ulimit -f) must fail as a full disk does, so that the
    // copy reports it and leaves nothing partial; the signal the kernel sends with it would
    // otherwise end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Qt sees the program's name alone: the command line is the program's.
    int qtArgc = 1;
    std::optional<QApplication> app;
    StartOnDisplay([&] { app.emplace(qtArgc, argv); });
    QApplication::setApplicationName("Tavix");
    // The desktop entry, by which a Wayland compositor finds the icon and the name.
    QGuiApplication::setDesktopFileName("tavix");
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends through its Exit commands or by closing the main window, never because
    // the last dialog went away.
    QApplication::setQuitOnLastWindowClosed(false);

    QtRuntime runtime;
    // The program thread's, from their making to their unmaking.
    std::unique_ptr<LinuxFileSystem> fs;
    std::unique_ptr<Program> program;
    // The GUI thread's: the event loop waits on the mount table for the program.
    std::unique_ptr<MountWatcher> mounts;

    runtime.Setup([&] {
        fs = std::make_unique<LinuxFileSystem>();
        program = std::make_unique<Program>(*fs, runtime.ProgramDialogs());
        if (startFolder) {
            if (std::optional<std::string> path = fs->WindowsPath(*startFolder))
                program->Main().SetStartFolder(*path);
            else
                std::fprintf(stderr, "tavix: %s lies on no drive\n", startFolder->c_str());
        }
        runtime.ProgramDialogs().SetMainForm(program->Main());
        runtime.OnGuiThread(
            [&, descriptor = fs->DrivesChangedDescriptor(), &progress = program->Progress()] {
                runtime.FollowWork(progress);
                if (beforeShow)
                    beforeShow(*program, runtime, *fs);
                mounts = std::make_unique<MountWatcher>(
                    descriptor, [&] { runtime.Dispatch([&] { program->DrivesChanged(); }); });
            });
    });
    runtime.Dispatch([&] { runtime.ProgramDialogs().Show(program->Main()); });
    if (PanesToBePrinted())
        runtime.Dispatch([&] { PrintPanes(*program, *fs); });
    const int status = QApplication::exec();

    mounts.reset();
    runtime.Finish([&] {
        program.reset();
        fs.reset();
    });
    return status;
}

} // namespace tavix
