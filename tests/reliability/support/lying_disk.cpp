/*
 * Runs the disk's server as a child process, waits until its mount answers, and takes both down
 * again. server_ holds the child's pid while there is one to stop and -1 otherwise, which is how
 * Stop knows whether it has work. Without TAVIX_LYING_DISK, Mount only records a refusal.
 */
#include "support/lying_disk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace tavix::test {

namespace {

constexpr long kFuseMagic = 0x65735546;
// How long a server that has not mounted yet is waited for before the case gives up on it.
constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(10);

// A successful statfs alone proves nothing, since the bare folder answers too; the type tells when
// the mount has covered it.
bool Serves(const std::string& mountPoint) {
    struct statfs fs;
    return ::statfs(mountPoint.c_str(), &fs) == 0 && fs.f_type == kFuseMagic;
}

// Gives an empty string when the file cannot be opened, so a missing log only shortens the
// refusal.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the child has ended, reaping it; its status then in `status`.
bool Ended(pid_t child, int& status) {
    return ::waitpid(child, &status, WNOHANG) == child;
}

} // namespace

LyingDisk::~LyingDisk() {
    Stop();
}

bool LyingDisk::Mount(const std::string& mode, const std::string& backing,
                      const std::string& mountPoint) {
#ifndef TAVIX_LYING_DISK
    (void)mode;
    (void)backing;
    (void)mountPoint;
    refusal_ = "libfuse3 was not found when the tests were built, so there is no lying disk";
    return false;
#else
    // Opened only as a probe, so that a machine without FUSE is refused before a child exists.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        refusal_ = std::string("cannot open /dev/fuse: ") + std::strerror(errno);
        return false;
    }
    ::close(fuse);
    const std::string log = backing + ".log";
    std::vector<std::string> args = {TAVIX_LYING_DISK, mode, backing, mountPoint};
    // The pointers refer into args, which must not change from here until execv; the list has to
    // end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    server_ = ::fork();
    if (server_ < 0) {
        refusal_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    // The child must remain the server itself: if it exits before the mount answers, the loop
    // below counts that as failure. _exit leaves the buffers and exit handlers copied from the
    // parent alone.
    if (server_ == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Set before the wait, because Stop needs it when the time runs out.
    mountPoint_ = mountPoint;
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (!Serves(mountPoint)) {
        int status = 0;
        if (Ended(server_, status)) {
            server_ = -1;
            refusal_ = "the lying disk did not mount: " + ReadAll(log);
            return false;
        }
        // Stop comes before the log is read, so the server has ended and its output is complete.
        if (std::chrono::steady_clock::now() > limit) {
            Stop();
            refusal_ = "the lying disk did not mount in time: " + ReadAll(log);
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
#endif
}

void LyingDisk::Stop() {
    if (server_ <= 0)
        return;
    // A plain unmount ends the server; one still busy is detached and ends when it is let go.
    if (::umount2(mountPoint_.c_str(), 0) != 0)
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    int status = 0;
    while (!Ended(server_, status)) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    // The pid is reaped by now and may be reused, so a later Stop must not touch it.
    server_ = -1;
}

} // namespace tavix::test
