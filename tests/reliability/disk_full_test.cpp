// A destination disk that is full, or fills while a command runs: the copy and move commands of
// files and of folders, through the whole program over a small tmpfs. What a failed copy must
// leave is fixed: no partial or temporary file, an overwritten target whole with its old bytes,
// the origin of a move where it was, and every file of a tree move in exactly one place.
//
// The figures are worked out in pages of 4 KiB, the unit in which a tmpfs hands out room: drive
// d: holds 256 pages (1 MiB), and a file of one byte takes a whole page. That is how the commands'
// own space tests, which compare bytes with megabytes rounded to two decimals, can pass for a
// copy that then does not fit.

#include "support/rig.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kDrivePages = 256;

// Content that tells every file apart: its name, repeated to the size asked.
std::string ContentOf(const std::string& name, std::size_t size) {
    std::string content;
    content.reserve(size);
    while (content.size() < size)
        content += name + ";";
    content.resize(size);
    return content;
}

std::string Box(const std::string& prompt, const std::string& title, const std::string& style,
                const std::string& answer) {
    return "msgbox \"" + prompt + "\" \"" + title + "\" " + style + " -> " + answer;
}

std::string CannotTransfer(const std::string& verb, const std::string& name) {
    return Box("Cannot " + verb + " file " + name +
                   ".  Make sure destination is not write protected or that sourcefile is not "
                   "in use.",
               "Error", "OK+Information", "OK");
}

const std::string kReplace = "File already exists. Replace?";
const std::string kCouldNotComplete =
    Box("Could not complete task.", "Error", "OK+Information", "OK");

// The rig with c: over the test's own folder (the originals) and d: over a tmpfs of 256 pages.
// False, with the reason in `refusal`, where the machine refuses the mount or has other pages.
bool SmallDestination(Rig& rig, std::string& refusal) {
    if (sysconf(_SC_PAGESIZE) != static_cast<long>(kPage)) {
        refusal = "the figures of these cases are worked out for pages of 4 KiB";
        return false;
    }
    if (!rig.MountTmpfs("d", "size=" + std::to_string(kDrivePages * kPage))) {
        refusal = rig.Refusal();
        return false;
    }
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.AddDrive('d', DriveKind::Fixed, "d");
    return true;
}

// Clicks the entries as a user does, so that the pane's selected bytes (smem / dmem), which the
// space tests read, are those of the selection.
void ClickNames(Rig& rig, Pane& pane, const std::vector<std::string>& names) {
    const std::vector<std::string> listed = rig.Listed(pane);
    for (const std::string& name : names) {
        auto at = std::find(listed.begin(), listed.end(), name);
        ASSERT_NE(at, listed.end()) << "not listed: " << name;
        const int index = static_cast<int>(at - listed.begin());
        rig.Do([&] {
            if (pane.side == Side::Source)
                pane.files.UserClick(index);
            else
                pane.files.UserCtrlClick(index);
        });
    }
}

void ClickItem(Rig& rig, const char* item) {
    rig.Do([&] { rig.Main().Item(item).UserClick(); });
}

