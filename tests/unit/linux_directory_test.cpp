// Reading folders on the real file system: entry types and attributes, and folder stamps.

#include "linux/directory_stamp.h"
#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <map>

namespace tavix {
namespace {

using test::TempTree;

// Holds the properties of one entry that the expectations check. The defaulted comparison lets two
// whole maps be compared at once, so a missing or surplus entry fails the test just as a wrong
// flag does.
struct Seen {
    EntryType type;
    bool link, hidden, system;
    bool operator==(const Seen&) const = default;
};

// Keyed by name, so the order in which the folder is read does not matter. The names are copied
// into strings of their own, as the listing passed in is a temporary that is gone after the
// expectation.
std::map<std::string, Seen> ByName(const Listing& listing) {
    std::map<std::string, Seen> seen;
    for (const DirEntry& e : listing.entries)
        seen[std::string(e.name)] = {e.type, e.link, e.hidden, e.system};
    return seen;
}

TEST(ReadDirectory, TypesAndAttributes) {
    TempTree tree;
    tree.Make({"file.txt", ".hidden", "Folder/", ".hidden-folder/"});
    tree.Link("to-file", tree.Host("file.txt"));
    tree.Link("to-folder", tree.Host("Folder"));
    tree.Link("dangling", tree.Host("nothing"));
    // This link points to itself, so following it fails in another way than for the dangling one.
    // Neither may make the reading of the whole folder fail.
    tree.Link("loop", tree.Host("loop"));
    tree.Fifo("fifo");
    tree.Socket("socket");
    LinuxFileSystem fs(tree.Options());

    constexpr EntryType F = EntryType::File, D = EntryType::Directory, O = EntryType::Other;
    // The flags stand in the order link, hidden, system. A link takes the type of what it leads
    // to; one that leads nowhere is Other and system, as a FIFO or a socket is, and the Files
    // filter still lists it.
    std::map<std::string, Seen> files = {
        {"file.txt", {F, false, false, false}}, {".hidden", {F, false, true, false}},
        {"to-file", {F, true, false, false}},   {"dangling", {O, true, false, true}},
        {"loop", {O, true, false, true}},       {"fifo", {O, false, false, true}},
        {"socket", {O, false, false, true}},
    };
    std::map<std::string, Seen> folders = {
        {"Folder", {D, false, false, false}},
        {".hidden-folder", {D, false, true, false}},
        {"to-folder", {D, true, false, false}},
    };
    EXPECT_EQ(ByName(fs.ReadDirectory("c:\\", EntryFilter::Files)), files);
    EXPECT_EQ(ByName(fs.ReadDirectory("c:\\", EntryFilter::Folders)), folders);
    // A link to a folder opens as that folder.
    EXPECT_TRUE(fs.ReadDirectory("c:\\to-folder", EntryFilter::Files).entries.empty());
    // The listing carries the path it was asked for, not that of the folder behind the link.
    EXPECT_EQ(fs.ReadDirectory("c:\\to-folder", EntryFilter::Files).path, "c:\\to-folder");
}

TEST(ReadDirectory, ThrowsForWhatIsNoReadableFolder) {
    TempTree tree;
    tree.Make({"file.txt"});
    tree.Fifo("fifo");
    LinuxFileSystem fs(tree.Options());
    auto kind = [&](const char* path) {
        return test::KindOf([&] { fs.ReadDirectory(path, EntryFilter::Files); });
    };
    EXPECT_EQ(kind("c:\\missing"), ErrorKind::NotFound);
    EXPECT_EQ(kind("c:\\missing\\deeper"), ErrorKind::NotFound);
    EXPECT_EQ(kind("c:\\file.txt"), ErrorKind::NotADirectory);
    EXPECT_EQ(kind("c:\\fifo"), ErrorKind::NotADirectory);
}

struct SettleCase {
    const char* name;
    std::int64_t changeSec, changeNsec, nowNs;
    bool settled;
};

class StampSettleTest : public testing::TestWithParam<SettleCase> {};

TEST_P(StampSettleTest, Decides) {
    const SettleCase& c = GetParam();
    EXPECT_EQ(StampIsSettled(c.changeSec, c.changeNsec, c.nowNs), c.settled);
}

// Both are 64 bits wide, as 100 * kSec is already far beyond 32 bits.
constexpr std::int64_t kSec = 1'000'000'000, kMs = 1'000'000;

// The first four changes happened at 100.005 s. At 100.054 s their age is 49 ms and still too
// young, at 100.056 s it is 51 ms and enough; a clock behind the change settles nothing. A change
// time without nanoseconds needs longer: one second is too little, three are enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampSettleTest,
    testing::Values(SettleCase{"WithinATick", 100, 5 * kMs, 100 * kSec + 15 * kMs, false},
                    SettleCase{"JustUnderTheMargin", 100, 5 * kMs, 100 * kSec + 54 * kMs, false},
                    SettleCase{"PastTheMargin", 100, 5 * kMs, 100 * kSec + 56 * kMs, true},
                    SettleCase{"InTheFuture", 100, 5 * kMs, 99 * kSec, false},
                    SettleCase{"WholeSecondsRecent", 100, 0, 101 * kSec, false},
                    SettleCase{"WholeSecondsOld", 100, 0, 103 * kSec, true}),
    [](const testing::TestParamInfo<SettleCase>& info) { return info.param.name; });

TEST(StampOf, NamesTheFolderAndIsUnsettledWhenItCannotTell) {
    TempTree tree;
    tree.Make({"Sub/"});
    LinuxFileSystem fs(tree.Options());
    DirStamp stamp = fs.StampOf("c:\\SUB");
    struct stat st;
    ASSERT_EQ(stat(tree.Host("Sub").c_str(), &st), 0);
    EXPECT_EQ(stamp.device, st.st_dev);
    EXPECT_EQ(stamp.inode, st.st_ino);
    EXPECT_EQ(stamp.changeNs, st.st_ctim.tv_sec * kSec + st.st_ctim.tv_nsec);
    // Just made: another change could still carry the same change time.
    EXPECT_FALSE(stamp.settled);
    // A folder or drive that is not there gives an unsettled stamp instead of an error.
    EXPECT_FALSE(fs.StampOf("c:\\missing").settled);
    EXPECT_FALSE(fs.StampOf("q:\\").settled);
}

} // namespace
} // namespace tavix
