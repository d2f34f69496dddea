// Files that their permission bits keep, on real folders with real modes: a read-only file (no
// write bit at all, 0444 or 0555) for every user, root included, and a file its owner may not
// write (0466) for that owner. Every command that would delete or replace one reports it with its
// own message and leaves it, while the other files go as usual. The suite runs again as an
// unprivileged user, where the owner's case binds too, and where a folder the user may not read
// can be tried: a double click on it says so and leaves the pane where it was.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavix::test {
namespace {

struct Protection {
    const char* name;
    mode_t mode;
    bool bindsRoot;
};

const Protection kProtections[] = {
    {"0444", 0444, true},
    {"0555", 0555, true},
    {"0466, the owner may not write", 0466, false},
};

// The protections that bind the user the suite runs as.
std::vector<Protection> Binding() {
    std::vector<Protection> binding;
    for (const Protection& p : kProtections)
        if (p.bindsRoot || geteuid() != 0)
            binding.push_back(p);
    return binding;
}

std::string DeleteFailure(const std::string& name) {
    return ErrorBox("Cannot delete " + name +
                    ".  Make sure file is not in use or write-protected.");
}

void ClickItem(Rig& rig, const char* item) {
    rig.Do([&] { rig.Main().Item(item).UserClick(); });
}

// A selection a.txt, b.txt, c.txt in c:\src; the protected file is `guarded`, c/src/b.txt or
// the old c/dst/b.txt (or d/b.txt) that a transfer would replace.
struct Case {
    const char* name;
    const char* guarded;
    const char* destination;
    std::function<void(Rig&)> act;
    std::vector<std::string> dialogs;
    // The folders afterwards, each with the names it holds.
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
    // Where the protected file is afterwards, when it moved.
    const char* guardedAfter = nullptr;
};

void RunCases(const std::vector<Case>& cases, bool otherDrive) {
    for (const Protection& protection : Binding()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + protection.name);
            Rig rig;
            if (otherDrive && !rig.MountTmpfs("d", "size=16m"))
                GTEST_SKIP() << rig.Refusal();
            rig.tree.Make({"c/src/a.txt=alpha", "c/src/b.txt=bravo", "c/src/c.txt=charlie",
                           "c/dst/b.txt=old b"});
            if (otherDrive) {
                rig.tree.Make({"d/b.txt=old b", "d/empty/"});
                rig.AddDrive('d', DriveKind::Fixed, "d");
            }
            rig.AddDrive('c', DriveKind::Fixed, "c");
            const std::string guarded = rig.tree.Host(c.guarded);
            ASSERT_EQ(chmod(guarded.c_str(), protection.mode), 0) << std::strerror(errno);
            const std::string content = rig.tree.Read(c.guarded);
            rig.Launch();
            rig.Show(rig.Source(), "c:\\src");
            rig.Show(rig.Destination(), c.destination);
            rig.SelectAll(rig.Source());
            rig.Dialogs();
            c.act(rig);
            EXPECT_EQ(rig.Dialogs(), c.dialogs);
            for (const auto& [folder, names] : c.folders)
                EXPECT_EQ(rig.tree.Names(folder), names) << folder;
            const char* after = c.guardedAfter != nullptr ? c.guardedAfter : c.guarded;
            struct stat st {};
            ASSERT_EQ(lstat(rig.tree.Host(after).c_str(), &st), 0) << std::strerror(errno);
            EXPECT_EQ(st.st_mode & 07777, protection.mode);
            EXPECT_EQ(rig.tree.Read(after), content);
        }
    }
}

