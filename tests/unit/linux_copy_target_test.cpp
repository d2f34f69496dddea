// Where a copy puts its file, on a real folder: a folder being filled answers from its index of
// names whether a new name is free, and must see every change made behind the service's back.

#include "platform/error.h"
#include "platform/linux/linux_file_system.h"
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

} // namespace
} // namespace tavix
