#pragma once
// The whole program in Qt windows over a sandbox drive c:, put together as the tavix program
// puts it together: the service and the program are made, used and unmade on the program
// thread. A test reads or changes them only while that thread is idle (Settle), and posts every
// change of its own as an event (Run).

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/headless/sandbox.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_runtime.h"

#include <functional>
#include <optional>

namespace tavix::test {

class GuiProgram {
public:
    // makeFiles fills the sandbox before the program first reads the drive.
    explicit GuiProgram(const std::function<void(const headless::Sandbox&)>& makeFiles) {
        makeFiles(sandbox_);
        runtime_.Setup([this] {
            fs_.emplace(sandbox_.Options());
            program_.emplace(*fs_, runtime_.ProgramDialogs());
            runtime_.ProgramDialogs().SetMainForm(program_->Main());
        });
        Run([this] { runtime_.ProgramDialogs().Show(program_->Main()); });
    }
    ~GuiProgram() {
        runtime_.Finish([this] {
            program_.reset();
            fs_.reset();
        });
    }

    // Waits until the program has handled every gesture and event given so far and the windows
    // show what it did.
    void Settle() { runtime_.WaitUntilIdle(); }
    // Runs an event of the test's own on the program thread, then settles.
    void Run(std::function<void()> handler) {
        runtime_.Dispatch(std::move(handler));
        Settle();
    }

    Program& TheProgram() { return *program_; }
    Start& Main() { return program_->Main(); }
    QtRuntime& Runtime() { return runtime_; }
    FormWindow& Window() { return *runtime_.WindowOf(program_->Main()); }
    // The view of a control of the main window, as its widget class.
    template <class View> View& ViewOf(const Control& control) {
        return dynamic_cast<View&>(*Window().ViewOf(control));
    }

private:
    headless::Sandbox sandbox_{{}};
    QtRuntime runtime_;
    std::optional<LinuxFileSystem> fs_;
    std::optional<Program> program_;
};

} // namespace tavix::test
