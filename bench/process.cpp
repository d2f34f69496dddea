/*
 * Starts a child with fork and exec, waits for it and turns what the kernel reports into a
 * Measured. The argument and environment arrays are built and the files opened before the clock is
 * read, so the timed span holds little besides the child itself. RunChecked uses the same path for
 * set-up steps, drops the figures and turns a non-zero status into an exception.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tavix::bench {

std::int64_t MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

Measured Spawn(const std::vector<std::string>& argv, const std::string& stderrPath,
               const std::vector<std::string>& extraEnv, const std::string& directory) {
    // Everything the child needs is built before the clock starts.
    std::vector<char*> args;
    // The arrays only borrow the strings' characters, so argv and extraEnv must stay unchanged
    // until the child has called exec. Both arrays need the closing null that exec looks for.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    for (const std::string& e : extraEnv)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int errFd = -1;
    if (!stderrPath.empty())
        errFd = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (devNull < 0 || (!stderrPath.empty() && errFd < 0))
        throw std::runtime_error(std::string("cannot open the child's files: ") +
                                 std::strerror(errno));

    Measured m;
    m.startNs = MonotonicNs();
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    // The copies that dup2 makes lack the close-on-exec flag, so 0, 1 and 2 survive exec while the
    // originals close. _exit keeps the child from flushing stdio buffers inherited from the
    // parent. 126 and 127 follow the shell's use: cannot enter the folder, cannot start the
    // program.
    if (pid == 0) {
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        if (errFd >= 0)
            ::dup2(errFd, 2);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0)
            ::_exit(126);
        ::execvpe(args[0], args.data(), env.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // A signal may interrupt the wait while the child still runs, so EINTR waits again.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    }
    m.seconds = static_cast<double>(MonotonicNs() - m.startNs) / 1e9;
    ::close(devNull);
    if (errFd >= 0)
        ::close(errFd);
    m.peakKiB = usage.ru_maxrss;
    // A child killed by SIGKILL (9) gives 137, so a killed run is never taken for a success.
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

void RunChecked(const std::vector<std::string>& argv) {
    Measured m = Spawn(argv);
    if (m.status != 0) {
        std::string line;
        for (const std::string& a : argv)
            line += (line.empty() ? "" : " ") + a;
        throw std::runtime_error("set-up step failed (status " + std::to_string(m.status) +
                                 "): " + line);
    }
}

} // namespace tavix::bench
