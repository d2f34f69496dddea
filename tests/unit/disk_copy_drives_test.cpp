// Disk Copy's list of removable drives follows the drives as disks come and go, keeping the
// drive the user chose while it is still there.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "support/no_message_dialogs.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix {
namespace {

// The real service on a temporary c:, with the list of drives played by the test as the mount
// table would change it.
class ChangingDrives : public FileSystem {
public:
    // Keeps a reference, so the inner service must outlive this object.
    explicit ChangingDrives(FileSystem& inner) : inner_(inner) {}

    // The test replaces this list directly. Drives and GetDriveType both answer from it, so they
    // agree at every step, but changing it notifies nobody.
    std::vector<DriveInfo> drives;

    WorkProgress& Progress() override { return inner_.Progress(); }
    std::vector<DriveInfo> Drives() override { return drives; }
    // Compares only the first character of `root`, with case: "a:\" finds 'a'. An empty root or an
    // unlisted letter has no root directory, and every kind other than Removable is reported as
    // fixed.
    int GetDriveType(const std::string& root) override {
        for (const DriveInfo& d : drives)
            if (!root.empty() && d.letter == root[0])
                return d.kind == DriveKind::Removable ? kDriveRemovable : kDriveFixed;
        return kDriveNoRootDir;
    }

    // From here on calls go to the real service, whose options map c: alone. The other letters a
    // test lists are therefore drives in name only, with no folder behind them.
    char CurrentDrive() override { return inner_.CurrentDrive(); }
    std::string CurrentDirectory(char letter) override { return inner_.CurrentDirectory(letter); }
    Listing ReadDirectory(const std::string& path, EntryFilter filter) override {
        return inner_.ReadDirectory(path, filter);
    }
    DirStamp StampOf(const std::string& path) override { return inner_.StampOf(path); }
    std::uint64_t FileLen(const std::string& path) override { return inner_.FileLen(path); }
    std::string DirQuery(const std::string& path, QueryAttr attr) override {
        return inner_.DirQuery(path, attr);
    }
    void FileCopy(const std::string& from, const std::string& to) override {
        inner_.FileCopy(from, to);
    }
    void Rename(const std::string& from, const std::string& to) override {
        inner_.Rename(from, to);
    }
    void MoveReplacing(const std::string& from, const std::string& to) override {
        inner_.MoveReplacing(from, to);
    }
    void Kill(const std::string& path) override { inner_.Kill(path); }
    void MkDir(const std::string& path) override { inner_.MkDir(path); }
    void RmDir(const std::string& path) override { inner_.RmDir(path); }
    FileDigest DigestFile(const std::string& path, DigestRead read) override {
        return inner_.DigestFile(path, read);
    }
    DiskFreeCounts GetDiskFreeSpace(const std::string& root) override {
        return inner_.GetDiskFreeSpace(root);
    }
    DriveFormat GetDriveFormat(const std::string& root) override {
        return inner_.GetDriveFormat(root);
    }
    std::string GetWindowsDirectory() override { return inner_.GetWindowsDirectory(); }
    int ShellExecute(const std::string& file, const std::string& directory,
                     int showCommand) override {
        return inner_.ShellExecute(file, directory, showCommand);
    }

private:
    FileSystem& inner_;
};

DriveInfo Removable(char letter) {
    return {letter, DriveKind::Removable, {}, {}};
}
DriveInfo Fixed(char letter, std::string label = {}) {
    return {letter, DriveKind::Fixed, std::move(label), {}};
}

// Shows the entries and the choice in one value: a: and b: with the second selected give {"a:",
// "*b:"}.
std::vector<std::string> Entries(const ListBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.ListCount(); ++i)
        out.push_back((box.Selected(i) ? "*" : "") + box.List(i));
    return out;
}

// Takes one open dialog through a series of drive changes, then closes it and opens it again.
TEST(DiskCopyDrivesTest, TheListFollowsTheDrivesAndKeepsTheChosenOne) {
    test::TempTree c;
    LinuxFileSystem service{c.Options()};
    ChangingDrives fs{service};
    // Set before the program and the dialog exist, so the first load already finds these drives.
    // The fixed c: must stay out of the list.
    fs.drives = {Removable('a'), Removable('b'), Fixed('c', "SYSTEM")};
    test::NoMessageDialogs ui;
    Program program{fs, ui};
    Form3& dialog = program.DiskCopy();
    ui.Show(dialog);
    // Chooses the second entry, so that a kept choice can be told from a fall back to the first.
    dialog.List1.UserSelect(1);
    // Stops the test here if it fails, as the steps below build on this choice.
    ASSERT_EQ(Entries(dialog.List1), (std::vector<std::string>{"a:", "*b:"}));

    struct Step {
        const char* name;
        std::vector<DriveInfo> drives;
        std::vector<std::string> shown; // "*" marks the chosen entry
    };
    // The steps run on the same dialog, each starting from the choice the one before left, so
    // their order matters. In the first two b: moves from index 1 to 0 and back to 1 while staying
    // chosen: the choice has to follow the drive, not its position. The third takes b: away and a:
    // is chosen. The fourth leaves the list empty, so the fifth starts with no choice to keep.
    const std::vector<Step> steps = {
        {"another drive goes, the chosen one stays chosen",
         {Removable('b'), Fixed('c', "SYSTEM")},
         {"*b:"}},
        {"a drive before the chosen one comes",
         {Removable('a'), Removable('b'), Fixed('c')},
         {"a:", "*b:"}},
        {"the chosen drive goes: the first is chosen",
         {Removable('a'), Fixed('c'), Fixed('d')},
         {"*a:"}},
        {"no removable drive is left", {Fixed('c'), Fixed('d')}, {}},
        {"one comes back and is chosen", {Fixed('c'), Removable('e')}, {"*e:"}},
    };
    for (const Step& step : steps) {
        fs.drives = step.drives;
        // The list in `fs` changes silently; this call is what makes the program look at it again.
        program.DrivesChanged();
        EXPECT_EQ(Entries(dialog.List1), step.shown) << step.name;
    }

    // Closed when the drives change, and opened again: it lists the drives as they are then.
    dialog.Command2.UserClick();
    // The steps ended with e: chosen. It is not among these drives, so the reopened dialog is
    // expected to choose the first entry, a:.
    fs.drives = {Removable('a'), Removable('b'), Fixed('c')};
    program.DrivesChanged();
    ui.Show(dialog);
    EXPECT_EQ(Entries(dialog.List1), (std::vector<std::string>{"*a:", "b:"}));
    // The form object is the same as before, so entries added again on top of those from the first
    // load would show here as more than 10.
    EXPECT_EQ(dialog.List2.ListCount(), 10);
    EXPECT_EQ(dialog.List2.ListIndex(), 0);
}

} // namespace
} // namespace tavix
