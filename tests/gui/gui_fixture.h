#pragma once
// The whole program in Qt windows over a sandbox drive c:, shown as the tavix program shows it.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/headless/sandbox.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_dialogs.h"

#include <QApplication>

#include <functional>

namespace tavix::test {

class GuiProgram {
public:
    // makeFiles fills the sandbox before the program first reads the drive.
    explicit GuiProgram(const std::function<void(const headless::Sandbox&)>& makeFiles)
        : fs_(Prepared(sandbox_, makeFiles)), program_(fs_, dialogs_) {
        dialogs_.SetMainForm(program_.Main());
        dialogs_.Dispatch([this] { dialogs_.Show(program_.Main()); });
        QApplication::processEvents();
    }
    // The windows go before the forms they show.
    ~GuiProgram() { dialogs_.DestroyWindows(); }

    Start& Main() { return program_.Main(); }
    FormWindow& Window() { return *dialogs_.WindowOf(program_.Main()); }
    // The view of a control of the main window, as its widget class.
    template <class View> View& ViewOf(const Control& control) {
        return dynamic_cast<View&>(*Window().ViewOf(control));
    }

private:
    static LinuxFileSystemOptions
    Prepared(const headless::Sandbox& sandbox,
             const std::function<void(const headless::Sandbox&)>& makeFiles) {
        makeFiles(sandbox);
        return sandbox.Options();
    }

    headless::Sandbox sandbox_{{}};
    LinuxFileSystem fs_;
    QtDialogs dialogs_;
    Program program_;
};

} // namespace tavix::test
