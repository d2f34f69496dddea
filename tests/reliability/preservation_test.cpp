// What a file keeps when it is copied or moved: its modification time, to the nanosecond, and
// its permission bits, within a drive and onto another file system (a tmpfs drive), by the file
// commands and by the folder commands.
//
// The rule: a copy keeps the time and the nine permission bits, the read-only bits of 0444
// included; it never keeps setuid, setgid or sticky. The copy belongs to whoever made it, and
// a setuid bit kept for a copy that root made would hand root's rights to anyone who runs it.
// A move within a drive is a rename of the file itself and keeps everything, as mv does; a move
// to another drive is a copy and follows the copy's rule, and takes no read-only file, whose
// origin may not be deleted (write_protected_test.cpp). The folders the folder commands make
// are new folders, made as the New Folder command makes one, with the time they were made and
// the default permissions, as cp -r and the desktop's own file manager make them; only the files
// in them are preserved.

#include "support/rig.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

struct Kept {
    const char* name;
    mode_t mode;
    timespec mtime;
};

// Times with nanoseconds at both ends of their range, so a copy that keeps only seconds or
// microseconds shows.
const Kept kFiles[] = {
    {"private.txt", 0600, {1'500'000'000, 123'456'789}},
    {"program", 0751, {1'400'000'000, 1}},
    {"readonly.txt", 0444, {1'300'000'000, 999'999'999}},
    {"setuid", 04755, {1'200'000'000, 500'000'000}},
    {"setgid", 02750, {1'100'000'000, 42}},
};

// Whether a file of kFiles takes part: a read-only one only where it may be taken away.
bool TakesPart(const Kept& file, bool readOnlyToo) {
    return readOnlyToo || (file.mode & 0222) != 0;
}

void MakeKeptFiles(const Rig& rig, const std::string& folder, bool readOnlyToo) {
    for (const Kept& file : kFiles) {
        if (!TakesPart(file, readOnlyToo))
            continue;
        const std::string rel = folder + "/" + file.name;
        rig.tree.Write(rel, std::string("content of ") + file.name);
        const std::string host = rig.tree.Host(rel);
        ASSERT_EQ(chmod(host.c_str(), file.mode), 0) << std::strerror(errno);
        const timespec times[2] = {{1'000'000'000, 7}, file.mtime};
        ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0) << std::strerror(errno);
    }
}

// Each file of kFiles in `folder`, with its content, its time and the mode it should have now.
void ExpectKept(const Rig& rig, const std::string& folder, bool specialBitsKept, bool readOnlyToo) {
    for (const Kept& file : kFiles) {
        if (!TakesPart(file, readOnlyToo))
            continue;
        const std::string rel = folder + "/" + file.name;
        SCOPED_TRACE(rel);
        struct stat st {};
        ASSERT_EQ(lstat(rig.tree.Host(rel).c_str(), &st), 0) << std::strerror(errno);
        EXPECT_EQ(rig.tree.Read(rel), std::string("content of ") + file.name);
        const mode_t expected = specialBitsKept ? file.mode : (file.mode & 0777);
        EXPECT_EQ(st.st_mode & 07777, expected) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(st.st_mtim.tv_sec, file.mtime.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, file.mtime.tv_nsec);
    }
}

enum class Gesture { Copy, Move, FolderCopy, FolderMove };

TEST(Preservation, TimesAndPermissionBitsOfCopiedAndMovedFiles) {
    Watchdog watchdog(std::chrono::seconds(60), "copies and moves that keep times and modes");
    struct Case {
        const char* name;
        Gesture gesture;
        const char* destination; // the Destination pane's folder
        const char* target;      // the same folder below the tree
        bool specialBitsKept;
        bool readOnlyToo = true;
    };
    const Case cases[] = {
        {"COPY within the drive", Gesture::Copy, "c:\\dst", "c/dst", false},
        {"COPY onto the tmpfs drive", Gesture::Copy, "d:\\", "t", false},
        {"MOVE within the drive", Gesture::Move, "c:\\dst", "c/dst", true},
        {"MOVE onto the tmpfs drive", Gesture::Move, "d:\\", "t", false, false},
        {"folder copy within the drive", Gesture::FolderCopy, "c:\\dst", "c/dst", false},
        {"folder copy onto the tmpfs drive", Gesture::FolderCopy, "d:\\", "t", false},
        {"folder move within the drive", Gesture::FolderMove, "c:\\dst", "c/dst", true},
        {"folder move onto the tmpfs drive", Gesture::FolderMove, "d:\\", "t", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (!rig.MountTmpfs("t", "size=16m"))
            GTEST_SKIP() << rig.Refusal();
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.AddDrive('d', DriveKind::Fixed, "t");
        rig.tree.Make({"c/dst/"});
        MakeKeptFiles(rig, "c/src/tree", c.readOnlyToo);
        MakeKeptFiles(rig, "c/src/tree/sub", c.readOnlyToo);
        Start& start = rig.Launch();
        rig.Show(rig.Source(), "c:\\src\\tree");
        rig.Show(rig.Destination(), c.destination);
        const std::string target(c.target);
        switch (c.gesture) {
        case Gesture::Copy:
            rig.SelectAll(rig.Source());
            rig.Click(start.Command2);
            break;
        case Gesture::Move:
            rig.SelectAll(rig.Source());
            rig.Click(start.Command1);
            break;
        case Gesture::FolderCopy:
            rig.Do([&] { start.Item("scopyfolder").UserClick(); });
            break;
        case Gesture::FolderMove:
            rig.Do([&] { start.Item("smovefolder").UserClick(); });
            break;
        }
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        if (c.gesture == Gesture::Copy || c.gesture == Gesture::Move) {
            ExpectKept(rig, target, c.specialBitsKept, c.readOnlyToo);
        } else {
            ExpectKept(rig, target + "/tree", c.specialBitsKept, c.readOnlyToo);
            ExpectKept(rig, target + "/tree/sub", c.specialBitsKept, c.readOnlyToo);
        }
        if (c.gesture == Gesture::Move) {
            EXPECT_EQ(rig.tree.Names("c/src/tree"), std::vector<std::string>{"sub"});
        }
        if (c.gesture == Gesture::FolderMove) {
            EXPECT_FALSE(rig.tree.Exists("c/src/tree"));
        }
    }
}

} // namespace
} // namespace tavix::test
