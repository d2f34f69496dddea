// The index of folder names behind the case-insensitive lookups: it must answer what a fresh
// reading of the folder would, also after the folder changed behind its back.

#include "linux/folder_names.h"
#include "linux/linux_file_system.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/vfs.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tavix {
namespace {

using test::TempTree;

std::string Found(FolderNames& names, const std::string& folder, const char* name) {
    return names.FindWithoutCase(folder, name).value_or("<none>");
}

// Small folders are read at every lookup; the index, which these tests are about, is kept for
// large ones only.
void Fill(const TempTree& tree, const std::string& rel) {
    for (int i = 0; i < 100; ++i)
        tree.Write(rel + "/filler" + std::to_string(i), "");
}

TEST(FolderNames, SeesEveryChangeMadeAfterTheFirstLookup) {
    TempTree tree;
    tree.Make({"d/x.txt"});
    Fill(tree, "d");
    const std::string d = tree.Host("d");
    FolderNames names;
    EXPECT_EQ(Found(names, d, "a.txt"), "<none>");
    EXPECT_EQ(Found(names, d, "X.TXT"), "x.txt");

    // Each change is made with plain system calls, as another program would.
    tree.Make({"d/a.TXT"});
    EXPECT_EQ(Found(names, d, "A.txt"), "a.TXT");
    tree.Make({"d/A.TXT"});
    EXPECT_EQ(Found(names, d, "a.txt"), "A.TXT") << "the least in byte order comes first";
    ASSERT_EQ(std::remove(tree.Host("d/A.TXT").c_str()), 0);
    EXPECT_EQ(Found(names, d, "a.txt"), "a.TXT");
    ASSERT_EQ(std::rename(tree.Host("d/a.TXT").c_str(), tree.Host("d/b").c_str()), 0);
    EXPECT_EQ(Found(names, d, "a.txt"), "<none>");
    EXPECT_EQ(Found(names, d, "B"), "b");
}

TEST(FolderNames, AnotherFolderAtTheSamePathIsReadAfresh) {
    TempTree tree;
    tree.Make({"d/one"});
    Fill(tree, "d");
    const std::string d = tree.Host("d");
    FolderNames names;
    EXPECT_EQ(Found(names, d, "ONE"), "one");
    ASSERT_EQ(std::rename(d.c_str(), tree.Host("old").c_str()), 0);
    tree.Make({"d/Two"});
    Fill(tree, "d");
    EXPECT_EQ(Found(names, d, "one"), "<none>");
    EXPECT_EQ(Found(names, d, "two"), "Two");
    EXPECT_EQ(Found(names, tree.Host("old"), "One"), "one");
    EXPECT_EQ(Found(names, tree.Host("missing"), "one"), "<none>");
}

// Through the service: a copy into a folder asks for each new name, and a file that another
// program puts there meanwhile in another case is still the one the next copy replaces.
TEST(FolderNames, ServiceFindsAFileMadeBetweenTwoCopies) {
    TempTree tree;
    tree.Make({"src/a.txt=new", "src/b.txt=new", "dst/"});
    Fill(tree, "dst");
    LinuxFileSystem fs(tree.Options());
    fs.FileCopy("c:\\src\\a.txt", "c:\\dst\\a.txt");
    tree.Write("dst/B.TXT", "old");
    EXPECT_EQ(fs.DirQuery("c:\\dst\\b.txt", QueryAttr::Normal), "B.TXT");
    fs.FileCopy("c:\\src\\b.txt", "c:\\dst\\b.txt");
    EXPECT_TRUE(tree.Exists("dst/a.txt"));
    EXPECT_FALSE(tree.Exists("dst/b.txt"));
    EXPECT_EQ(tree.Read("dst/B.TXT"), "new");
}

// How many inotify instances this process holds: each costs a wait for the kernel's grace
// period when it is closed.
int InotifyInstances() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:inotify")
            ++count;
    }
    return count;
}

// A small folder asked twice for the same missing name (a copy's existence test, then the
// copy's own check) is read each time and gets no index; asked for a second name, it is being
// filled, and its index answers from then on, a name made behind its back included.
TEST(FolderNames, OnlyAFolderBeingFilledGetsAnIndex) {
    TempTree tree;
    tree.Make({"small/a"});
    const std::string folder = tree.Host("small");
    struct statfs fs {};
    ASSERT_EQ(statfs(folder.c_str(), &fs), 0);
    constexpr unsigned long kOverlay = 0x794C7630, kFuse = 0x65735546, kNfs = 0x6969;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == kOverlay || type == kFuse || type == kNfs)
        GTEST_SKIP() << "the temporary folder's file system is read at every lookup, indexed never";
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    FolderNames names;
    const int before = InotifyInstances();
    for (int ask = 0; ask < 2; ++ask)
        EXPECT_EQ(names.PresenceOf(folder, "new.txt", st), FolderNames::Presence::Free);
    EXPECT_EQ(InotifyInstances(), before);
    EXPECT_EQ(names.PresenceOf(folder, "other.txt", st), FolderNames::Presence::Free);
    EXPECT_EQ(InotifyInstances(), before + 1);
    tree.Write("small/NEW.TXT", "");
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(names.PresenceOf(folder, "new.txt", st), FolderNames::Presence::Taken);
}

} // namespace
} // namespace tavix
