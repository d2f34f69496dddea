// The default drive map: the mount table's parser, the letters it gives, and following the
// real table as it changes.

#include "linux/disk_info.h"
#include "linux/linux_file_system.h"
#include "linux/mount_table.h"
#include "support/temp_tree.h"

#include <sys/mount.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace tavix {
namespace {

// The optional fields before the lone "-" vary in number: one in the first line, two in the
// second, none in the third. The type and source can therefore only be found by looking past the
// "-". Five lines give four entries: the garbage line is dropped without ending the parse, and the
// last line counts although no newline follows it.
TEST(ParseMountInfo, FieldsEscapesAndOptionalFields) {
    const char* text =
        "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 28 8:17 / /media/user/MY\\040STICK rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw\n"
        "41 28 8:3 /sub\\134dir /srv/bind rw - ext4 /dev/sda3 rw\n"
        "garbage line\n"
        "42 28 0:25 / /tmp rw - tmpfs tmpfs rw";
    std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].major, 254u);
    EXPECT_EQ(mounts[0].minor, 0u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/vda");
    // The table writes a space as the octal escape \040, since a plain space would end the field.
    EXPECT_EQ(mounts[1].mountPoint, "/media/user/MY STICK");
    EXPECT_EQ(mounts[1].fsType, "vfat");
    EXPECT_EQ(mounts[1].source, "/dev/sdb1");
    EXPECT_EQ(mounts[1].minor, 17u);
    // \134 is the octal escape for a backslash, and the root field is decoded just as the mount
    // point is.
    EXPECT_EQ(mounts[2].root, "/sub\\dir");
    EXPECT_EQ(mounts[3].source, "tmpfs");
}

// Devices by major:minor, as the test says they are.
class FakeProbe : public DeviceProbe {
public:
    std::map<std::pair<unsigned, unsigned>, BlockDevice> devices;
    // Looks devices up by number alone, so two mounts of one device get the same answer. An empty
    // result stands both for a source that is no device path and for a device that was never
    // added.
    std::optional<BlockDevice> Probe(const MountEntry& m) override {
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        if (m.source.rfind("/dev/", 0) != 0)
            return std::nullopt;
        auto it = devices.find({m.major, m.minor});
        if (it == devices.end())
            return std::nullopt;
        return it->second;
    }
    void Add(unsigned major, unsigned minor, bool removable, std::string label = "") {
        devices[{major, minor}] = {makedev(major, minor), removable, std::move(label)};
    }
};

// Fourteen mounts give seven drives. The first two removable disks by mount point take a and b,
// the root takes c, the other fixed disks follow by mount point, and the third removable disk
// comes after them as g. Further mounts of 8:2, 8:3 and 8:17 add no second letter.
TEST(DriveMapFromMounts, RemovableFirstThenFixedInMountPointOrder) {
    const char* text = "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "2 1 8:3 / /home rw - ext4 /dev/sda3 rw\n"
                       "3 1 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
                       "4 1 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
                       "5 1 8:33 / /media/u/CARD rw - exfat /dev/sdc1 rw\n"
                       "6 1 8:49 / /media/u/THIRD rw - vfat /dev/sdd1 rw\n"
                       "7 1 8:3 /user /srv/bind rw - ext4 /dev/sda3 rw\n"
                       "8 1 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n"
                       "9 1 8:2 / /var/lib/other rw - ext4 /dev/sda2 rw\n"
                       "10 1 0:30 / /tmp rw - tmpfs tmpfs rw\n"
                       "11 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                       "12 1 8:64 / /gone rw - ext4 /dev/sde rw\n"
                       "13 1 8:80 / /data/old rw - ext4 /dev/sdf rw\n"
                       "14 1 8:96 / /data/old rw - ext4 /dev/sdg rw\n";
    FakeProbe probe;
    probe.Add(8, 2, false, "SYSTEM");
    probe.Add(8, 3, false, "HOME");
    probe.Add(8, 1, false);
    probe.Add(8, 17, true, "STICK");
    probe.Add(8, 33, true);
    probe.Add(8, 49, true);
    // The probe knows this device, so the missing letter for the squashfs mount is the drive map's
    // own decision.
    probe.Add(7, 0, false);
    // Both disks mounted on /data/old are known, so only the order of the mounts decides between
    // them, and the labels tell which one won.
    probe.Add(8, 80, false, "HIDDEN");
    probe.Add(8, 96, false, "SHOWN");
    // 8:64 is not known to the probe: its device has gone.

    std::vector<DriveMapping> drives = DriveMapFromMounts(ParseMountInfo(text), probe);
    struct Expected {
        char letter;
        DriveKind kind;
        const char* root;
        const char* label;
    };
    const Expected expected[] = {
        {'a', DriveKind::Removable, "/media/u/CARD", ""},
        {'b', DriveKind::Removable, "/media/u/STICK", ""},
        {'c', DriveKind::Fixed, "/", "SYSTEM"},
        {'d', DriveKind::Fixed, "/boot/efi", ""},
        {'e', DriveKind::Fixed, "/data/old", "SHOWN"}, // the later mount hides the earlier
        {'f', DriveKind::Fixed, "/home", "HOME"},
        {'g', DriveKind::Removable, "/media/u/THIRD", ""},
    };
    // This has to stop the test on a mismatch, because the loop below indexes expected by the
    // position in drives.
    ASSERT_EQ(drives.size(), std::size(expected));
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].letter, expected[i].letter) << i;
        EXPECT_EQ(drives[i].kind, expected[i].kind) << i;
        EXPECT_EQ(drives[i].hostRoot, expected[i].root) << i;
        EXPECT_EQ(drives[i].label, expected[i].label) << i;
    }
}

