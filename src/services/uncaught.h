#pragma once
// The runtimes' top-level handler: an error that no command caught is reported to the user in
// one fixed message (its developer text goes to standard error) and the program keeps running.

#include "services/dialogs.h"

#include <functional>

namespace tavix {

inline constexpr std::string_view kUncaughtMessage = "This action could not be completed.";

// Runs one event's handler. An Error or other exception that escapes it is reported; a
// ProgramEnded passes through to the runtime, which stops.
void RunEvent(Dialogs& dialogs, const std::function<void()>& handler);

} // namespace tavix
