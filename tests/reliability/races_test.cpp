// Races: while a delete, move or copy of a folder tree runs, other threads swap two folders and
// a file inside the tree, as fast as they can, with links to a folder (and a file) outside every
// drive that holds files of the very same names. Whatever the command then reports, the outside
// folder must come out of every run byte for byte as it was, and the target of a copy or move
// must hold nothing read from it. The swaps are renameat2 exchanges relative to the folders that
// hold the two entries, so that the test itself never reaches through a link it put in place.
// One more case makes a single swap between two calls of the service, for each kind of call.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include "folders/tree_routines.h"
#include "services/error.h"
#include "services/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 120s;
// Each way of running is repeated for this long, and at least kMinRuns times.
constexpr auto kRunTime = 700ms;
constexpr int kMinRuns = 5;
constexpr int kFilesPerFolder = 12;
constexpr int kChainDepth = 70;

std::string FileName(int i) {
    return std::string(i < 10 ? "f0" : "f") + std::to_string(i) + ".txt";
}

// A folder of files named as the swapped folders' files are, with `marker` in each.
void FillFolder(const TempTree& tree, const std::string& rel, const std::string& marker) {
    for (int i = 0; i < kFilesPerFolder; ++i)
        tree.Write(rel + "/" + FileName(i), marker + " " + rel + " " + std::to_string(i));
}

// The outside folder: the same shape as the tree's swapped folder "sub", with its subfolder
// "deep", which is swapped too; its files have the names of the tree's files.
void MakeOutside(const TempTree& tree) {
    FillFolder(tree, "outside", "outside");
    FillFolder(tree, "outside/deep", "outside");
    tree.Folder("outside/deep/deeper");
    tree.Write("outside/deep/deeper/" + FileName(0), "outside deeper");
}

// The entry of a run's tree that a flipper swaps, relative to `folder` below c:\<tree>, with the
// link to the outside entry that takes its place.
struct Swapped {
    const char* folder;
    const char* name;
    const char* outside;
};
// The inner folder first: its flipper holds the real "sub", which the next one then swaps.
constexpr Swapped kSwapped[] = {
    {"/sub", "deep", "outside/deep"},
    {"", "sub", "outside"},
    {"", "f05.txt", "outside/f05.txt"},
};

// One run's tree, c:\<name>: files at its top, the folder "sub" and its folder "deep" with a long
// chain of folders below, and a last folder "zz" that the walk reaches after them. The spare
// entries, links to the outside ones, lie outside every drive, in "spare-<name>".
void MakeTree(const TempTree& tree, const std::string& name) {
    const std::string top = "c/" + name;
    FillFolder(tree, top, "tree");
    FillFolder(tree, top + "/sub", "tree");
    FillFolder(tree, top + "/sub/deep", "tree");
    tree.Write(top + "/sub/deep/deeper/" + FileName(0), "tree deeper");
    // More folders in one chain than the service keeps open at a time: by the time the walk
    // comes back up, "sub" and "deep" have been let go and are found again from the tree's top.
    std::string chain = top + "/sub/deep/deeper";
    for (int level = 0; level < kChainDepth; ++level)
        chain += "/l";
    tree.Write(chain + "/" + FileName(0), "tree bottom");
    FillFolder(tree, top + "/zz", "tree");
    for (const Swapped& swapped : kSwapped)
        tree.Link("spare-" + name + "/" + swapped.name, tree.Host(swapped.outside));
}

