/*
 * Pins down how folder paths are joined, cut and compared, working on strings alone without making
 * a folder. The recurring special case is the drive root, which ends with a separator where other
 * folders do not.
 */
#include "text/folder_paths.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

TEST(TreeTargetOf, MapsEachFolderBelowTheRootWithOneSeparator) {
    struct Case {
        const char* name;
        const char* sourceRoot;
        const char* targetRoot;
        const char* dir;
        const char* expected;
    };
    // Below "A:\" the rest of "A:\SUB" is "SUB", which needs a separator after "C:\T". Below
    // "C:\T" the rest is "\SUB", whose separator must not double the one in "A:\".
    const Case cases[] = {
        {"two levels", "C:\\A", "E:\\X", "C:\\A\\B\\C", "E:\\X\\B\\C"},
        {"from a drive root", "A:\\", "C:\\T", "A:\\SUB", "C:\\T\\SUB"},
        {"to a drive root", "C:\\T", "A:\\", "C:\\T\\SUB", "A:\\SUB"},
        {"root to root", "a:\\", "c:\\", "a:\\SUB", "c:\\SUB"},
    };
    for (const Case& c : cases) {
        auto target = TreeTargetOf(c.sourceRoot, c.targetRoot, c.dir);
        // Must stop the test here, since reading an empty optional is undefined.
        ASSERT_TRUE(target.has_value()) << c.name;
        EXPECT_EQ(*target, c.expected) << c.name;
    }
    // The source root is not below itself, so it gets no target.
    EXPECT_FALSE(TreeTargetOf("c:\\A", "e:\\X", "c:\\A").has_value());
}

TEST(JoinOneSeparator, NewFolderOfTheCopyCommands) {
    // The folder's name begins with "\" unless its parent is a drive root.
    EXPECT_EQ(JoinOneSeparator("D:\\", "\\REPORTS"), "D:\\REPORTS");
    EXPECT_EQ(JoinOneSeparator("D:\\BACKUP", "\\REPORTS"), "D:\\BACKUP\\REPORTS");
    // Neither side brings a separator here, so the join adds one.
    EXPECT_EQ(JoinOneSeparator("D:\\BACKUP", "DATA"), "D:\\BACKUP\\DATA");
    EXPECT_EQ(JoinOneSeparator("D:\\", "DATA"), "D:\\DATA");
}

TEST(ParentFolder, KeepsTheRootsSeparator) {
    EXPECT_EQ(ParentFolder("c:\\DATA\\REPORTS"), "c:\\DATA");
    // The backslash stays because "c:" alone means the drive's current folder, not its root.
    EXPECT_EQ(ParentFolder("c:\\DATA"), "c:\\");
    EXPECT_EQ(ParentFolder("c:\\"), "");
}

TEST(IsSameOrInside, ComparesWholeComponentsWithoutCase) {
    struct Case {
        const char* name;
        const char* path;
        const char* folder;
        bool inside;
    };
    // "c:\ab" begins with the text "c:\a", yet the next character is "b" and not a separator, so a
    // bare prefix test would wrongly accept it. With "c:\" the separator is already part of the
    // folder.
    const Case cases[] = {
        {"the folder itself", "c:\\Data", "c:\\Data", true},
        {"another case", "C:\\DATA\\sub", "c:\\data", true},
        {"deep inside", "c:\\a\\b\\c", "c:\\a", true},
        {"a longer sibling name", "c:\\ab", "c:\\a", false},
        {"the parent", "c:\\", "c:\\a", false},
        {"anything on the drive of a root", "c:\\x", "c:\\", true},
        {"another drive", "d:\\a", "c:\\a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrInside(c.path, c.folder), c.inside) << c.name;
}

} // namespace
} // namespace tavix
