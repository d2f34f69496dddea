#include "folders/walker.h"

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tavix {
namespace {

class WalkerTest : public ::testing::Test {
protected:
    // Every folder of a walk from start, as the callers see them: the start first, under the
    // path given, then each folder WalkNext yields.
    std::vector<std::string> Walk(const std::string& start) {
        std::vector<std::string> seen;
        std::string dir = start;
        WalkBegin(dir, lister);
        do {
            seen.push_back(dir);
        } while (WalkNext(dir));
        return seen;
    }

    // A chain of folders "d" below rel, depth levels deep; returns the deepest one's path on
    // drive c:.
    std::string Chain(const std::string& rel, int depth) {
        std::string path = rel;
        for (int k = 0; k < depth; ++k)
            path += "/d";
        drive.Folder(path);
        std::replace(path.begin(), path.end(), '/', '\\');
        return "c:\\" + path;
    }

    test::TempTree drive;
    LinuxFileSystem fs{drive.Options()};
    DirList lister{"Dir3", fs, ListScope::Tree};
};

TEST_F(WalkerTest, YieldsEveryFolderInPreOrderThenStaysEnded) {
    drive.Make({"R/A/A2/", "R/A/A1/", "R/B/", "R/A/file.txt"});
    EXPECT_EQ(Walk("c:\\R"), (std::vector<std::string>{"c:\\R", "c:\\R\\A", "c:\\R\\A\\A1",
                                                       "c:\\R\\A\\A2", "c:\\R\\B"}));
    // The walk has ended: again false, and the argument is left as it was.
    std::string dir = "unchanged";
    EXPECT_FALSE(WalkNext(dir));
    EXPECT_FALSE(WalkNext(dir));
    EXPECT_EQ(dir, "unchanged");
    EXPECT_EQ(lister.Path(), "c:\\R\\B");
}

TEST_F(WalkerTest, FolderWithoutSubfoldersIsTheWholeWalk) {
    drive.Folder("Empty");
    EXPECT_EQ(Walk("c:\\Empty"), std::vector<std::string>{"c:\\Empty"});
}

TEST_F(WalkerTest, StartKeepsTheCallersSpellingTheRestTheListers) {
    drive.Folder("Data/Sub");
    EXPECT_EQ(Walk("C:\\DATA"), (std::vector<std::string>{"C:\\DATA", "c:\\Data\\Sub"}));
}

TEST_F(WalkerTest, DriveRootIsWalkedLikeAnyFolder) {
    drive.Make({"A/A1/", "B/"});
    EXPECT_EQ(Walk("c:\\"), (std::vector<std::string>{"c:\\", "c:\\A", "c:\\A\\A1", "c:\\B"}));
}

TEST_F(WalkerTest, ReachesExactlyTwoHundredLevelsBelowTheStart) {
    std::string deepest = Chain("Deep", kWalkDepthLimit);
    std::vector<std::string> seen = Walk("c:\\Deep");
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kWalkDepthLimit + 1));
    EXPECT_EQ(seen.back(), deepest);
}

TEST_F(WalkerTest, OneLevelDeeperFailsWithoutWritingOutsideTheStack) {
    Chain("Deep", kWalkDepthLimit + 1);
    drive.Folder("Deep/later");
    std::string dir = "c:\\Deep";
    WalkBegin(dir, lister);
    int yielded = 0;
    try {
        while (WalkNext(dir))
            ++yielded;
        FAIL() << "the walk went below " << kWalkDepthLimit << " levels";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::OutOfRange);
    }
    EXPECT_EQ(yielded, kWalkDepthLimit);
    EXPECT_EQ(WalkTop, kWalkDepthLimit);
    // The walk cannot go on: the folder after the failing branch is never yielded.
    EXPECT_THROW(WalkNext(dir), Error);
}

