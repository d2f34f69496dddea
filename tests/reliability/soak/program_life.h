#pragma once
// One life of the program, put together as the tavix program puts it together: the Linux
// service over the soak's drives, the Qt runtime and its windows, the four forms. The service
// and the program are made, used and unmade on the program thread; the soak reads them only
// while that thread is idle (Settle). A life ends when the program ends (its Exit commands,
// closing the main window) or when the soak is over.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_runtime.h"

#include <optional>

namespace tavix::soak {

struct ProgramLife {
    explicit ProgramLife(LinuxFileSystemOptions options) {
        runtime.Setup([this, options = std::move(options)] {
            fs.emplace(options);
            program.emplace(*fs, runtime.ProgramDialogs());
            runtime.ProgramDialogs().SetMainForm(program->Main());
        });
        runtime.Dispatch([this] { runtime.ProgramDialogs().Show(program->Main()); });
        Settle();
    }
    ~ProgramLife() {
        runtime.Finish([this] {
            program.reset();
            fs.reset();
        });
    }
    ProgramLife(const ProgramLife&) = delete;
    ProgramLife& operator=(const ProgramLife&) = delete;

    // Waits until the program has handled every gesture given so far, boxes answered as they
    // come, and the windows show what it did.
    void Settle() { runtime.WaitUntilIdle(); }

    // The window of a form while it is shown, else nullptr.
    FormWindow* ShownWindow(const Form& form) const {
        FormWindow* window = runtime.WindowOf(form);
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

    QtRuntime runtime;
    std::optional<LinuxFileSystem> fs;
    std::optional<Program> program;
};

} // namespace tavix::soak