TEST(ReadOnlyFiles, DeletedOrReplacedByNoCommand) {
    Watchdog watchdog(std::chrono::seconds(60), "commands on read-only files");
    RunCases(
        {
            {"Delete**",
             "c/src/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Answer("OK");
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command4);
             },
             {kDeleteQuestion, DeleteFailure("b.txt")},
             {{"c/src", {"b.txt"}}}},
            {"the Delete menu item",
             "c/src/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Answer("OK");
                 rig.Answer("OK");
                 ClickItem(rig, "sdelete");
             },
             {kDeleteQuestion, DeleteFailure("b.txt")},
             {{"c/src", {"b.txt"}}}},
            // The key stops at the file, silently.
            {"the Delete key",
             "c/src/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Answer("OK");
                 rig.Do([&] { rig.Source().files.UserKeyDown(kKeyDelete, 0); });
             },
             {kDeleteQuestion},
             {{"c/src", {"b.txt", "c.txt"}}}},
            {"COPY onto it",
             "c/dst/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Answer("Yes");
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command2);
             },
             {ReplaceQuestion("b.txt"), CopyFailure("b.txt")},
             {{"c/src", {"a.txt", "b.txt", "c.txt"}}, {"c/dst", {"a.txt", "b.txt", "c.txt"}}}},
            {"MOVE onto it",
             "c/dst/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Answer("Yes");
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command1);
             },
             {ReplaceQuestion("b.txt"), MoveFailure("b.txt")},
             {{"c/src", {"b.txt"}}, {"c/dst", {"a.txt", "b.txt", "c.txt"}}}},
            // A rename never replaces: the name is taken, whatever the file's bits.
            {"Rename onto it",
             "c/src/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Do([&] {
                     rig.Source().files.SetSelected(1, false);
                     rig.Source().files.SetSelected(2, false);
                 });
                 rig.Type("b.txt");
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command5);
             },
             {"input \"Enter new name including extension\" \"New name for a.txt\" \"a.txt\" -> "
              "\"b.txt\"",
              "msgbox \"Cannot rename a.txt.  Make sure name doesn't already exist.  Press OK to "
              "skip or Cancel to abort.\" \"Error\" OKCancel+Information -> OK"},
             {{"c/src", {"a.txt", "b.txt", "c.txt"}}}},
            // The routine ends at the first file it cannot delete.
            {"Delete Folder",
             "c/src/b.txt",
             "c:\\dst",
             [](Rig& rig) {
                 rig.Answer("Yes");
                 rig.Answer("OK");
                 ClickItem(rig, "sdeletefolder");
             },
             {DeleteFolderQuestion("c:\\src"), kCannotDeleteFolder},
             {{"c/src", {"b.txt", "c.txt"}}}},
            // Within a drive a move is a rename of the file itself: nothing is deleted.
            {"MOVE within the drive",
             "c/src/b.txt",
             "c:\\",
             [](Rig& rig) { rig.Click(rig.Main().Command1); },
             {},
             {{"c", {"a.txt", "b.txt", "c.txt", "dst", "src"}}, {"c/src", {}}},
             "c/b.txt"},
        },
        false);
}

// To another file system a move is a copy and the removal of its origin, which the file's bits
// refuse before anything is copied: no copy of it is left behind, and nothing is replaced.
TEST(ReadOnlyFiles, NotMovedAwayToAnotherDrive) {
    Watchdog watchdog(std::chrono::seconds(60), "moves of read-only files to another drive");
    RunCases(
        {
            {"MOVE",
             "c/src/b.txt",
             "d:\\empty",
             [](Rig& rig) {
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command1);
             },
             {MoveFailure("b.txt")},
             {{"c/src", {"b.txt"}}, {"d/empty", {"a.txt", "c.txt"}}}},
            {"MOVE over an old file",
             "c/src/b.txt",
             "d:\\",
             [](Rig& rig) {
                 rig.Answer("Yes");
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command1);
             },
             {ReplaceQuestion("b.txt"), MoveFailure("b.txt")},
             {{"c/src", {"b.txt"}}, {"d", {"a.txt", "b.txt", "c.txt", "empty"}}}},
            {"MOVE onto it",
             "d/b.txt",
             "d:\\",
             [](Rig& rig) {
                 rig.Answer("Yes");
                 rig.Answer("OK");
                 rig.Click(rig.Main().Command1);
             },
             {ReplaceQuestion("b.txt"), MoveFailure("b.txt")},
             {{"c/src", {"b.txt"}}, {"d", {"a.txt", "b.txt", "c.txt", "empty"}}}},
            // The routine ends at the file: the one before it is moved, it and the one after
            // stay, and so does their folder.
            {"Move Folder",
             "c/src/b.txt",
             "d:\\",
             [](Rig& rig) {
                 rig.Answer("OK");
                 ClickItem(rig, "smovefolder");
             },
             {kCouldNotComplete},
             {{"c/src", {"b.txt", "c.txt"}}, {"d/src", {"a.txt"}}}},
        },
        true);
}

