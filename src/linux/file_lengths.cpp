// The lengths of many files of one folder, for the status lines, which read every listed file's
// length afresh: a folder of a million files is a million stats. One thread takes well over a
// second for them, most of it the kernel's look-up of each name in a large folder; a few threads
// side by side, each relative to the folder's handle, take a fraction of that. Whatever such a stat
// does not plainly answer (a name missing as spelled, a link, anything but a regular file, a
// failure) is left to FileLen, in order, so that the answers and the failures are FileLen's.

#include "linux/host_names.h"
#include "linux/linux_state.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace tavix {

namespace {

// Below this many names the threads would cost more than they save.
constexpr std::size_t kSideBySideFrom = 4096;
constexpr unsigned kMostThreads = 8;
constexpr std::size_t kNamesPerTake = 1024;

// A name that is one entry of the folder, which the folder's handle and its host name reach.
bool IsOneName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
}

// Sets the length of each name that the open folder `folder` holds as a regular file under its
// spelling, several threads at a time; every other name is left without one.
void StatSideBySide(int folder, const std::vector<std::string_view>& names,
                    std::vector<std::optional<std::uint64_t>>& lengths) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::string host;
        struct stat st;
        for (;;) {
            const std::size_t from = next.fetch_add(kNamesPerTake);
            if (from >= names.size())
                return;
            const std::size_t to = std::min(names.size(), from + kNamesPerTake);
            for (std::size_t i = from; i < to; ++i) {
                if (!IsOneName(names[i]))
                    continue;
                host.clear();
                AppendHostName(host, names[i]);
                if (fstatat(folder, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(st.st_mode))
                    lengths[i] = static_cast<std::uint64_t>(st.st_size);
            }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < threads; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer helpers: this thread does the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

std::vector<std::optional<std::uint64_t>>
LinuxFileSystem::FileLens(const std::string& folder, const std::vector<std::string_view>& names) {
    std::vector<std::optional<std::uint64_t>> lengths(names.size());
    if (names.size() >= kSideBySideFrom) {
        try {
            ResolvedPath r = state_->Parse(folder);
            UniqueFd fd = state_->OpenLocated(r, O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd)
                StatSideBySide(fd.Get(), names, lengths);
        } catch (const Error&) {
            // FileLen tells what is wrong, name by name.
        }
    }
    FileLensOneByOne(folder, names, lengths);
    return lengths;
}

} // namespace tavix
