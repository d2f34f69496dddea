// Opening a file through the desktop's opener: the path is one argument, never shell text.

#include "linux/linux_file_system.h"
#include "support/temp_tree.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <thread>

namespace tavix {
namespace {

using test::TempTree;
using namespace std::chrono_literals;

class Opener : public testing::Test {
protected:
    TempTree tree;

    // An opener script that writes its working directory and each argument on a line of
    // calls.txt, then exits with `status` (or sleeps first).
    LinuxFileSystemOptions WithOpener(const std::string& body) {
        tree.Write("bin/opener", "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > " +
                                     tree.Host("calls.txt") + "\n" + body + "\n");
        chmod(tree.Host("bin/opener").c_str(), 0755);
        LinuxFileSystemOptions options = tree.Options();
        options.opener = tree.Host("bin/opener");
        options.openerWait = 2000ms;
        return options;
    }
};

TEST_F(Opener, HandsTheHostPathAsOneArgumentInTheGivenDirectory) {
    // A name that a shell would split, expand and run.
    const std::string name = "a b;$(touch pwned)`id`'\"*.txt";
    tree.Write("Work/" + name, "x");
    LinuxFileSystemOptions options = WithOpener("exit 0");
    options.currentDirectory = "c:\\Work";
    LinuxFileSystem fs(options);
    EXPECT_EQ(fs.ShellExecute("c:\\work\\" + name, "c:", 1), 42);
    EXPECT_EQ(tree.Read("calls.txt"),
              tree.Host("Work") + "\n[" + tree.Host("Work/" + name) + "]\n");
    EXPECT_FALSE(tree.Exists("Work/pwned"));
    EXPECT_EQ(fs.ShellExecute("c:\\work\\" + name, "c:\\", 1), 42);
    EXPECT_EQ(tree.Read("calls.txt").substr(0, tree.Root().size() + 1), tree.Root() + "\n");
}

TEST_F(Opener, FailuresAreThirtyTwoOrLess) {
    tree.Write("file.txt", "x");
    {
        LinuxFileSystem fs(WithOpener("exit 3"));
        EXPECT_EQ(fs.ShellExecute("c:\\file.txt", "c:\\", 1), 31);
        EXPECT_EQ(fs.ShellExecute("c:\\missing.txt", "c:\\", 1), 2);
        EXPECT_EQ(fs.ShellExecute("c:\\file.txt", "c:\\missing", 1), 3);
    }
    {
        LinuxFileSystem fs(WithOpener("exit 2"));
        EXPECT_EQ(fs.ShellExecute("c:\\file.txt", "c:\\", 1), 2);
    }
    LinuxFileSystemOptions options = tree.Options();
    options.opener = tree.Host("no-such-opener");
    LinuxFileSystem fs(options);
    EXPECT_EQ(fs.ShellExecute("c:\\file.txt", "c:\\", 1), 31);
}

TEST_F(Opener, OpenerStillRunningCountsAsOpenedAndIsReaped) {
    tree.Write("file.txt", "x");
    LinuxFileSystemOptions options =
        WithOpener("echo $$ > " + tree.Host("pid") + "; sleep 1; exit 1");
    options.openerWait = 100ms;
    LinuxFileSystem fs(options);
    EXPECT_EQ(fs.ShellExecute("c:\\file.txt", "c:\\", 1), 42);
    // A zombie keeps its /proc entry until it is reaped: once the opener has ended, the entry
    // must go. The wait is bounded generously; it ends as soon as the entry is gone.
    std::string pid;
    for (int i = 0; i < 500 && pid.empty(); ++i) {
        if (tree.Exists("pid"))
            pid = tree.Read("pid");
        if (pid.empty() || pid.back() != '\n') {
            pid.clear();
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_FALSE(pid.empty());
    const std::string proc = "/proc/" + pid.substr(0, pid.size() - 1);
    struct stat st;
    for (int i = 0; i < 1000 && stat(proc.c_str(), &st) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_NE(stat(proc.c_str(), &st), 0) << "the opener was left as a zombie";
}

} // namespace
} // namespace tavix
