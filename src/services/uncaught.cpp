/*
 * Runs one event handler and turns a std::exception into a log line and a message box, while
 * ProgramEnded passes on to the caller.
 */
#include "services/uncaught.h"

#include <cstdio>
#include <exception>

namespace tavix {

void RunEvent(Dialogs& dialogs, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ProgramEnded&) {
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavix: uncaught: %s\n", error.what());
        // The handler may have thrown with the hourglass still set.
        dialogs.SetPointer(Pointer::Default);
        dialogs.MessageBox(kUncaughtMessage, MessageStyle::OkInformation, kErrorTitle);
    }
}

} // namespace tavix