// A folder the user may not read, opened by a double click in the folder list: the message of a
// folder that cannot be accessed, and the pane stays where it was and goes on working.
TEST(ReadOnlyFiles, UnreadableFolderOpenedByDoubleClick) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder; the unprivileged run of the suite tries it";
    Rig rig;
    rig.tree.Make({"c/src/a.txt=alpha", "c/src/closed/", "c/src/open/"});
    const std::string closed = rig.tree.Host("c/src/closed");
    ASSERT_EQ(chmod(closed.c_str(), 0), 0) << std::strerror(errno);
    Start& start = rig.Launch();
    rig.Show(rig.Source(), "c:\\src");
    rig.Dialogs();
    rig.Answer("OK");
    rig.Do([&] { start.Dir1.UserOpen(0); });
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{ErrorBox("Cannot access directory.")});
    EXPECT_EQ(start.Dir1.Path(), "c:\\src");
    EXPECT_EQ(start.File1.Path(), "c:\\src");
    EXPECT_EQ(rig.Listed(rig.Source()), std::vector<std::string>{"a.txt"});
    rig.Do([&] { start.Dir1.UserOpen(1); });
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
    EXPECT_EQ(start.File1.Path(), "c:\\src\\open");
    ASSERT_EQ(chmod(closed.c_str(), 0755), 0) << std::strerror(errno);
}

// A tmpfs of 1 MiB mounted below c:'s root: a pane open there shows that file system's room, and
// the space tests of COPY, MOVE and the folder copy measure a 2 MiB file against it, on the same
// drive letter.
TEST(ReadOnlyFiles, RoomOfTheFileSystemBelowADrive) {
    Rig rig;
    if (!rig.MountTmpfs("c/small", "size=1m"))
        GTEST_SKIP() << rig.Refusal();
    rig.tree.File("c/src/big.bin", 2 * 1024 * 1024);
    Start& start = rig.Launch();
    rig.Show(rig.Source(), "c:\\src");
    rig.Show(rig.Destination(), "c:\\small");
    EXPECT_EQ(start.Label6.Caption(), "Disk Free Space:  1 MB");
    EXPECT_EQ(start.dfreespace, 1);
    rig.Do([&] { start.File1.UserClick(0); });
    rig.Dialogs();
    rig.Answer("OK");
    rig.Click(start.Command2);
    rig.Answer("OK");
    rig.Click(start.Command1);
    rig.Answer("OK");
    ClickItem(rig, "scopyfolder");
    EXPECT_EQ(rig.Dialogs(),
              (std::vector<std::string>{
                  "msgbox \"Cannot copy selected files.  Not enough memory in destination.\" "
                  "\"Not enough memory\" OK+Information -> OK",
                  "msgbox \"Cannot move selected files.  Not enough memory in destination.\" "
                  "\"Not enough memory\" OK+Information -> OK",
                  "msgbox \"Not enough disk space to copy/move files to.\" \"Insufficient "
                  "Memory\" OK+Information -> OK"}));
    EXPECT_EQ(rig.tree.Names("c/small"), std::vector<std::string>{});
    EXPECT_EQ(rig.tree.Names("c/src"), std::vector<std::string>{"big.bin"});
}

} // namespace
} // namespace tavix::test
