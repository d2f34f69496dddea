#include "desktop/desktop.h"

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/mount_watcher.h"
#include "runtime/qt/qt_runtime.h"

#include <QApplication>

#include <csignal>
#include <memory>

namespace tavix {

int RunDesktop(int argc, char* argv[], const DesktopHook& beforeShow) {
    // A write beyond the file-size limit (ulimit -f) must fail as a full disk does, so that the
    // copy reports it and leaves nothing partial; the signal the kernel sends with it would
    // otherwise end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavix");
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
    const int status = QApplication::exec();

    mounts.reset();
    runtime.Finish([&] {
        program.reset();
        fs.reset();
    });
    return status;
}

} // namespace tavix
