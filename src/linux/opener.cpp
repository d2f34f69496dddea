// Opening a file with the desktop's program for its type.
//
// The file's host path goes to the opener (xdg-open) as one element of an argument vector,
// started with posix_spawnp: no shell ever sees it, so no character of a file name can change
// what is run. The path is absolute and so never begins with "-", which the opener could take
// for an option.

#include "linux/linux_state.h"
#include "services/error.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace tavix {

namespace {

// ShellExecuteA's answers: above 32 is success; these are its failures that apply here.
constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoAssociation = 31;

// xdg-open exits with 2 when the file is missing; every other failure (no program for the
// type, the program failed) is a missing association to the caller.
int ResultOfExit(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return kOpened;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return kFileNotFound;
    return kNoAssociation;
}

} // namespace

// The show command goes unused: the desktop decides how the program's window shows.
int LinuxFileSystem::ShellExecute(const std::string& file, const std::string& directory,
                                  int /*showCommand*/) {
    std::string hostFile, hostDirectory;
    try {
        ResolvedPath r = state_->Resolve(file);
        if (!r.exists)
            return kFileNotFound;
        hostFile = std::move(r.host);
    } catch (const Error&) {
        return kFileNotFound;
    }
    try {
        // "c:" is the drive's current directory, "c:\" its root.
        ResolvedPath r = state_->Resolve(directory);
        if (!r.exists)
            return kPathNotFound;
        hostDirectory = std::move(r.host);
    } catch (const Error&) {
        return kPathNotFound;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, hostDirectory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string& opener = state_->options.opener;
    char* argv[] = {const_cast<char*>(opener.c_str()), hostFile.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return kNoAssociation; // no opener, or it could not start

    // The opener's exit tells whether it found a program; some desktops' openers only return
    // when that program ends. Wait a bounded time, and leave one still running to a thread that
    // reaps it, so that it leaves no zombie.
    const auto deadline = std::chrono::steady_clock::now() + state_->options.openerWait;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return ResultOfExit(status);
        if (done < 0 && errno != EINTR)
            return kNoAssociation;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return kOpened;
}

} // namespace tavix
