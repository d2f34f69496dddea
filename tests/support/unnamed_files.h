#pragma once
// The files without a name (O_TMPFILE) that this process holds open in a host folder, as the
// kernel shows them in /proc/self/fd: the copies a service made ahead of their turn.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

namespace tavix::test {

// The size of the file a /proc/self/fd link leads to; 0 when it is gone.
inline std::size_t SizeOf(const std::string& fdLink) {
    struct stat st;
    return stat(fdLink.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Only files of at least `leastBytes` count: a copy still being made holds a file that is not
// yet its whole size.
inline std::size_t UnnamedFilesIn(const std::string& folder, std::size_t leastBytes = 0) {
    const std::string prefix = std::filesystem::canonical(folder).string() + "/#";
    const std::string suffix = " (deleted)";
    std::size_t count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return 0;
    while (dirent* e = readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const std::string path(target, static_cast<std::size_t>(n));
        if (path.size() > prefix.size() + suffix.size() &&
            path.compare(0, prefix.size(), prefix) == 0 &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            SizeOf(link) >= leastBytes)
            ++count;
    }
    closedir(fds);
    return count;
}

// Whether `count` of them, each of at least `leastBytes`, are held within a few seconds.
inline bool WaitForUnnamedFiles(const std::string& folder, std::size_t count,
                                std::size_t leastBytes = 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (UnnamedFilesIn(folder, leastBytes) != count) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace tavix::test
