#pragma once
// One routine of the program, run once over real host folders through the real Linux
// file-system service: what the timing harness measures on the Tavix side.

#include <string>
#include <vector>

namespace tavix::bench {

// The host folders that stand for the drives of a run: c: always, d: when a routine moves
// across file systems, a: (removable) for Disk Copy.
struct DriveRoots {
    std::string c;
    std::string d;
    std::string a;
};

// Runs `routine` with its host-path arguments; the names and what each one does are listed by
// RoutineUsage(). Prints nothing but errors (every message the program would show counts as
// one). Returns the process's exit status: 0 when the routine ran without a message.
int RunRoutine(const DriveRoots& drives, const std::string& routine,
               const std::vector<std::string>& args);

bool IsRoutine(const std::string& name);
std::string RoutineUsage();

} // namespace tavix::bench