// An overlay has no device behind it and the probe returns nothing, yet the root still gets its
// letter.
TEST(DriveMapFromMounts, RootAloneWhenNothingElseIsADisk) {
    FakeProbe probe;
    std::vector<DriveMapping> drives =
        DriveMapFromMounts(ParseMountInfo("1 0 0:20 / / rw - overlay overlay rw\n"), probe);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].letter, 'c');
    EXPECT_EQ(drives[0].hostRoot, "/");
}

TEST(FreeCounts, LargeDisksNeitherWrapNorLoseBytes) {
    // 40 TiB free of 64 TiB, in blocks of 4 KiB: far beyond what 32-bit counts hold.
    const std::uint64_t block = 4096, tib = std::uint64_t{1} << 40;
    // The free count is 40 * 2^28 = 10,737,418,240 blocks, above the 32-bit limit of
    // 4,294,967,295. Only the products are compared, so the split of a block into sectors and
    // bytes is left open.
    DiskFreeCounts counts = FreeCountsFrom(block, 40 * tib / block, 64 * tib / block);
    EXPECT_EQ(counts.sectorsPerCluster * counts.bytesPerSector * counts.freeClusters, 40 * tib);
    EXPECT_EQ(counts.sectorsPerCluster * counts.bytesPerSector * counts.totalClusters, 64 * tib);
}

TEST(DefaultDriveMap, RootIsDriveC) {
    // Default options make this read the real mount table of the machine that runs the test.
    LinuxFileSystem fs;
    std::vector<DriveInfo> drives = fs.Drives();
    auto c = std::find_if(drives.begin(), drives.end(), [](auto& d) { return d.letter == 'c'; });
    ASSERT_NE(c, drives.end());
    EXPECT_EQ(c->description, "/");
    EXPECT_EQ(c->kind, DriveKind::Fixed);
    EXPECT_EQ(fs.GetDriveType("c:\\"), 3);
    EXPECT_EQ(fs.WindowsPath("/"), "c:\\");
}

// Mounts a small ext2 image through a loop device and checks that the service gives it a
// letter at once and takes it away when it is unmounted.
TEST(DefaultDriveMap, FollowsTheMountTable) {
    test::TempTree tree;
    tree.Make({"disk/"});
    const std::string image = tree.Host("disk.img"), point = tree.Host("disk");
    // The image does not exist yet; given a size, mkfs.ext2 creates it, and -F lets it work on a
    // regular file.
    const std::string make = "mkfs.ext2 -q -F " + image + " 2048 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "mkfs.ext2 is not available";
    const std::string mountIt = "mount -o loop " + image + " " + point + " >/dev/null 2>&1";
    // The service is created and asked once before the mount, so a letter that appears later can
    // only come from noticing the change.
    LinuxFileSystem fs;
    const std::size_t before = fs.Drives().size();
    if (std::system(mountIt.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a loop device";

    std::vector<DriveInfo> drives = fs.Drives();
    auto it =
        std::find_if(drives.begin(), drives.end(), [&](auto& d) { return d.description == point; });
    // Unmounting comes before the checks because a failed ASSERT leaves the test at once and would
    // leave the image mounted inside the temporary tree.
    umount2(point.c_str(), 0);
    ASSERT_NE(it, drives.end()) << "the new disk got no letter";
    EXPECT_EQ(drives.size(), before + 1);
    EXPECT_EQ(fs.Drives().size(), before);
}

} // namespace
} // namespace tavix
