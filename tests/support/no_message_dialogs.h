#pragma once
// Dialogs for tests in which the program must not ask the user anything: any message box or
// input box fails the test. Forms are shown and unloaded as a window system does it, so a
// dialog under test can be opened and closed.

#include "controls/form.h"
#include "services/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavix::test {

class NoMessageDialogs : public Dialogs {
public:
    Answer MessageBox(std::string_view prompt, MessageStyle /*style*/,
                      std::string_view /*title*/) override {
        ADD_FAILURE() << "unexpected message " << prompt;
        return Answer::Ok;
    }
    std::string InputBox(std::string_view prompt, std::string_view /*title*/,
                         std::string_view /*defaultText*/) override {
        ADD_FAILURE() << "unexpected input box " << prompt;
        return {};
    }
    void SetPointer(Pointer /*pointer*/) override {}
    void Show(Form& form) override {
        if (!form.Loaded())
            form.RaiseLoad();
    }
    void Unload(Form& form) override { form.RaiseUnload(); }
    [[noreturn]] void End() override { throw ProgramEnded{}; }
};

} // namespace tavix::test