// Exchanges two entries, each named relative to an open folder, again and again in a thread of
// its own until it goes. An exchange that fails (one of the entries was removed) is tried again.
class Flipper {
public:
    Flipper(const std::string& folderA, const char* nameA, const std::string& folderB,
            const char* nameB)
        : a_(open(folderA.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
          b_(open(folderB.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
        EXPECT_GE(a_, 0) << folderA << ": " << std::strerror(errno);
        EXPECT_GE(b_, 0) << folderB << ": " << std::strerror(errno);
        thread_ = std::thread([this, nameA, nameB] {
            while (!stop_.load(std::memory_order_relaxed)) {
                if (renameat2(a_, nameA, b_, nameB, RENAME_EXCHANGE) == 0)
                    ++flips_;
            }
        });
    }
    ~Flipper() {
        stop_ = true;
        thread_.join();
        close(a_);
        close(b_);
    }
    Flipper(const Flipper&) = delete;
    Flipper& operator=(const Flipper&) = delete;

    long Flips() const { return flips_; }

private:
    int a_;
    int b_;
    std::atomic<bool> stop_{false};
    std::atomic<long> flips_{0};
    std::thread thread_;
};

// Why this machine cannot swap two entries in one step where the case's folders are, or "".
std::string ExchangeRefusal(const TempTree& tree) {
    tree.Make({"probe/a", "probe/b/"});
    if (renameat2(AT_FDCWD, tree.Host("probe/a").c_str(), AT_FDCWD, tree.Host("probe/b").c_str(),
                  RENAME_EXCHANGE) == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(tree.Host("probe"), ignored);
        return {};
    }
    return std::string("the file system of the test folders cannot exchange two entries "
                       "(renameat2 RENAME_EXCHANGE): ") +
           std::strerror(errno);
}

// Every regular file below a host folder whose content came from the outside folder.
std::vector<std::string> ReadFromOutside(const std::string& host) {
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(host, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        int fd = open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        char head[8] = {};
        const ssize_t n = read(fd, head, sizeof head - 1);
        close(fd);
        if (n > 0 && std::string(head).rfind("outside", 0) == 0)
            found.push_back(it->path().string());
    }
    return found;
}

// One way of running over the tree c:\<name>, with the empty folder <drive>:\<target>.
struct Way {
    const char* label;
    char targetDrive; // 0: no target folder
    // Runs the routine (which throws when it stops at a swapped entry) or the command.
    std::function<void(Rig&, const std::string& tree, const std::string& target)> run;
    // The dialogs the command shows when it goes through, and after them those it adds when
    // it stops at a swapped entry.
    std::vector<std::string> (*dialogs)(const std::string& tree);
    std::size_t stopDialogs;
};

std::vector<std::string> NoDialogs(const std::string& /*tree*/) {
    return {};
}
std::vector<std::string> MoveDialogs(const std::string& /*tree*/) {
    return {kCouldNotComplete};
}
std::vector<std::string> DeleteDialogs(const std::string& tree) {
    return {DeleteFolderQuestion(tree), kCannotDeleteFolder};
}

// Runs one way again and again over fresh trees while the flippers swap the entries of
// kSwapped with links to the outside ones, and stops at the first run that reached outside.
void RunRepeatedly(Rig& rig, const Way& way, int& serial) {
    SCOPED_TRACE(way.label);
    const ::testing::TestResult& result =
        *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int failuresBefore = result.total_part_count();
    const std::vector<std::string> outside = Snapshot(rig.tree.Host("outside"));
    const auto until = Clock::now() + kRunTime;
    long flips = 0;
    int runs = 0;
    int stopped = 0;
    while (runs < kMinRuns || Clock::now() < until) {
        ++runs;
        const std::string name = "t" + std::to_string(++serial);
        const std::string target = std::string(1, way.targetDrive) + "/m" + std::to_string(serial);
        MakeTree(rig.tree, name);
        if (way.targetDrive != 0)
            rig.tree.Folder(target);
        const std::string windowsTree = "c:\\" + name;
        const std::string windowsTarget =
            std::string(1, way.targetDrive) + ":\\m" + std::to_string(serial);
        // The panes show the folders before anything is swapped, as the user saw them.
        rig.Show(rig.Source(), windowsTree);
        if (way.targetDrive != 0)
            rig.Show(rig.Destination(), windowsTarget);
        rig.Dialogs();
        bool through = true;
        {
            std::vector<std::unique_ptr<Flipper>> flippers;
            for (const Swapped& swapped : kSwapped)
                flippers.push_back(std::make_unique<Flipper>(
                    rig.tree.Host("c/" + name + swapped.folder), swapped.name,
                    rig.tree.Host("spare-" + name), swapped.name));
            try {
                way.run(rig, windowsTree, windowsTarget);
            } catch (const Error&) {
                through = false;
            }
            for (const auto& flipper : flippers)
                flips += flipper->Flips();
        }
        std::vector<std::string> shown = rig.Dialogs();
        // The answer queued for a failure that did not come is left over.
        std::erase_if(shown,
                      [](const std::string& line) { return line.rfind("unused answer ", 0) == 0; });
        std::vector<std::string> expected = way.dialogs(windowsTree);
        if (shown.size() < expected.size()) {
            expected.resize(expected.size() - way.stopDialogs);
        } else if (way.stopDialogs > 0) {
            through = false;
        }
        stopped += through ? 0 : 1;
        EXPECT_EQ(shown, expected) << "run " << runs;
        EXPECT_EQ(Snapshot(rig.tree.Host("outside")), outside) << "run " << runs;
        if (way.targetDrive != 0) {
            EXPECT_EQ(ReadFromOutside(rig.tree.Host(target)), std::vector<std::string>())
                << "run " << runs;
        }
        std::error_code ignored;
        std::filesystem::remove_all(rig.tree.Host("c/" + name), ignored);
        std::filesystem::remove_all(rig.tree.Host("spare-" + name), ignored);
        if (way.targetDrive != 0)
            std::filesystem::remove_all(rig.tree.Host(target), ignored);
        if (result.total_part_count() != failuresBefore)
            break;
    }
    EXPECT_GT(flips, 0) << "the flippers never swapped anything";
    std::printf("[ races    ] %s: %d runs, %d stopped at a swapped entry, %ld swaps\n", way.label,
                runs, stopped, flips);
}

void RunDeleteTree(Rig& rig, const std::string& tree, const std::string& /*target*/) {
    Start& s = rig.Main();
    DeleteTree(rig.Fs(), s.Ui(), tree, s.Dir3, s.File3, s.List1);
}

void RunMoveTree(Rig& rig, const std::string& tree, const std::string& target) {
    Start& s = rig.Main();
    MoveTree(rig.Fs(), tree, target, s.Dir3, s.File3, s.List1);
}

void RunCopyTree(Rig& rig, const std::string& tree, const std::string& target) {
    Start& s = rig.Main();
    CopyTree(rig.Fs(), tree, target, s.Dir3, s.File3);
}

constexpr std::string_view kDeleteFolder = "sdeletefolder";
constexpr std::string_view kMoveFolder = "smovefolder";
constexpr std::string_view kCopyFolder = "scopyfolder";

// A command as the user starts it from the menu item `item`, the answers to its dialogs queued
// first.
std::function<void(Rig&, const std::string&, const std::string&)>
RunCommand(std::string_view item) {
    return [item](Rig& rig, const std::string& /*tree*/, const std::string& /*target*/) {
        if (item == kDeleteFolder)
            rig.Answer("Yes");
        rig.Answer("OK");
        rig.Do([&] { rig.Main().Item(item).UserClick(); });
    };
}

// The same swap made at one chosen moment, so that every operation of the service meets it: a
// tree routine's scope is open over c:\tree and c:\target, the walk has read c:\tree, and then
// "sub" (or the file "a.txt") becomes a link to the outside. Every call below it is refused, and
// nothing outside is read, written or removed. A folder the scope already held before the swap
// is the one its calls go on working in, wherever it now is.
TEST(Races, AnEntrySwappedForALinkBetweenTwoCallsIsNeverFollowed) {
    struct Row {
        const char* label;
        const char* swapped; // the entry of c:\tree that becomes a link
        bool readFirst;      // c:\tree\sub was read before the swap
        std::function<void(FileSystem&)> call;
        bool refused;
    };
    const auto refusedLength = [](FileSystem& fs) {
        EXPECT_EQ(fs.StampOf("c:\\tree\\sub").settled, false);
        fs.FileLen("c:\\tree\\sub\\f.txt");
    };
    const std::vector<Row> rows = {
        {"read the folder", "sub", false,
         [](FileSystem& fs) { fs.ReadDirectory("c:\\tree\\sub", EntryFilter::Files); }, true},
        {"stamp and length", "sub", false, refusedLength, true},
        {"copy a file out of it", "sub", false,
         [](FileSystem& fs) { fs.FileCopy("c:\\tree\\sub\\f.txt", "c:\\target\\f.txt"); }, true},
        {"move a file out of it", "sub", false,
         [](FileSystem& fs) { fs.Rename("c:\\tree\\sub\\f.txt", "c:\\target\\f.txt"); }, true},
        {"copy a file into it", "sub", false,
         [](FileSystem& fs) { fs.FileCopy("c:\\target\\t.txt", "c:\\tree\\sub\\t.txt"); }, true},
        {"delete a file in it", "sub", false,
         [](FileSystem& fs) { fs.Kill("c:\\tree\\sub\\f.txt"); }, true},
        {"make a folder in it", "sub", false,
         [](FileSystem& fs) { fs.MkDir("c:\\tree\\sub\\new"); }, true},
        {"remove a folder in it", "sub", false,
         [](FileSystem& fs) { fs.RmDir("c:\\tree\\sub\\inner"); }, true},
        {"remove it", "sub", false, [](FileSystem& fs) { fs.RmDir("c:\\tree\\sub"); }, true},
        {"copy the swapped file", "a.txt", false,
         [](FileSystem& fs) { fs.FileCopy("c:\\tree\\a.txt", "c:\\target\\a.txt"); }, true},
        {"length of the swapped file", "a.txt", false,
         [](FileSystem& fs) { fs.FileLen("c:\\tree\\a.txt"); }, true},
        {"delete in a folder held before the swap", "sub", true,
         [](FileSystem& fs) { fs.Kill("c:\\tree\\sub\\f.txt"); }, false},
    };
    Watchdog watchdog(kLimit, "Races.OneSwap");
    if (const std::string refusal = ExchangeRefusal(TempTree()); !refusal.empty())
        GTEST_SKIP() << refusal;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Rig rig;
        rig.tree.Make({"outside/f.txt=outside", "outside/a.txt=outside", "outside/inner/",
                       "c/tree/a.txt=tree", "c/tree/sub/f.txt=tree", "c/tree/sub/inner/",
                       "c/target/t.txt=target"});
        rig.tree.Link(
            std::string("spare/") + row.swapped,
            rig.tree.Host(std::string(row.swapped) == "sub" ? "outside" : "outside/a.txt"));
        const std::vector<std::string> outside = Snapshot(rig.tree.Host("outside"));
        rig.Launch();
        FileSystem& fs = rig.Fs();
        {
            FolderScope scope(fs, {"c:\\tree", "c:\\target"});
            fs.ReadDirectory("c:\\tree", EntryFilter::Folders);
            if (row.readFirst)
                fs.ReadDirectory("c:\\tree\\sub", EntryFilter::Files);
            ASSERT_EQ(
                renameat2(AT_FDCWD, rig.tree.Host(std::string("c/tree/") + row.swapped).c_str(),
                          AT_FDCWD, rig.tree.Host(std::string("spare/") + row.swapped).c_str(),
                          RENAME_EXCHANGE),
                0)
                << std::strerror(errno);
            bool refused = false;
            try {
                row.call(fs);
            } catch (const Error&) {
                refused = true;
            }
            EXPECT_EQ(refused, row.refused);
        }
        EXPECT_EQ(Snapshot(rig.tree.Host("outside")), outside);
        EXPECT_EQ(rig.tree.Names("c/target"), std::vector<std::string>{"t.txt"});
        if (row.readFirst) {
            // The folder held before the swap, now the spare one, lost its file.
            EXPECT_EQ(rig.tree.Names("spare/sub"), std::vector<std::string>{"inner"});
        }
    }
}

TEST(Races, DeleteOfATreeWhoseEntriesAreSwappedForLinksNeverReachesOutside) {
    Watchdog watchdog(kLimit, "Races.Delete");
    Rig rig;
    if (const std::string refusal = ExchangeRefusal(rig.tree); !refusal.empty())
        GTEST_SKIP() << refusal;
    MakeOutside(rig.tree);
    rig.Launch();
    int serial = 0;
    for (const Way& way :
         {Way{"DeleteTree", 0, RunDeleteTree, NoDialogs, 0},
          Way{"delete folder command", 0, RunCommand(kDeleteFolder), DeleteDialogs, 1}})
        RunRepeatedly(rig, way, serial);
}

TEST(Races, MoveOfATreeWhoseEntriesAreSwappedForLinksNeverReachesOutside) {
    Watchdog watchdog(kLimit, "Races.Move");
    Rig rig;
    if (const std::string refusal = ExchangeRefusal(rig.tree); !refusal.empty())
        GTEST_SKIP() << refusal;
    MakeOutside(rig.tree);
    // A second drive on a file system of its own, where a move copies each file and then
    // deletes its origin.
    const bool across = rig.MountTmpfs("d", "size=16m");
    if (across)
        rig.AddDrive('d', DriveKind::Fixed, "d");
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.Launch();
    std::vector<Way> ways = {
        {"MoveTree within a drive", 'c', RunMoveTree, NoDialogs, 0},
        {"move folder command within a drive", 'c', RunCommand(kMoveFolder), MoveDialogs, 1}};
    if (across) {
        ways.push_back({"MoveTree to another file system", 'd', RunMoveTree, NoDialogs, 0});
        ways.push_back({"move folder command to another file system", 'd', RunCommand(kMoveFolder),
                        MoveDialogs, 1});
    }
    int serial = 0;
    for (const Way& way : ways)
        RunRepeatedly(rig, way, serial);
    if (!across)
        GTEST_SKIP() << "moved within one file system only: " << rig.Refusal();
}

TEST(Races, CopyOfATreeWhoseEntriesAreSwappedForLinksNeverReadsOutside) {
    Watchdog watchdog(kLimit, "Races.Copy");
    Rig rig;
    if (const std::string refusal = ExchangeRefusal(rig.tree); !refusal.empty())
        GTEST_SKIP() << refusal;
    MakeOutside(rig.tree);
    rig.Launch();
    int serial = 0;
    for (const Way& way :
         {Way{"CopyTree", 'c', RunCopyTree, NoDialogs, 0},
          Way{"copy folder command", 'c', RunCommand(kCopyFolder), MoveDialogs, 1}})
        RunRepeatedly(rig, way, serial);
}

} // namespace
} // namespace tavix::test