// Each space test refuses, on a real disk with half its room taken, a selection or a folder that
// does not fit, with its own message, before anything is touched.
TEST(DiskFull, SpaceTestsRefuseWhatDoesNotFit) {
    struct Case {
        const char* name;
        const char* sourceFolder;
        const char* destinationFolder;
        std::vector<std::string> sourceClicks;
        std::vector<std::string> destinationClicks;
        std::function<void(Rig&)> gesture;
        std::string message;
    };
    const std::string noRoomStyle = "OK+Information";
    const std::vector<Case> cases = {
        {"COPY",
         "c:\\src",
         "d:\\",
         {"big.bin"},
         {},
         [](Rig& rig) { rig.Click(rig.Main().Command2); },
         Box("Cannot copy selected files.  Not enough memory in destination.", "Not enough memory",
             noRoomStyle, "OK")},
        {"MOVE",
         "c:\\src",
         "d:\\",
         {"big.bin"},
         {},
         [](Rig& rig) { rig.Click(rig.Main().Command1); },
         Box("Cannot move selected files.  Not enough memory in destination.", "Not enough memory",
             noRoomStyle, "OK")},
        {"Copy to source",
         "d:\\",
         "c:\\src",
         {},
         {"big.bin"},
         [](Rig& rig) { ClickItem(rig, "dcopyfile"); },
         Box("Cannot copy selected files.  Not enough memory.", "Not enough memory", noRoomStyle,
             "OK")},
        {"Move to source",
         "d:\\",
         "c:\\src",
         {},
         {"big.bin"},
         [](Rig& rig) { ClickItem(rig, "dmovefile"); },
         Box("Cannot move selected files.  Not enough memory.", "Not enough memory", noRoomStyle,
             "OK")},
        {"folder copy",
         "c:\\src\\tree",
         "d:\\",
         {},
         {},
         [](Rig& rig) { ClickItem(rig, "scopyfolder"); },
         Box("Not enough disk space to copy/move files to.", "Insufficient Memory", noRoomStyle,
             "OK")},
        {"folder move to another drive",
         "c:\\src\\tree",
         "d:\\",
         {},
         {},
         [](Rig& rig) { ClickItem(rig, "smovefolder"); },
         Box("Not enough disk space to copy/move files to.", "Insufficient Memory", noRoomStyle,
             "OK")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::string refusal;
        if (!SmallDestination(rig, refusal))
            GTEST_SKIP() << refusal;
        // 129 pages taken, 127 free: 0.50 MB as the status line rounds it; 600 KiB do not fit.
        rig.tree.File("d/filler.bin", 129 * kPage);
        rig.tree.Write("c/src/big.bin", ContentOf("big", 600 * 1024));
        rig.tree.Write("c/src/tree/big.bin", ContentOf("tree big", 600 * 1024));
        rig.tree.Write("c/src/tree/sub/small.txt", "small");
        rig.Launch();
        rig.Show(rig.Source(), c.sourceFolder);
        rig.Show(rig.Destination(), c.destinationFolder);
        ClickNames(rig, rig.Source(), c.sourceClicks);
        ClickNames(rig, rig.Destination(), c.destinationClicks);
        const auto drives = Snapshot(rig.tree.Root());
        rig.Dialogs();

        rig.Answer("OK");
        c.gesture(rig);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{c.message});
        EXPECT_EQ(Snapshot(rig.tree.Root()), drives);
    }
}

// A file that passes the space test and then does not fit fails alone: its failure message, no
// partial or temporary file on the disk (the next file, which fits, proves that the room the
// failed copy took was given back), the origin whole. The test is passed twice over: once by the
// rounding of the free space (127 pages, 0.496 MB, show as 0.50 MB, and a selection of exactly
// 0.5 MB passes, yet its larger file alone needs 128), once because the free space was shown before
// another program filled the disk, which the command, by its nature, does not measure again.
TEST(DiskFull, FileThatDoesNotFitFailsAloneAndLeavesNothing) {
    struct Case {
        const char* name;
        const char* verb;
        bool filledAfterShown;
    };
    const std::vector<Case> cases = {
        {"copy, free space rounded up", "copy", false},
        {"move, free space rounded up", "move", false},
        {"copy, disk filled after its free space was shown", "copy", true},
        {"move, disk filled after its free space was shown", "move", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        std::string refusal;
        if (!SmallDestination(rig, refusal))
            GTEST_SKIP() << refusal;
        // 128 pages and one: 524,288 bytes in all, 0.5 MB exactly.
        const std::string big = ContentOf("big", 128 * kPage - 100);
        const std::string small = ContentOf("small", 100);
        rig.tree.Write("c/src/big.bin", big);
        rig.tree.Write("c/src/small.txt", small);
        if (!c.filledAfterShown)
            rig.tree.File("d/filler.bin", 129 * kPage);
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), "d:\\");
        if (c.filledAfterShown)
            rig.tree.File("d/filler.bin", 129 * kPage);
        ClickNames(rig, rig.Source(), {"big.bin", "small.txt"});
        const auto origin = Snapshot(rig.tree.Host("c/src"));
        rig.Dialogs();

        rig.Answer("OK");
        rig.Click(std::string(c.verb) == "copy" ? rig.Main().Command2 : rig.Main().Command1);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{CannotTransfer(c.verb, "big.bin")});
        EXPECT_EQ(rig.tree.Names("d"), (std::vector<std::string>{"filler.bin", "small.txt"}));
        EXPECT_EQ(rig.tree.Read("d/small.txt"), small);
        if (std::string(c.verb) == "copy") {
            EXPECT_EQ(Snapshot(rig.tree.Host("c/src")), origin);
        } else {
            // The file that did not fit stays as it was, to the nanosecond of its time.
            EXPECT_EQ(Snapshot(rig.tree.Host("c/src")), std::vector<std::string>{origin.front()});
        }
        EXPECT_EQ(rig.tree.Read("c/src/big.bin"), big);
        EXPECT_EQ(rig.Listed(rig.Destination()),
                  (std::vector<std::string>{"filler.bin", "small.txt"}));
    }
}

