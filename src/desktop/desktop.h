#pragma once
// The program on the Linux desktop: the Linux file-system service, the Qt runtime and the
// program's forms put together, the main window shown and the event loop run. The service and
// the program are made, used and unmade on the program thread.

#include <functional>

namespace tavix {

class LinuxFileSystem;
class Program;
class QtRuntime;

// Called on the GUI thread once everything is made and before the main window is first shown.
// The program and the service belong to the program thread: the hook may keep them for events
// it posts, never use them itself.
using DesktopHook = std::function<void(Program&, QtRuntime&, LinuxFileSystem&)>;

// Runs the program until it ends and answers the process's exit status.
int RunDesktop(int argc, char* argv[], const DesktopHook& beforeShow = {});

} // namespace tavix