TEST_F(WalkerTest, EachWalkStartsClean) {
    Chain("First", 5);
    drive.Make({"First/other/", "Second/S1/"});
    std::string dir = "c:\\First";
    WalkBegin(dir, lister);
    ASSERT_TRUE(WalkNext(dir));
    ASSERT_TRUE(WalkNext(dir)); // left in the middle, frames 0 to 2 in use
    EXPECT_EQ(Walk("c:\\Second"), (std::vector<std::string>{"c:\\Second", "c:\\Second\\S1"}));
    EXPECT_EQ(WalkTop, 1);
    for (std::size_t k = 2; k < WalkStack.size(); ++k)
        EXPECT_TRUE(WalkStack[k].DirPath.empty());

    // A walk that failed at the depth limit does not spoil the next one either.
    Chain("Deep", kWalkDepthLimit + 1);
    EXPECT_THROW(Walk("c:\\Deep"), Error);
    EXPECT_EQ(Walk("c:\\Second"), (std::vector<std::string>{"c:\\Second", "c:\\Second\\S1"}));
}

TEST_F(WalkerTest, LeavesOutLinksToFolders) {
    drive.Make({"R/A/", "Outside/O1/"});
    drive.Link("R/toOutside", drive.Host("Outside"));
    EXPECT_EQ(Walk("c:\\R"), (std::vector<std::string>{"c:\\R", "c:\\R\\A"}));
}

// A tree routine holds the lister's readings while it walks: a second walk, or a parent opened
// again at each descent, is answered from the first reading, whatever happened to the folder
// since; the list reads afresh only when asked to refresh, and once the hold is released.
TEST_F(WalkerTest, HeldReadingsAnswerUntilTheHoldIsReleased) {
    drive.Make({"R/A/"});
    lister.HoldReadings();
    EXPECT_EQ(Walk("c:\\R"), (std::vector<std::string>{"c:\\R", "c:\\R\\A"}));
    drive.Make({"R/B/", "R/A/A1/"});
    EXPECT_EQ(Walk("c:\\R"), (std::vector<std::string>{"c:\\R", "c:\\R\\A"}));

    lister.HoldReadings(); // holds nest: the inner release still holds
    lister.ReleaseReadings();
    EXPECT_EQ(Walk("c:\\R"), (std::vector<std::string>{"c:\\R", "c:\\R\\A"}));
    lister.SetPath("c:\\R");
    lister.Refresh();
    EXPECT_EQ(lister.ListCount(), 2);

    lister.ReleaseReadings();
    EXPECT_EQ(Walk("c:\\R"),
              (std::vector<std::string>{"c:\\R", "c:\\R\\A", "c:\\R\\A\\A1", "c:\\R\\B"}));
}

// A hold trusts only what it has seen: a folder read and kept before it began, then changed (a
// disk swapped between two routines shows another folder under the same path), is read again.
TEST_F(WalkerTest, AHoldTrustsNoReadingMadeBeforeItWithoutItsStamp) {
    drive.Make({"R/A/"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the reading can settle
    lister.SetPath("c:\\R");
    drive.Make({"R/B/"});
    lister.HoldReadings();
    EXPECT_EQ(Walk("c:\\R"), (std::vector<std::string>{"c:\\R", "c:\\R\\A", "c:\\R\\B"}));
    lister.ReleaseReadings();
}

// A subfolder gone since its parent was read fails the call that would open it, and only that
// call: the walk goes on with the next subfolder, and after the last one it ends.
TEST_F(WalkerTest, AFolderGoneSinceItWasListedFailsOnlyItsOwnStep) {
    drive.Make({"R/A/", "R/B/B1/", "R/C/", "R/D/"});
    lister.HoldReadings(); // R's reading stands for R while B and D go
    std::string dir = "c:\\R";
    WalkBegin(dir, lister);
    ASSERT_TRUE(WalkNext(dir));
    EXPECT_EQ(dir, "c:\\R\\A");
    std::filesystem::remove_all(drive.Host("R/B"));
    std::filesystem::remove_all(drive.Host("R/D"));
    EXPECT_THROW(WalkNext(dir), Error);
    ASSERT_TRUE(WalkNext(dir));
    EXPECT_EQ(dir, "c:\\R\\C");
    EXPECT_THROW(WalkNext(dir), Error);
    EXPECT_FALSE(WalkNext(dir));
    EXPECT_EQ(dir, "c:\\R\\C");
    lister.ReleaseReadings();
}

} // namespace
} // namespace tavix