// A confirmed replacement that does not fit leaves the old target byte for byte: the new content
// goes into a temporary file first, and only a complete one takes the target's place. The old
// file holds 129 pages, so 127 are free (0.50 MB shown), and the new one of 0.5 MB passes the
// space test but needs 128.
TEST(DiskFull, OverwriteThatDoesNotFitKeepsTheOldContent) {
    for (const char* verb : {"copy", "move"}) {
        SCOPED_TRACE(verb);
        Rig rig;
        std::string refusal;
        if (!SmallDestination(rig, refusal))
            GTEST_SKIP() << refusal;
        const std::string old = ContentOf("old", 129 * kPage);
        const std::string replacement = ContentOf("new", 128 * kPage);
        rig.tree.Write("d/keep.bin", old);
        rig.tree.Write("c/src/keep.bin", replacement);
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), "d:\\");
        ClickNames(rig, rig.Source(), {"keep.bin"});
        const auto target = Snapshot(rig.tree.Host("d"));
        const auto origin = Snapshot(rig.tree.Host("c/src"));
        rig.Dialogs();

        rig.Answer("Yes");
        rig.Answer("OK");
        rig.Click(std::string(verb) == "copy" ? rig.Main().Command2 : rig.Main().Command1);
        EXPECT_EQ(rig.Dialogs(),
                  (std::vector<std::string>{
                      Box(kReplace, "keep.bin", "YesNo+Exclamation+DefaultNo", "Yes"),
                      CannotTransfer(verb, "keep.bin")}));
        EXPECT_EQ(rig.tree.Read("d/keep.bin"), old);
        EXPECT_EQ(rig.tree.Read("c/src/keep.bin"), replacement);
        EXPECT_EQ(Snapshot(rig.tree.Host("d")), target);
        EXPECT_EQ(Snapshot(rig.tree.Host("c/src")), origin);
    }
}

