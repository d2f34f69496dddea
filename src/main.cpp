// Tavix: the two-pane file utility on the desktop.

#include "platform/linux/linux_file_system.h"
#include "platform/qt/mount_watcher.h"
#include "platform/qt/paint_probe.h"
#include "platform/qt/qt_dialogs.h"
#include "program/program.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // A write beyond the file-size limit (ulimit -f) must fail as a full disk does, so that the
    // copy reports it and leaves nothing partial; the signal the kernel sends with it would
    // otherwise end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavix");
    // The program ends through its Exit commands or by closing the main window, never because
    // the last dialog went away.
    QApplication::setQuitOnLastWindowClosed(false);

    tavix::LinuxFileSystem fs;
    tavix::QtDialogs dialogs;
    tavix::Program program(fs, dialogs);
    dialogs.SetMainForm(program.Main());

    tavix::PaintProbe::InstallFromEnvironment(program, dialogs, fs);
    tavix::MountWatcher mounts([&] { dialogs.RunWhenIdle([&] { program.DrivesChanged(); }); });

    dialogs.Dispatch([&] { dialogs.Show(program.Main()); });
    const int status = dialogs.Ended() ? 0 : QApplication::exec();
    // The windows go before the forms they show.
    dialogs.DestroyWindows();
    return status;
}
