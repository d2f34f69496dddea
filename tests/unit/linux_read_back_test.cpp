// The digest of a file that Disk Copy compares a disk with, and the format of a drive's file
// system that it checks a disk against, on the real Linux service.

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "services/file_system.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tavix {
namespace {

using test::KindOf;
using test::TempTree;

// Bytes that differ from one offset to the next, so that a byte out of place shows.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return data;
}

class ReadBack : public testing::Test {
protected:
    ReadBack() : fs(tree.Options()) {}

    FileDigest Digest(const std::string& rel, DigestRead read = DigestRead::Cached) {
        return fs.DigestFile("c:\\" + rel, read);
    }

    TempTree tree;
    LinuxFileSystem fs;
};

// Files of the same bytes have one digest whatever their names and however they are read; a
// file that differs from them in one byte, or by one byte more or less, has another.
TEST_F(ReadBack, DigestsTellFilesApartByEveryByte) {
    // Larger than any chunk a reader takes at a time, so that the streams are cut several times.
    const std::string original = Pattern(3 * 1024 * 1024 + 17);
    std::string flippedLast = original;
    flippedLast.back() ^= 0x20;
    std::string flippedMiddle = original;
    flippedMiddle[original.size() / 2] ^= 0x01;
    tree.Write("original", original);
    tree.Write("same", original);
    tree.Write("flipped last", flippedLast);
    tree.Write("flipped middle", flippedMiddle);
    tree.Write("one more", original + "a");
    tree.Write("one less", original.substr(0, original.size() - 1));

    const FileDigest digest = Digest("original");
    EXPECT_EQ(digest.size, original.size());
    EXPECT_EQ(Digest("same"), digest);
    EXPECT_EQ(Digest("same", DigestRead::FromDevice), digest);
    for (const char* other : {"flipped last", "flipped middle", "one more", "one less"}) {
        SCOPED_TRACE(other);
        EXPECT_NE(Digest(other), digest);
    }
    EXPECT_EQ(Digest("flipped last").size, original.size());
    EXPECT_NE(Digest("flipped last").hash, digest.hash);
}

TEST_F(ReadBack, EmptyFilesHaveOneDigestOfNoBytes) {
    tree.Make({"empty", "also empty"});
    EXPECT_EQ(Digest("empty"), Digest("also empty"));
    EXPECT_EQ(Digest("empty").size, 0u);
}

// What is not a regular file has no digest: a link is not read through, so that a disk whose
// file became a link to the copy kept elsewhere cannot pass for a good disk.
TEST_F(ReadBack, OnlyRegularFilesHaveADigest) {
    tree.Write("file", "content");
    tree.Link("link", tree.Host("file"));
    tree.Folder("folder");
    tree.Fifo("fifo");
    struct Case {
        const char* name;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"link", ErrorKind::NotAFile},
        {"folder", ErrorKind::NotAFile},
        {"fifo", ErrorKind::NotAFile},
        {"missing", ErrorKind::NotFound},
        {"missing folder\\file", ErrorKind::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOf([&] { Digest(c.name, DigestRead::FromDevice); }), c.kind);
    }
}

// A tmpfs of 64 pages is a disk of 262,144 bytes in pages of 4,096, of a kind with no limits of
// its own; a drive whose disk is gone cannot be asked.
TEST(DriveFormatOfADisk, TellsTheWholeRoomAndTheUnitOfATmpfs) {
    if (sysconf(_SC_PAGESIZE) != 4096)
        GTEST_SKIP() << "the figures are worked out for pages of 4 KiB";
    TempTree tree;
    tree.Make({"c/", "a/"});
    const std::string disk = tree.Host("a");
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs (needs root): " << std::strerror(errno);
    // What the disk holds makes no difference to the room it has when it is empty.
    tree.Write("a/filler", std::string(100000, 'f'));
    LinuxFileSystemOptions options;
    options.drives = std::vector<DriveMapping>{{'a', DriveKind::Removable, disk, ""},
                                               {'c', DriveKind::Fixed, tree.Host("c"), ""}};
    options.windowsDirectory = "c:\\";
    LinuxFileSystem fs(options);

    const DriveFormat format = fs.GetDriveFormat("a:\\");
    umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(format.kind, FileSystemKind::Other);
    EXPECT_EQ(format.capacity, 262144u);
    EXPECT_EQ(format.allocationUnit, 4096u);
    EXPECT_EQ(KindOf([&] { fs.GetDriveFormat("q:\\"); }), ErrorKind::NotReady);
}

} // namespace
} // namespace tavix
