// Low limits of the process: few file descriptors (ulimit -n) or little address space
// (ulimit -v, where no thread can start). A folder copy of a flat folder of 2,000 files must
// still copy every file, as cp -r does under the same limits: the copies made ahead are help,
// never a condition. Each case runs the command in a child process, so that the limit binds
// there alone.

#include "support/rig.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

constexpr int kFiles = 2000;

std::string NameOf(int i) {
    return "n" + std::to_string(10000 + i) + ".txt";
}

std::string ContentOf(int i) {
    return "file " + std::to_string(i) + " of the flat folder\n";
}

// The address space the process maps now, in bytes.
rlim_t MappedNow() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

struct Limit {
    const char* name;
    int resource;
    // The limit to set, from what the child maps when it is about to start the command.
    std::function<rlim_t()> value;
};

// Runs the folder copy of c:\FOLDER onto d:\ in a child under the limit and answers the dialog
// lines it showed, or a line that says how the child ended otherwise.
std::vector<std::string> CopyUnderLimit(Rig& rig, const Limit& limit,
                                        const std::string& folder = "flat") {
    int channel[2];
    if (pipe(channel) != 0)
        return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rig.Launch();
        rig.Show(rig.Source(), "c:\\" + folder);
        rig.Show(rig.Destination(), "d:\\");
        const rlim_t value = limit.value();
        const rlimit lowered{value, value};
        if (setrlimit(limit.resource, &lowered) != 0)
            _exit(3);
        rig.Do([&] { rig.Main().Item("scopyfolder").UserClick(); });
        std::string lines;
        for (const std::string& line : rig.Dialogs())
            lines += line + "\n";
        if (write(channel[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            _exit(4);
        // Nothing of the parent's may be torn down from here: the rig's folders are its.
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(channel[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"the child ended with status " + std::to_string(status)};
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(Limits, FolderCopyOfAFlatFolderCopiesEveryFile) {
    const Limit limits[] = {
        {"ulimit -n 64", RLIMIT_NOFILE, [] { return rlim_t{64}; }},
        {"ulimit -n 32", RLIMIT_NOFILE, [] { return rlim_t{32}; }},
        // Room for the command's own memory, none for a thread's stack.
        {"no room for a thread", RLIMIT_AS, [] { return MappedNow() + 6 * 1024 * 1024; }},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.name);
        Rig rig;
        for (int i = 0; i < kFiles; ++i)
            rig.tree.Write("c/flat/" + NameOf(i), ContentOf(i));
        rig.tree.Folder("d");
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.AddDrive('d', DriveKind::Fixed, "d");

        EXPECT_EQ(CopyUnderLimit(rig, limit), std::vector<std::string>{});
        int copied = 0;
        for (int i = 0; i < kFiles; ++i)
            if (rig.tree.Exists("d/flat/" + NameOf(i)) &&
                rig.tree.Read("d/flat/" + NameOf(i)) == ContentOf(i))
                ++copied;
        EXPECT_EQ(copied, kFiles);
    }
}

// A deep tree keeps many folders open while it is walked; under a low limit it is copied whole
// all the same, as cp -r copies it.
TEST(Limits, FolderCopyOfADeepTreeCopiesEveryFile) {
    constexpr int kLevels = 80;
    Rig rig;
    std::string folder = "c/deep";
    std::vector<std::string> files;
    for (int level = 0; level < kLevels; ++level) {
        folder += "/level" + std::to_string(level);
        for (int i = 0; i < 2; ++i) {
            files.push_back(folder.substr(2) + "/" + NameOf(i));
            rig.tree.Write(folder + "/" + NameOf(i), ContentOf(level * 2 + i));
        }
    }
    rig.tree.Folder("d");
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.AddDrive('d', DriveKind::Fixed, "d");

    const Limit limit{"ulimit -n 32", RLIMIT_NOFILE, [] { return rlim_t{32}; }};
    EXPECT_EQ(CopyUnderLimit(rig, limit, "deep"), std::vector<std::string>{});
    for (int at = 0; at < static_cast<int>(files.size()); ++at)
        EXPECT_EQ(rig.tree.Exists("d/" + files[at]) ? rig.tree.Read("d/" + files[at]) : "missing",
                  ContentOf(at))
            << files[at];
}

} // namespace
} // namespace tavix::test
