// Copies and moves on real, size-limited file systems: a full disk and a move between two file
// systems; and the room of a file system mounted below a drive. Needs the right to mount (root);
// skips with a message where it has none.

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "services/file_system.h"
#include "services/work_progress.h"
#include "support/error_kind.h"
#include "support/immutable.h"
#include "support/temp_tree.h"
#include "support/unnamed_files.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace tavix {
namespace {

using test::ChangeImmutable;
using test::KindOf;
using test::TempTree;
using test::UnnamedFilesIn;
using test::WaitForUnnamedFiles;

std::string Pattern(std::size_t size, char seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(seed + i % 61);
    return data;
}

// d: a plain folder, e: and f: two tmpfs mounts of their own, e: of 1 MiB.
class TwoFileSystems : public testing::Test {
protected:
    TempTree tree;
    std::unique_ptr<LinuxFileSystem> fs;
    std::vector<std::string> mounted;
    std::vector<std::string> immutable;

    void SetUp() override {
        tree.Make({"d/", "e/", "f/"});
        for (auto [name, size] : {std::pair{"e", "size=1m"}, std::pair{"f", "size=16m"}}) {
            std::string host = tree.Host(name);
            if (mount("tmpfs", host.c_str(), "tmpfs", 0, size) != 0)
                GTEST_SKIP() << "cannot mount a tmpfs (needs root): " << std::strerror(errno);
            mounted.push_back(host);
        }
        LinuxFileSystemOptions options;
        options.drives = std::vector<DriveMapping>{
            {'d', DriveKind::Fixed, tree.Host("d"), ""},
            {'e', DriveKind::Removable, tree.Host("e"), ""},
            {'f', DriveKind::Fixed, tree.Host("f"), ""},
        };
        options.currentDirectory = "d:\\";
        options.windowsDirectory = "d:\\WINDOWS";
        fs = std::make_unique<LinuxFileSystem>(options);
    }

    void TearDown() override {
        for (const std::string& host : immutable)
            ChangeImmutable(host, false);
        for (const std::string& host : mounted)
            umount2(host.c_str(), MNT_DETACH);
    }

    bool MakeImmutable(const std::string& rel) {
        if (!ChangeImmutable(tree.Host(rel), true))
            return false;
        immutable.push_back(tree.Host(rel));
        return true;
    }
};

TEST_F(TwoFileSystems, CopyThatFillsTheDiskLeavesTheOldTargetWhole) {
    const std::string old = Pattern(200 * 1024, 'a');
    tree.Write("e/target.bin", old);
    tree.Write("d/big.bin", Pattern(2 * 1024 * 1024, 'A'));
    EXPECT_EQ(KindOf([&] { fs->FileCopy("d:\\big.bin", "e:\\TARGET.BIN"); }), ErrorKind::DiskFull);
    EXPECT_EQ(tree.Read("e/target.bin"), old);
    EXPECT_EQ(tree.Names("e"), std::vector<std::string>{"target.bin"});
}

// Copies made ahead of files that the caller then skips (their targets exist, and the user
// keeps them) hold room that the copy before them needs: it gets that room, as it would have
// without them. e: holds 256 pages; the large file needs 238 of them, the four copies ahead 32.
TEST_F(TwoFileSystems, RoomHeldByCopiesAheadIsGivenBackToACopyThatNeedsIt) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is copied ahead";
    const std::string large = Pattern(950 * 1024, 'L');
    tree.Write("d/large.bin", large);
    std::vector<std::pair<std::string, std::string>> copies{{"d:\\large.bin", "e:\\large.bin"}};
    for (char c : {'1', '2', '3', '4'}) {
        tree.Write(std::string("d/small") + c + ".bin", Pattern(30 * 1024, c));
        copies.emplace_back(std::string("d:\\small") + c + ".bin",
                            std::string("e:\\small") + c + ".bin");
    }
    FolderScope scope(*fs, {"d:\\", "e:\\"}, ScopeLinks::Followed);
    fs->ExpectFileCopies(copies);
    // The four small copies whole: one still being made would leave the large copy room enough.
    ASSERT_TRUE(WaitForUnnamedFiles(tree.Host("e"), 4, 30 * 1024))
        << UnnamedFilesIn(tree.Host("e"));
    EXPECT_NO_THROW(fs->FileCopy("d:\\large.bin", "e:\\large.bin"));
    EXPECT_EQ(tree.Read("e/large.bin"), large);
    EXPECT_EQ(UnnamedFilesIn(tree.Host("e")), 0u);
}