// A folder copied or moved onto a disk that fills part-way. Twenty files of 100 bytes weigh
// 2,000 bytes, which the folder commands' space test lets through against 16 free pages (0.06
// MB), yet each file takes a page: the 17th does not fit. The tree routine ends at that file
// with the command's one message. The files before it are complete in the target, that file and
// the ones after it are not there at all (no partial or temporary file), nothing is rolled back.
// The origin of a copy is untouched; a move has taken exactly the files that arrived, so every
// file is in one place, whole, and the origin's folders, which still hold files, all stay.
TEST(DiskFull, FolderThatDoesNotFitStopsAtTheFirstFileThatDoesNot) {
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i)
        files.push_back("a0" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        files.push_back("sub/b0" + std::to_string(i));
    // The walk copies the start folder's files first, then those of sub, each in list order.
    const std::vector<std::string> arrived(files.begin(), files.begin() + 16);

    for (const char* item : {"scopyfolder", "smovefolder"}) {
        SCOPED_TRACE(item);
        const bool move = std::string(item) == "smovefolder";
        Rig rig;
        std::string refusal;
        if (!SmallDestination(rig, refusal))
            GTEST_SKIP() << refusal;
        rig.tree.File("d/filler.bin", (kDrivePages - 16) * kPage);
        for (const std::string& file : files)
            rig.tree.Write("c/src/tree/" + file, ContentOf(file, 100));
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src\\tree");
        rig.Show(rig.Destination(), "d:\\");
        const auto origin = Snapshot(rig.tree.Host("c/src"));
        rig.Dialogs();

        rig.Answer("OK");
        ClickItem(rig, item);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{kCouldNotComplete});
        EXPECT_EQ(rig.tree.Names("d"), (std::vector<std::string>{"filler.bin", "tree"}));
        std::vector<std::string> inTarget = rig.tree.Names("d/tree");
        for (const std::string& name : rig.tree.Names("d/tree/sub"))
            inTarget.push_back("sub/" + name);
        std::vector<std::string> expectedInTarget(arrived.begin(), arrived.begin() + 10);
        expectedInTarget.push_back("sub");
        expectedInTarget.insert(expectedInTarget.end(), arrived.begin() + 10, arrived.end());
        EXPECT_EQ(inTarget, expectedInTarget);
        for (const std::string& file : arrived)
            EXPECT_EQ(rig.tree.Read("d/tree/" + file), ContentOf(file, 100)) << file;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string& file = files[i];
            const bool moved = move && i < arrived.size();
            EXPECT_EQ(rig.tree.Exists("c/src/tree/" + file), !moved) << file;
            if (!moved) {
                EXPECT_EQ(rig.tree.Read("c/src/tree/" + file), ContentOf(file, 100)) << file;
            }
        }
        if (!move) {
            EXPECT_EQ(Snapshot(rig.tree.Host("c/src")), origin);
        }
        // After a failure nothing is refreshed: the target's file list shows the new folder as
        // it was made, its directory list the folder it had open.
        EXPECT_EQ(rig.Destination().dir.Path(), "d:\\");
        EXPECT_EQ(rig.Destination().files.Path(), "d:\\tree");
        EXPECT_EQ(rig.Source().dir.Path(), "c:\\src\\tree");
    }
}

// On a full drive, a move within the drive needs no room. A file move is still refused by its
// space test, which compares the stored figures also within one drive; a folder move makes no
// test within a drive, renames every file into the new tree and removes the old one, losing
// nothing on a disk where not one more page could be written.
TEST(DiskFull, FolderMoveWithinAFullDriveNeedsNoRoom) {
    Rig rig;
    std::string refusal;
    if (!SmallDestination(rig, refusal))
        GTEST_SKIP() << refusal;
    rig.tree.Write("d/src/tree/a.txt", "alpha");
    rig.tree.Write("d/src/tree/sub/b.txt", "bravo");
    rig.tree.Folder("d/dst");
    rig.tree.File("d/filler.bin", (kDrivePages - 2) * kPage);
    rig.Launch();
    rig.Show(rig.Source(), "d:\\src\\tree");
    rig.Show(rig.Destination(), "d:\\dst");
    ASSERT_EQ(rig.Destination().freeSpaceLine.Caption(), "Disk Free Space:  0 MB");
    ClickNames(rig, rig.Source(), {"a.txt"});
    const auto drive = Snapshot(rig.tree.Host("d"));
    rig.Dialogs();

    rig.Answer("OK");
    rig.Click(rig.Main().Command1);
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{Box(
                                 "Cannot move selected files.  Not enough memory in destination.",
                                 "Not enough memory", "OK+Information", "OK")});
    EXPECT_EQ(Snapshot(rig.tree.Host("d")), drive);

    ClickItem(rig, "smovefolder");
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
    EXPECT_EQ(rig.tree.Names("d/src"), std::vector<std::string>{});
    EXPECT_EQ(rig.tree.Read("d/dst/tree/a.txt"), "alpha");
    EXPECT_EQ(rig.tree.Read("d/dst/tree/sub/b.txt"), "bravo");
    EXPECT_EQ(rig.Source().dir.Path(), "d:\\src");
    EXPECT_EQ(rig.Destination().dir.Path(), "d:\\dst\\tree");
}

} // namespace
} // namespace tavix::test
