#include "folders/tree_routines.h"

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/no_message_dialogs.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavix {
namespace {

// The routines on real folders: what they leave alone matters as much as what they do.
class TreeRoutinesTest : public ::testing::Test {
protected:
    // The routines never talk to the user here: none of these trees is the Windows directory.
    test::NoMessageDialogs ui;
    // The order of these members matters: fs is built from drive's options and both lists are
    // built on fs, so each must be declared after what it uses.
    test::TempTree drive;
    LinuxFileSystem fs{drive.Options()};
    DirList dirs{"Dir3", fs, ListScope::Tree};
    FileList files{"File3", fs, SelectionMode::Single, ListScope::Tree};
    ListBox scratch{"List1"};
};

TEST_F(TreeRoutinesTest, SizeCountsListedFilesOnTwoLevels) {
    drive.File("T/a", 1048576);
    drive.File("T/S/b", 1048576);
    drive.File("T/S/c", 1048576);
    drive.File("T/.hidden", 5000);
    drive.Fifo("T/S/pipe"); // a FIFO would block a reader: never opened, never counted
    // Three files of 1048576 bytes make exactly 3.0. Counting the hidden file would add about
    // 0.005, far more than the comparison tolerates.
    EXPECT_DOUBLE_EQ(FolderSizeMB(fs, "c:\\T", dirs, files), 3.0);
}

TEST_F(TreeRoutinesTest, CopyLeavesOutFifosAndLinksAndFollowsNone) {
    drive.File("T/a.txt", 3);
    drive.Fifo("T/pipe");
    drive.File("Outside/secret.txt", 7);
    drive.Link("T/Sub/toOutside", drive.Host("Outside"));
    drive.Link("T/Sub/toSecret", drive.Host("Outside/secret.txt"));
    drive.Folder("Copy");
    // The contents of T go straight into the existing folder Copy; no Copy/T is made.
    CopyTree(fs, "c:\\T", "c:\\Copy", dirs, files);
    EXPECT_TRUE(drive.Exists("Copy/a.txt"));
    // Sub holds nothing but links, yet the folder itself is still copied.
    EXPECT_TRUE(drive.Exists("Copy/Sub"));
    EXPECT_FALSE(drive.Exists("Copy/pipe"));
    EXPECT_FALSE(drive.Exists("Copy/Sub/toOutside"));
    EXPECT_FALSE(drive.Exists("Copy/Sub/toSecret"));
}

TEST_F(TreeRoutinesTest, StartFolderMayBeReachedThroughALink) {
    drive.File("Real/a.txt", 2);
    drive.File("Real/Sub/b.txt", 3);
    drive.File("Outside/c.txt", 4);
    drive.Link("Real/Sub/toOutside", drive.Host("Outside"));
    drive.Link("ViaLink", drive.Host("Real"));
    drive.Folder("Copy");
    // Only a.txt and b.txt count, 2 + 3 bytes; the 4 bytes of c.txt lie behind the inner link. The
    // link given as the start is followed, the one met on the way is not.
    EXPECT_DOUBLE_EQ(FolderSizeMB(fs, "c:\\ViaLink", dirs, files), 5.0 / 1024 / 1024);
    CopyTree(fs, "c:\\ViaLink", "c:\\Copy", dirs, files);
    EXPECT_TRUE(drive.Exists("Copy/a.txt"));
    EXPECT_TRUE(drive.Exists("Copy/Sub/b.txt"));
    EXPECT_FALSE(drive.Exists("Copy/Sub/toOutside"));
}

TEST_F(TreeRoutinesTest, DeleteAndMoveNeverReachThroughAnInnerLink) {
    drive.File("Outside/keep.txt", 4);
    drive.Folder("Outside/Inner");
    // Both trees get the same shape: a plain file and a folder link in Sub, and a file link at the
    // top.
    for (const char* tree : {"Del", "Mov"}) {
        drive.File(std::string(tree) + "/Sub/gone.txt", 1);
        drive.Link(std::string(tree) + "/Sub/toOutside", drive.Host("Outside"));
        drive.Link(std::string(tree) + "/toKeep", drive.Host("Outside/keep.txt"));
    }
    // The links stay in their folders like hidden files, so those folders cannot be removed.
    EXPECT_THROW(DeleteTree(fs, ui, "c:\\Del", dirs, files, scratch), Error);
    drive.Folder("Target");
    EXPECT_THROW(MoveTree(fs, "c:\\Mov", "c:\\Target", dirs, files, scratch), Error);

    // The plain files were already deleted or moved when removing their folder failed, so the
    // error leaves the work half done and nothing is rolled back.
    EXPECT_FALSE(drive.Exists("Del/Sub/gone.txt"));
    EXPECT_TRUE(drive.Exists("Target/Sub/gone.txt"));
    EXPECT_TRUE(drive.Exists("Del/Sub/toOutside"));
    EXPECT_TRUE(drive.Exists("Mov/toKeep"));
    EXPECT_TRUE(drive.Exists("Outside/keep.txt"));
    // Inner is empty, so a delete that went through the link could have removed it without an
    // error; keep.txt alone would not show that.
    EXPECT_TRUE(drive.Exists("Outside/Inner"));
    EXPECT_FALSE(drive.Exists("Target/toKeep"));
    EXPECT_FALSE(drive.Exists("Target/Sub/toOutside/Inner"));
}

TEST_F(TreeRoutinesTest, FifoKeepsItsFolderFromBeingRemoved) {
    drive.File("T/Sub/a", 1);
    drive.Fifo("T/Sub/pipe");
    drive.Folder("T/Later");
    try {
        DeleteTree(fs, ui, "c:\\T", dirs, files, scratch);
        // FAIL returns from the test, and the handler below takes only Error, so this failure
        // cannot be swallowed.
        FAIL() << "a folder holding a FIFO was removed";
    } catch (const Error&) {
    }
    // Sub is the last folder of the walk, so it is the first to be removed and fails; Later
    // and T, before it in walk order, stay.
    EXPECT_FALSE(drive.Exists("T/Sub/a"));
    EXPECT_TRUE(drive.Exists("T/Sub/pipe"));
    // Later is empty and could have been removed; that it is still there shows the first failure
    // ended the removals.
    EXPECT_TRUE(drive.Exists("T/Later"));
}

// A service that knows nothing but the Windows directory it is given.
class WindowsDirOnly : public FileSystem {
public:
    explicit WindowsDirOnly(std::string dir) : dir_(std::move(dir)) {}
    std::string GetWindowsDirectory() override { return dir_; }
    WorkProgress& Progress() override { return progress_; }

    std::vector<DriveInfo> Drives() override { throw std::logic_error("unused"); }
    char CurrentDrive() override { throw std::logic_error("unused"); }
    std::string CurrentDirectory(char /*driveLetter*/) override {
        throw std::logic_error("unused");
    }
    Listing ReadDirectory(const std::string& /*path*/, EntryFilter /*filter*/) override {
        throw std::logic_error("unused");
    }
    DirStamp StampOf(const std::string& /*path*/) override { throw std::logic_error("unused"); }
    std::uint64_t FileLen(const std::string& /*path*/) override {
        throw std::logic_error("unused");
    }
    std::string DirQuery(const std::string& /*path*/, QueryAttr /*attr*/) override {
        throw std::logic_error("unused");
    }
    void FileCopy(const std::string& /*from*/, const std::string& /*to*/) override {}
    void Rename(const std::string& /*from*/, const std::string& /*to*/) override {}
    void MoveReplacing(const std::string& /*from*/, const std::string& /*to*/) override {}
    void Kill(const std::string& /*path*/) override {}
    void MkDir(const std::string& /*path*/) override {}
    void RmDir(const std::string& /*path*/) override {}
    FileDigest DigestFile(const std::string& /*path*/, DigestRead /*read*/) override {
        throw std::logic_error("unused");
    }
    DiskFreeCounts GetDiskFreeSpace(const std::string& /*root*/) override { return {}; }
    DriveFormat GetDriveFormat(const std::string& /*root*/) override {
        throw std::logic_error("unused");
    }
    int GetDriveType(const std::string& /*root*/) override { return kDriveFixed; }
    int ShellExecute(const std::string& /*file*/, const std::string& /*directory*/,
                     int /*showCommand*/) override {
        return 0;
    }

private:
    std::string dir_;
    WorkProgress progress_;
};

TEST(GetWindowsDir, ReadsTheAnswerAsAFixedBufferWould) {
    struct Case {
        const char* name;
        std::string answer;
        std::string expected;
    };
    // 303 characters in all, well past the 255 that are kept.
    const std::string longDir = "c:\\" + std::string(300, 'w');
    // The NUL case passes its length, 6 + 1 + 4 = 11, because a string built from the bare literal
    // would already stop at the NUL. Outer blanks go while the one inside the name stays. The long
    // answer keeps 255 characters and then gets its backslash, 256 in all. An empty answer still
    // gets the backslash.
    const Case cases[] = {
        {"plain", "c:\\WINDOWS", "c:\\WINDOWS\\"},
        {"blanks around", "  c:\\WIN DOWS  ", "c:\\WIN DOWS\\"},
        {"text after a NUL", std::string("c:\\WIN\0junk", 11), "c:\\WIN\\"},
        {"longer than the buffer", longDir, longDir.substr(0, 255) + "\\"},
        {"nothing", "", "\\"},
    };
    for (const Case& c : cases) {
        WindowsDirOnly fs(c.answer);
        EXPECT_EQ(GetWindowsDir(fs), c.expected) << c.name;
    }
}

} // namespace
} // namespace tavix
