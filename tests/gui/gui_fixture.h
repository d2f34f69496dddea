#pragma once
// The whole program in Qt windows over a sandbox drive c:, put together as the tavix program
// puts it together: the service and the program are made, used and unmade on the program
// thread. A test reads them only while that thread is idle (Settle), and changes them there
// (Run).

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/headless/sandbox.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_runtime.h"

#include <exception>
#include <functional>
#include <optional>

namespace tavix::test {

// Runs a step of a test on the runtime's program thread and waits until the program is idle
// again. The step runs outside the program's events, so an error from it fails the test instead
// of opening the box of an error no command caught.
inline void RunStep(QtRuntime& runtime, const std::function<void()>& step) {
    std::exception_ptr failure;
    runtime.Setup([&step, &failure] {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    runtime.WaitUntilIdle();
    if (failure)
        std::rethrow_exception(failure);
}

class GuiProgram {
public:
    // makeFiles fills the sandbox before the program first reads the drive.
    explicit GuiProgram(const std::function<void(const headless::Sandbox&)>& makeFiles) {
        makeFiles(sandbox_);
        runtime_.Setup([this] {
            fs_.emplace(sandbox_.Options());
            program_.emplace(*fs_, runtime_.ProgramDialogs());
            runtime_.ProgramDialogs().SetMainForm(program_->Main());
            runtime_.OnGuiThread(
                [this, &progress = program_->Progress()] { runtime_.FollowWork(progress); });
        });
        runtime_.Dispatch([this] { runtime_.ProgramDialogs().Show(program_->Main()); });
        Settle();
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
    // Runs a step of the test's own on the program thread (RunStep), then settles.
    void Run(const std::function<void()>& step) { RunStep(runtime_, step); }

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
