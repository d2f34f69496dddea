#pragma once
// The program on the Linux desktop: the Linux file-system service, the Qt runtime and the
// program's forms put together, the main window shown and the event loop run.

#include <functional>

namespace tavix {

class LinuxFileSystem;
class Program;
class QtDialogs;

// Called once everything is made and before the main window is first shown.
using DesktopHook = std::function<void(Program&, QtDialogs&, LinuxFileSystem&)>;

// Runs the program until it ends and answers the process's exit status.
int RunDesktop(int argc, char* argv[], const DesktopHook& beforeShow = {});

} // namespace tavix
