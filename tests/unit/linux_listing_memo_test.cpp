// A folder read again soon after may be answered from its last reading; the answer must still
// be what a fresh reading gives.

#include "linux/linux_file_system.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace tavix {
namespace {

using test::TempTree;

std::map<std::string, EntryType> Names(LinuxFileSystem& fs, const char* path, EntryFilter filter) {
    std::map<std::string, EntryType> names;
    for (const DirEntry& e : fs.ReadDirectory(path, filter).entries)
        names[std::string(e.name)] = e.type;
    return names;
}

// Only a folder whose change time has settled is remembered.
void LetSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

TEST(ListingMemo, SecondReadingOfASettledFolderIsExact) {
    constexpr EntryType F = EntryType::File, D = EntryType::Directory;
    TempTree tree;
    tree.Make({"d/file.txt", "d/Folder/", "elsewhere/target"});
    tree.Link("d/link", tree.Host("elsewhere/target"));
    LetSettle();
    LinuxFileSystem fs(tree.Options());

    using Seen = std::map<std::string, EntryType>;
    EXPECT_EQ(Names(fs, "c:\\d", EntryFilter::Folders), (Seen{{"Folder", D}}));
    EXPECT_EQ(Names(fs, "c:\\d", EntryFilter::Files), (Seen{{"file.txt", F}, {"link", F}}));

    // What a link points to can change without its folder changing.
    ASSERT_EQ(std::remove(tree.Host("elsewhere/target").c_str()), 0);
    tree.Folder("elsewhere/target");
    EXPECT_EQ(Names(fs, "c:\\d", EntryFilter::Files), (Seen{{"file.txt", F}}));
    EXPECT_EQ(Names(fs, "c:\\d", EntryFilter::Folders), (Seen{{"Folder", D}, {"link", D}}));

    tree.Make({"d/new.txt"});
    EXPECT_EQ(Names(fs, "c:\\d", EntryFilter::Files), (Seen{{"file.txt", F}, {"new.txt", F}}));

    // Another folder in its place, however settled, is another folder.
    ASSERT_EQ(std::rename(tree.Host("d").c_str(), tree.Host("old").c_str()), 0);
    tree.Make({"d/other.txt"});
    LetSettle();
    EXPECT_EQ(Names(fs, "c:\\old", EntryFilter::Folders), (Seen{{"Folder", D}, {"link", D}}));
    EXPECT_EQ(Names(fs, "c:\\d", EntryFilter::Files), (Seen{{"other.txt", F}}));
}

// A directory list keeps a reading by the stamp that came with it and knows it again by
// StampOf: the two must agree on an unchanged folder, also one reached through a link, and
// disagree once it changed.
TEST(ListingMemo, ReadingsCarryTheStampThatStampOfGives) {
    TempTree tree;
    tree.Make({"d/Folder/"});
    tree.Link("to-d", tree.Host("d"));
    LetSettle();
    LinuxFileSystem fs(tree.Options());
    for (const char* path : {"c:\\d", "c:\\to-d"}) {
        SCOPED_TRACE(path);
        for (EntryFilter filter :
             {EntryFilter::Folders, EntryFilter::Files, EntryFilter::Folders}) {
            DirStamp read = fs.ReadDirectory(path, filter).stamp;
            EXPECT_TRUE(read.settled);
            EXPECT_TRUE(read.SameAs(fs.StampOf(path)));
        }
    }
    DirStamp before = fs.ReadDirectory("c:\\d", EntryFilter::Files).stamp;
    tree.Make({"d/new.txt"});
    EXPECT_FALSE(before.SameAs(fs.StampOf("c:\\d")));
    EXPECT_FALSE(before.SameAs(fs.ReadDirectory("c:\\d", EntryFilter::Files).stamp));
}

} // namespace
} // namespace tavix
