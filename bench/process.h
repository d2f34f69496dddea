#pragma once
// Running a program and measuring it: wall time from fork to reaping, and the peak resident
// memory that the kernel reports for it when it is reaped.

#include <cstdint>
#include <string>
#include <vector>

namespace tavix::bench {

struct Measured {
    double seconds = 0;
    std::int64_t peakKiB = 0; // ru_maxrss of the child
    int status = 0;           // exit status; 128 + signal when killed by one
    std::int64_t startNs = 0; // CLOCK_MONOTONIC at fork, to relate the child's own timestamps
};

// Runs argv[0] (searched on PATH) with stdin and stdout on /dev/null. Standard error goes to
// the file stderrPath when it is given, else it is inherited. `extraEnv` entries ("NAME=value")
// are added to the environment. The child starts in `directory` when it is given.
Measured Spawn(const std::vector<std::string>& argv, const std::string& stderrPath = {},
               const std::vector<std::string>& extraEnv = {}, const std::string& directory = {});

// Runs a set-up step and throws std::runtime_error when it fails; never timed.
void RunChecked(const std::vector<std::string>& argv);

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t MonotonicNs();

} // namespace tavix::bench
