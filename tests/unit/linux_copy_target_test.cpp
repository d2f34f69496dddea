// Where a copy puts its file, on a real folder: a folder being filled answers from its index of
// names whether a new name is free, and must see every change made behind the service's back.

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix {
namespace {

using test::KindOf;
using test::TempTree;

std::string Numbered(const char* prefix, int i) {
    return prefix + std::to_string(100 + i).substr(1) + ".dat";
}

// A folder a copy has filled with one file is read at each lookup; one filled with many keeps an
// index of its names. Either way, names made behind the service's back count.
class CopyTarget : public testing::TestWithParam<int> {};

TEST_P(CopyTarget, AFolderBeingFilledStillFindsEveryOtherSpelling) {
    const int files = GetParam();
    TempTree tree;
    tree.Make({"Src/a.txt=new a", "Src/b.txt=new b", "Dst/A.TXT=old a"});
    for (int i = 0; i < files; ++i)
        tree.Write("Src/" + Numbered("n", i), "n" + std::to_string(i));
    LinuxFileSystem fs(tree.Options());
    for (int i = 0; i < files; ++i)
        fs.FileCopy("c:\\Src\\" + Numbered("n", i), "c:\\Dst\\" + Numbered("n", i));

    tree.Write("Dst/B.TXT", "old b");
    tree.Folder("Dst/C");
    EXPECT_EQ(fs.DirQuery("c:\\Dst\\b.txt", QueryAttr::Normal), "B.TXT");
    EXPECT_EQ(KindOf([&] { fs.MkDir("c:\\Dst\\c"); }), ErrorKind::Exists);
    fs.FileCopy("c:\\Src\\b.txt", "c:\\Dst\\b.txt");
    fs.FileCopy("c:\\Src\\a.txt", "c:\\Dst\\a.txt");

    std::vector<std::string> expected{"A.TXT", "B.TXT", "C"};
    for (int i = 0; i < files; ++i)
        expected.push_back(Numbered("n", i));
    EXPECT_EQ(tree.Names("Dst"), expected);
    EXPECT_EQ(tree.Read("Dst/A.TXT"), "new a");
    EXPECT_EQ(tree.Read("Dst/B.TXT"), "new b");
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, CopyTarget, testing::Values(1, 70));

// A folder made inside a scope knows its names without reading it, and must still know every
// name put into it: a second copy under another spelling replaces the first, a folder made
// under a taken name fails, and a name freed again can be taken again.
TEST(CopyTarget, AFolderMadeInAScopeKnowsEveryNameMadeInIt) {
    TempTree tree;
    tree.Make({"Src/a.txt=first", "Src/b.txt=second", "Dst/"});
    LinuxFileSystem fs(tree.Options());
    {
        FolderScope scope(fs, {"c:\\Src", "c:\\Dst"});
        fs.MkDir("c:\\Dst\\New");
        fs.FileCopy("c:\\Src\\a.txt", "c:\\Dst\\New\\a.txt");
        fs.FileCopy("c:\\Src\\b.txt", "c:\\Dst\\New\\A.TXT");
        EXPECT_EQ(fs.DirQuery("c:\\Dst\\New\\A.txt", QueryAttr::Normal), "a.txt");
        EXPECT_EQ(KindOf([&] { fs.MkDir("c:\\Dst\\New\\a.TXT"); }), ErrorKind::Exists);
        fs.MkDir("c:\\Dst\\New\\Sub");
        EXPECT_EQ(KindOf([&] { fs.MkDir("c:\\Dst\\New\\SUB"); }), ErrorKind::Exists);
        fs.Kill("c:\\Dst\\New\\a.txt");
        fs.FileCopy("c:\\Src\\a.txt", "c:\\Dst\\New\\A.txt");
    }
    EXPECT_EQ(tree.Names("Dst/New"), (std::vector<std::string>{"A.txt", "Sub"}));
    EXPECT_EQ(tree.Read("Dst/New/A.txt"), "first");
}

} // namespace
} // namespace tavix
