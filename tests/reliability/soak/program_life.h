#pragma once
// One life of the program, put together as the tavix program puts it together: the Linux
// service over the soak's drives, the Qt dialogs and windows, the four forms. A life ends when
// the program ends (its Exit commands, closing the main window) or when the soak is over.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_dialogs.h"

namespace tavix::soak {

struct ProgramLife {
    explicit ProgramLife(LinuxFileSystemOptions options)
        : fs(std::move(options)), program(fs, dialogs) {
        dialogs.SetMainForm(program.Main());
        dialogs.Dispatch([this] { dialogs.Show(program.Main()); });
    }
    // The windows go before the forms they show.
    ~ProgramLife() { dialogs.DestroyWindows(); }
    ProgramLife(const ProgramLife&) = delete;
    ProgramLife& operator=(const ProgramLife&) = delete;

    // The window of a form while it is shown, else nullptr.
    FormWindow* ShownWindow(const Form& form) const {
        FormWindow* window = dialogs.WindowOf(form);
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

    LinuxFileSystem fs;
    QtDialogs dialogs;
    Program program;
};

} // namespace tavix::soak
