// Copies made ahead of their turn (FileSystem::ExpectFileCopies): whatever happened to an origin
// after its copy ahead was made, FileCopy places what the origin holds when it is called, and
// nothing made ahead outlives the scope.

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "services/file_system.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"
#include "support/unnamed_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavix {
namespace {

using test::KindOf;
using test::TempTree;
using test::UnnamedFilesIn;
using test::WaitForUnnamedFiles;

struct stat StatOf(const std::string& host) {
    struct stat st {};
    EXPECT_EQ(lstat(host.c_str(), &st), 0) << host;
    return st;
}

TEST(CopiesAhead, EachCopyPlacesTheOriginAsItIsWhenItsTurnComes) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is copied ahead";
    TempTree tree;
    tree.Make({"Src/first.txt=first", "Src/grown.txt=old", "Src/rewritten.txt=aaaa",
               "Src/restored.txt=dddd", "Src/same.txt=same", "Src/skipped.txt=skipped",
               "Src/gone.txt=gone", "Dst/"});
    chmod(tree.Host("Src/same.txt").c_str(), 0640);
    LinuxFileSystem fs(tree.Options());
    {
        FolderScope scope(fs, {"c:\\Src", "c:\\Dst"}, ScopeLinks::Followed);
        std::vector<std::pair<std::string, std::string>> copies;
        // The first one is the caller's to copy; the workers begin with the second.
        for (const char* name : {"first.txt", "grown.txt", "rewritten.txt", "restored.txt",
                                 "same.txt", "skipped.txt", "gone.txt"})
            copies.emplace_back(std::string("c:\\Src\\") + name, std::string("c:\\Dst\\") + name);
        fs.ExpectFileCopies(copies);
        ASSERT_TRUE(WaitForUnnamedFiles(tree.Host("Dst"), 6)) << UnnamedFilesIn(tree.Host("Dst"));

        // After the copies ahead: one origin grows, one keeps its length under a new time, one
        // is rewritten and given its old times back (only its change time tells), one goes
        // away. The pause keeps the change time from falling into the tick of the file's making.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tree.Write("Src/grown.txt", "grown longer");
        const std::string rewritten = tree.Host("Src/rewritten.txt");
        const timespec later[2] = {{0, UTIME_OMIT}, {StatOf(rewritten).st_mtim.tv_sec + 10, 0}};
        tree.Write("Src/rewritten.txt", "bbbb");
        utimensat(AT_FDCWD, rewritten.c_str(), later, 0);
        const std::string restored = tree.Host("Src/restored.txt");
        const struct stat before = StatOf(restored);
        const timespec old[2] = {before.st_atim, before.st_mtim};
        tree.Write("Src/restored.txt", "eeee");
        utimensat(AT_FDCWD, restored.c_str(), old, 0);
        std::remove(tree.Host("Src/gone.txt").c_str());

        fs.FileCopy("c:\\Src\\first.txt", "c:\\Dst\\first.txt");
        fs.FileCopy("c:\\Src\\grown.txt", "c:\\Dst\\grown.txt");
        fs.FileCopy("c:\\Src\\rewritten.txt", "c:\\Dst\\rewritten.txt");
        fs.FileCopy("c:\\Src\\restored.txt", "c:\\Dst\\restored.txt");
        fs.FileCopy("c:\\Src\\same.txt", "c:\\Dst\\same.txt");
        // skipped.txt is never asked for: its copy ahead is let go with the next call.
        EXPECT_EQ(KindOf([&] { fs.FileCopy("c:\\Src\\gone.txt", "c:\\Dst\\gone.txt"); }),
                  ErrorKind::NotFound);
        EXPECT_EQ(UnnamedFilesIn(tree.Host("Dst")), 0u);
    }
    EXPECT_EQ(tree.Names("Dst"), (std::vector<std::string>{"first.txt", "grown.txt", "restored.txt",
                                                           "rewritten.txt", "same.txt"}));
    EXPECT_EQ(tree.Read("Dst/first.txt"), "first");
    EXPECT_EQ(tree.Read("Dst/grown.txt"), "grown longer");
    EXPECT_EQ(tree.Read("Dst/rewritten.txt"), "bbbb");
    EXPECT_EQ(tree.Read("Dst/restored.txt"), "eeee");
    EXPECT_EQ(tree.Read("Dst/same.txt"), "same");
    const struct stat origin = StatOf(tree.Host("Src/same.txt"));
    const struct stat copy = StatOf(tree.Host("Dst/same.txt"));
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, origin.st_mtim.tv_sec);
    EXPECT_EQ(copy.st_mtim.tv_nsec, origin.st_mtim.tv_nsec);
    EXPECT_EQ(StatOf(tree.Host("Dst/rewritten.txt")).st_mtim.tv_sec,
              StatOf(tree.Host("Src/rewritten.txt")).st_mtim.tv_sec);
}

// The scope ends before the caller took every copy ahead: none of them stays anywhere.
TEST(CopiesAhead, TheEndOfTheScopeLetsGoOfEveryCopyNotTaken) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is copied ahead";
    TempTree tree;
    tree.Make({"Src/a.txt=a", "Src/b.txt=b", "Src/c.txt=c", "Dst/"});
    LinuxFileSystem fs(tree.Options());
    {
        FolderScope scope(fs, {"c:\\Src", "c:\\Dst"}, ScopeLinks::Followed);
        fs.ExpectFileCopies({{"c:\\Src\\a.txt", "c:\\Dst\\a.txt"},
                             {"c:\\Src\\b.txt", "c:\\Dst\\b.txt"},
                             {"c:\\Src\\c.txt", "c:\\Dst\\c.txt"}});
        ASSERT_TRUE(WaitForUnnamedFiles(tree.Host("Dst"), 2));
        fs.FileCopy("c:\\Src\\a.txt", "c:\\Dst\\a.txt");
    }
    EXPECT_EQ(UnnamedFilesIn(tree.Host("Dst")), 0u);
    EXPECT_EQ(tree.Names("Dst"), std::vector<std::string>{"a.txt"});
}

// Empty files hold no room, yet each copy waiting for its turn holds a descriptor: under a low
// limit of open files, a copy of many empty files must still leave the caller its own.
TEST(CopiesAhead, ManyEmptyFilesLeaveTheCallerItsDescriptors) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is copied ahead";
    TempTree tree;
    tree.Make({"Src/", "Dst/"});
    std::vector<std::pair<std::string, std::string>> copies;
    for (int i = 0; i < 600; ++i) {
        const std::string name = "e" + std::to_string(i) + ".txt";
        tree.Write("Src/" + name, "");
        copies.emplace_back("c:\\Src\\" + name, "c:\\Dst\\" + name);
    }
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    LinuxFileSystem fs(tree.Options());
    {
        FolderScope scope(fs, {"c:\\Src", "c:\\Dst"}, ScopeLinks::Followed);
        fs.ExpectFileCopies(copies);
        // Time for the workers to fill whatever they may hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& [from, to] : copies)
            EXPECT_NO_THROW(fs.FileCopy(from, to)) << from;
    }
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(tree.Names("Dst").size(), copies.size());
}

} // namespace
} // namespace tavix