TEST_F(TwoFileSystems, RenameMovesAFileToAnotherFileSystem) {
    const std::string data = Pattern(300 * 1024, 'x');
    tree.Write("f/from.bin", data);
    ASSERT_EQ(chmod(tree.Host("f/from.bin").c_str(), 0600), 0);
    const timespec times[2] = {{1'000'000'000, 0}, {1'111'111'111, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Host("f/from.bin").c_str(), times, 0), 0);
    fs->Rename("f:\\FROM.BIN", "e:\\moved.bin");
    EXPECT_FALSE(tree.Exists("f/from.bin"));
    EXPECT_EQ(tree.Read("e/moved.bin"), data);
    struct stat st;
    ASSERT_EQ(stat(tree.Host("e/moved.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(tree.Names("e"), std::vector<std::string>{"moved.bin"});
}

TEST_F(TwoFileSystems, FailedMoveToAnotherFileSystemLeavesTheOrigin) {
    const std::string big = Pattern(2 * 1024 * 1024, 'b');
    tree.Write("f/big.bin", big);
    tree.Write("f/small.txt", "small");
    tree.Write("e/taken.txt", "taken");
    tree.Make({"f/Folder/inner.txt"});
    // The target's disk is too small.
    EXPECT_EQ(KindOf([&] { fs->Rename("f:\\big.bin", "e:\\big.bin"); }), ErrorKind::DiskFull);
    EXPECT_EQ(tree.Read("f/big.bin"), big);
    // The target exists, in another letter case.
    EXPECT_EQ(KindOf([&] { fs->Rename("f:\\small.txt", "e:\\TAKEN.TXT"); }), ErrorKind::Exists);
    // A folder moves between file systems only file by file.
    EXPECT_EQ(KindOf([&] { fs->Rename("f:\\Folder", "e:\\Folder"); }), ErrorKind::NotAFile);
    EXPECT_TRUE(tree.Exists("f/Folder/inner.txt"));
    EXPECT_EQ(tree.Read("f/small.txt"), "small");
    EXPECT_EQ(tree.Names("e"), std::vector<std::string>{"taken.txt"});
}

// The user stops the work as a move to another file system begins, once onto a free name, once
// onto a file it was to replace: the origin stays whole, the old target too, and nothing the
// move made is left on the target's disk.
TEST_F(TwoFileSystems, StoppedMoveToAnotherFileSystemKeepsTheOrigin) {
    const std::string big = Pattern(2 * 1024 * 1024, 'b');
    tree.Write("d/big.bin", big);
    tree.Write("f/old.bin", "old");
    fs->Progress().Begin(Activity::Moving, ProgressUnit::Bytes, big.size());
    fs->Progress().RequestStop();
    EXPECT_EQ(KindOf([&] { fs->Rename("d:\\big.bin", "f:\\big.bin"); }), ErrorKind::Stopped);
    EXPECT_EQ(KindOf([&] { fs->MoveReplacing("d:\\big.bin", "f:\\old.bin"); }), ErrorKind::Stopped);
    EXPECT_EQ(tree.Read("d/big.bin"), big);
    EXPECT_EQ(tree.Read("f/old.bin"), "old");
    EXPECT_EQ(tree.Names("f"), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(UnnamedFilesIn(tree.Host("f")), 0u);
}

TEST_F(TwoFileSystems, OriginThatCannotBeDeletedIsNotMoved) {
    // Once a folder that takes no change, once a file that cannot be removed: either way the
    // move finds out before it places or replaces anything, so the file stays in one place.
    tree.Write("f/Locked/file.txt", "stays");
    tree.Write("f/Open/fixed.txt", "fixed");
    tree.Write("e/old.txt", "old");
    if (!MakeImmutable("f/Locked") || !MakeImmutable("f/Open/fixed.txt"))
        GTEST_SKIP() << "cannot make an entry of a tmpfs immutable";
    for (const char* origin : {"f:\\Locked\\file.txt", "f:\\Open\\fixed.txt"}) {
        EXPECT_EQ(KindOf([&] { fs->Rename(origin, "e:\\new.txt"); }), ErrorKind::AccessDenied)
            << origin;
        EXPECT_EQ(KindOf([&] { fs->MoveReplacing(origin, "e:\\old.txt"); }),
                  ErrorKind::AccessDenied)
            << origin;
    }
    EXPECT_EQ(tree.Read("f/Locked/file.txt"), "stays");
    EXPECT_EQ(tree.Read("f/Open/fixed.txt"), "fixed");
    EXPECT_EQ(tree.Read("e/old.txt"), "old");
    EXPECT_EQ(tree.Names("e"), std::vector<std::string>{"old.txt"});
}

// Inside a scope the origins of moves onto a removable disk may wait for one flush of the disk
// for many files. Each goes then unless it changed after its copy was made: that file stays at
// its origin with what was written, its copy goes, and its move is answered as failed. Outside a
// scope a move is finished before it returns.
TEST_F(TwoFileSystems, MovesOntoARemovableDiskAreFinishedAfterItsFlush) {
    tree.Make({"d/a.txt=alpha", "d/b.txt=beta", "d/c.txt=gamma"});
    fs->BeginFolderScope();
    fs->AddFolderScopeRoot("d:\\", ScopeLinks::Refused);
    fs->AddFolderScopeRoot("e:\\", ScopeLinks::Refused);
    fs->Rename("d:\\a.txt", "e:\\a.txt");
    fs->Rename("d:\\b.txt", "e:\\b.txt");
    tree.Write("d/b.txt", "beta, written since");
    const std::vector<std::string> unfinished = fs->FinishMoves();
    fs->EndFolderScope();
    fs->Rename("d:\\c.txt", "e:\\c.txt");

    EXPECT_EQ(tree.Names("d"), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(tree.Names("e"), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(tree.Read("e/a.txt"), "alpha");
    EXPECT_EQ(tree.Read("e/c.txt"), "gamma");
    EXPECT_EQ(tree.Read("d/b.txt"), "beta, written since");
    EXPECT_EQ(unfinished, std::vector<std::string>{"d:\\b.txt"});
}

TEST_F(TwoFileSystems, MoveReplacingToAnotherFileSystem) {
    tree.Write("f/from.txt", "new content");
    tree.Write("e/Target.txt", "old");
    fs->MoveReplacing("f:\\from.txt", "e:\\target.txt");
    EXPECT_FALSE(tree.Exists("f/from.txt"));
    EXPECT_EQ(tree.Names("e"), std::vector<std::string>{"Target.txt"});
    EXPECT_EQ(tree.Read("e/Target.txt"), "new content");
}

} // namespace
} // namespace tavix

namespace tavix {
namespace {

std::uint64_t Bytes(std::uint64_t clusters, const DiskFreeCounts& counts) {
    return clusters * counts.sectorsPerCluster * counts.bytesPerSector;
}

// A drive's room is that of the file system holding the folder asked about: a tmpfs of 1 MiB
// mounted below the drive's root answers for every folder in it, by any spelling, and the root
// and its other folders answer for the root's file system. The drive keeps its letter.
TEST(FreeSpace, IsThatOfTheFileSystemHoldingTheFolder) {
    test::TempTree tree;
    tree.Make({"below/", "beside/"});
    const std::string below = tree.Host("below");
    if (mount("tmpfs", below.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs (needs root): " << std::strerror(errno);
    struct Unmount {
        std::string host;
        ~Unmount() { umount2(host.c_str(), MNT_DETACH); }
    } unmount{below};
    tree.Make({"below/Deep/"});
    LinuxFileSystem fs(tree.Options());
    struct statvfs root;
    ASSERT_EQ(statvfs(tree.Root().c_str(), &root), 0) << std::strerror(errno);
    const std::uint64_t rootTotal = static_cast<std::uint64_t>(root.f_blocks) * root.f_frsize;
    ASSERT_NE(rootTotal, 1024u * 1024u);

    for (const char* folder : {"c:\\below", "c:\\BELOW\\deep", "c:\\below\\"}) {
        SCOPED_TRACE(folder);
        const DiskFreeCounts counts = fs.GetDiskFreeSpace(folder);
        EXPECT_EQ(Bytes(counts.totalClusters, counts), 1024u * 1024u);
        EXPECT_EQ(Bytes(counts.freeClusters, counts), 1024u * 1024u);
    }
    // A folder that is not there answers for the drive's root.
    for (const char* folder : {"c:\\", "c:\\beside", "c:\\below-not"}) {
        SCOPED_TRACE(folder);
        const DiskFreeCounts counts = fs.GetDiskFreeSpace(folder);
        EXPECT_EQ(Bytes(counts.totalClusters, counts), rootTotal);
    }
    ASSERT_EQ(fs.Drives().size(), 1u);
    EXPECT_EQ(fs.Drives()[0].letter, 'c');
}

} // namespace
} // namespace tavix
