#include "desktop/desktop.h"

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/mount_watcher.h"
#include "runtime/qt/qt_dialogs.h"

#include <QApplication>

#include <csignal>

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

    LinuxFileSystem fs;
    QtDialogs dialogs;
    Program program(fs, dialogs);
    dialogs.SetMainForm(program.Main());

    if (beforeShow)
        beforeShow(program, dialogs, fs);
    MountWatcher mounts(fs.DrivesChangedDescriptor(),
                        [&] { dialogs.RunWhenIdle([&] { program.DrivesChanged(); }); });

    dialogs.Dispatch([&] { dialogs.Show(program.Main()); });
    const int status = dialogs.Ended() ? 0 : QApplication::exec();
    // The windows go before the forms they show.
    dialogs.DestroyWindows();
    return status;
}

} // namespace tavix
