// How the Linux file-system service maps Windows paths onto host paths.

#include "linux/host_names.h"
#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavix {
namespace {

using test::KindOf;
using test::TempTree;

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct BelowCase {
    const char* name;
    const char* root;
    const char* rest;
    const char* host;
};

class HostPathBelowTest : public testing::TestWithParam<BelowCase> {};

TEST_P(HostPathBelowTest, Maps) {
    const BelowCase& c = GetParam();
    EXPECT_EQ(HostPathBelow(c.root, c.rest, c.rest), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostPathBelowTest,
    testing::Values(BelowCase{"Root", "/r", "\\", "/r"},
                    BelowCase{"Nested", "/r", "\\a\\b", "/r/a/b"},
                    BelowCase{"SlashesAsSeparators", "/r", "/a/b", "/r/a/b"},
                    BelowCase{"DotDropped", "/r", "\\a\\.\\b", "/r/a/b"},
                    BelowCase{"DotDotToParent", "/r", "\\a\\..\\b", "/r/b"},
                    BelowCase{"DotDotStopsAtRoot", "/r", "\\..\\..\\a", "/r/a"},
                    BelowCase{"DotDotBackToRoot", "/r", "\\a\\..", "/r"},
                    BelowCase{"HostRootSlash", "/", "\\a", "/a"},
                    BelowCase{"HostRootSlashDotDot", "/", "\\a\\..", "/"},
                    BelowCase{"StandInBecomesBackslash", "/r",
                              "\\a\xEF\x81\x9C"
                              "b",
                              "/r/a\\b"},
                    BelowCase{"InvalidUtf8Untouched", "/r", "\\\xff\xfe", "/r/\xff\xfe"},
                    BelowCase{"TrailingSeparatorDropped", "/r", "\\a\\", "/r/a"},
                    BelowCase{"DoubledSeparatorCollapses", "/r", "\\a\\\\b", "/r/a/b"},
                    BelowCase{"DoubledAtRootIsRoot", "/r", "\\\\", "/r"},
                    BelowCase{"DoubledBeforeDotDot", "/r", "\\a\\\\..\\b", "/r/b"}),
    [](const testing::TestParamInfo<BelowCase>& info) { return info.param.name; });

TEST(HostPathBelow, NulIsInvalid) {
    const std::string rest("\\a\0b", 4);
    EXPECT_EQ(KindOf([&] { HostPathBelow("/r", rest, rest); }), ErrorKind::InvalidName);
}

TEST(WindowsPathOf, LowerCaseDesignatorAndStandInForBackslash) {
    // The last argument is the length of the drive's root within the host path: 2 for "/r", which
    // leaves nothing here and so gives the drive's root.
    EXPECT_EQ(WindowsPathOf('c', "/r", 2), "c:\\");
    EXPECT_EQ(WindowsPathOf('c', "/r/Sub/a\\b", 2), "c:\\Sub\\a\xEF\x81\x9C"
                                                    "b");
    // With the root "/" the length is 1 and takes in the slash itself, so the rest starts with a
    // name instead of a separator.
    EXPECT_EQ(WindowsPathOf('d', "/x", 1), "d:\\x");
}

// Every separator of a long path turns into "\\", wherever it falls, and only the separators:
// the bytes next to "/" in value, "." and "0", and bytes beyond ASCII stay as they are.
TEST(WindowsPathOf, SwapsEverySeparatorOfALongPath) {
    struct Case {
        const char* name;
        std::string host;
        std::string windows;
    };
    const Case cases[] = {
        {"names of every length from one", "/r/a/bb/ccc/dddd/eeeee/ffffff/ggggggg/hhhhhhhh/i",
         "c:\\a\\bb\\ccc\\dddd\\eeeee\\ffffff\\ggggggg\\hhhhhhhh\\i"},
        {"bytes around the separator's", "/r/.0/..00/x.y0z/\xC3\xA9t\xC3\xA9/\xff\x7f/end",
         "c:\\.0\\..00\\x.y0z\\\xC3\xA9t\xC3\xA9\\\xff\x7f\\end"},
        {"separators side by side", "/r/a//b///c", "c:\\a\\\\b\\\\\\c"},
        {"one slash at the end", "/r/level001/level002/", "c:\\level001\\level002"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsPathOf('c', c.host, 2), c.windows) << c.name;
}

class Resolution : public testing::Test {
protected:
    TempTree tree;
};

// Each file has a length of its own, so FileLen tells which one was reached: 3 is "a.txt" and 5 is
// "A.TXT". Folder names on the way are matched in any spelling as well.
TEST_F(Resolution, ExactNameFirstThenAnySpelling) {
    // Both spellings exist: each is reached by its own name, and a third spelling reaches the
    // first of them in listing order ("A.TXT" sorts before "a.txt").
    tree.Make({"a.txt=abc", "A.TXT=ABCDE", "Sub/Deep/f.txt=12"});
    LinuxFileSystem fs(tree.Options());
    EXPECT_EQ(fs.FileLen("c:\\a.txt"), 3u);
    EXPECT_EQ(fs.FileLen("c:\\A.TXT"), 5u);
    EXPECT_EQ(fs.FileLen("C:\\a.TxT"), 5u);
    EXPECT_EQ(fs.FileLen("c:\\sUB\\DEEP\\F.txt"), 2u);
    EXPECT_EQ(fs.FileLen("c:/Sub/Deep/f.txt"), 2u);
    EXPECT_EQ(fs.FileLen("c:\\Sub\\..\\a.txt"), 3u);
    // The path of a listing carries the names as they are on the disk and a lower-case letter, not
    // the caller's spelling.
    EXPECT_EQ(fs.ReadDirectory("C:\\SUB\\deep", EntryFilter::Files).path, "c:\\Sub\\Deep");
    EXPECT_EQ(fs.ReadDirectory("C:\\", EntryFilter::Files).path, "c:\\");
    EXPECT_EQ(fs.HostPath("c:\\sub\\new.txt"), tree.Host("Sub/new.txt"));
}

TEST_F(Resolution, UnusualNamesRoundTrip) {
    // A "\" inside a host name and bytes that are not UTF-8 come back from a listing in a form
    // that reaches the same file again; so does a host name that holds the stand-in for "\"
    // itself, which stays apart from the name with the "\".
    tree.Make({"back\\slash=1", "bad\xff name=22", "plain=333", "twin\\name=4444",
               "twin\xEF\x81\x9C"
               "name=55555"});
    LinuxFileSystem fs(tree.Options());
    Listing listing = fs.ReadDirectory("c:\\", EntryFilter::Files);
    std::vector<std::string> names;
    for (const DirEntry& e : listing.entries)
        names.emplace_back(e.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"back\xEF\x81\x9C"
                                         "slash",
                                         "bad\xff name", "plain",
                                         "twin\xEF\x81\x9C"
                                         "name",
                                         "twin\xEF\x81\x9D\xEF\x81\x9C"
                                         "name"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(fs.FileLen(JoinPath(listing.path, names[0])), 1u);
    EXPECT_EQ(fs.FileLen(JoinPath(listing.path, names[1])), 2u);
    EXPECT_EQ(fs.FileLen(JoinPath(listing.path, names[3])), 4u);
    EXPECT_EQ(fs.FileLen(JoinPath(listing.path, names[4])), 5u);
    fs.Kill(JoinPath(listing.path, names[0]));
    fs.Kill(JoinPath(listing.path, names[1]));
    fs.Kill(JoinPath(listing.path, names[4]));
    EXPECT_EQ(tree.Names(), (std::vector<std::string>{"plain", "twin\\name"}));
}

TEST_F(Resolution, FailuresOnTheWay) {
    tree.Make({"file.txt", "Sub/"});
    LinuxFileSystem fs(tree.Options());
    EXPECT_EQ(KindOf([&] { fs.HostPath("c:\\missing\\x"); }), ErrorKind::NotFound);
    EXPECT_EQ(KindOf([&] { fs.HostPath("c:\\file.txt\\x"); }), ErrorKind::NotADirectory);
    // A separator at the end is dropped, as on Windows: the path names the folder.
    EXPECT_EQ(KindOf([&] { fs.FileLen("c:\\Sub\\"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs.FileLen("q:\\x"); }), ErrorKind::NotReady);
    EXPECT_EQ(KindOf([&] { fs.FileLen("\\x"); }), ErrorKind::InvalidName);
    // The last name need not exist: it keeps the caller's spelling.
    EXPECT_EQ(fs.HostPath("c:\\SUB\\New.Txt"), tree.Host("Sub/New.Txt"));
}

// A drive can keep its letter while its root folder is absent, as with an empty removable drive.
// That is reported as NotReady, so a caller can tell it from a missing file.
TEST_F(Resolution, DriveWhoseFolderIsGoneIsNotReady) {
    LinuxFileSystemOptions options = tree.Options();
    // Needs options.drives to hold a list already, since it is dereferenced here.
    options.drives->push_back({'a', DriveKind::Removable, tree.Host("no-disk"), ""});
    LinuxFileSystem fs(options);
    EXPECT_EQ(KindOf([&] { fs.ReadDirectory("a:\\", EntryFilter::Files); }), ErrorKind::NotReady);
    EXPECT_EQ(KindOf([&] { fs.DirQuery("a:\\x.txt", QueryAttr::Normal); }), ErrorKind::NotReady);
}

// "c:" without a "\" starts from the current directory, so "c:in.txt" is c:\Work\in.txt with its 4
// bytes. The configured "C:\WORK" is turned into the spelling on the disk, and a drive that is not
// the current one answers with its root.
TEST_F(Resolution, BareDesignatorIsTheCurrentDirectory) {
    tree.Make({"Work/in.txt=1234"});
    LinuxFileSystemOptions options = tree.Options();
    options.currentDirectory = "C:\\WORK";
    LinuxFileSystem fs(options);
    EXPECT_EQ(fs.CurrentDrive(), 'c');
    EXPECT_EQ(fs.CurrentDirectory('C'), "c:\\Work");
    EXPECT_EQ(fs.CurrentDirectory('d'), "d:\\");
    EXPECT_EQ(fs.ReadDirectory("c:", EntryFilter::Files).path, "c:\\Work");
    EXPECT_EQ(fs.FileLen("c:in.txt"), 4u);
}

// The root of d lies inside that of c, so both fit "mnt/f" and the longer one must win. It is
// given with a trailing slash, yet the folder itself still maps to "d:\".
TEST_F(Resolution, HostPathBelongsToTheLongestDriveRoot) {
    tree.Make({"mnt/", "mntx/"});
    LinuxFileSystemOptions options = tree.Options();
    options.drives->push_back({'d', DriveKind::Fixed, tree.Host("mnt") + "/", ""});
    LinuxFileSystem fs(options);
    EXPECT_EQ(fs.WindowsPath(tree.Host("mnt/f")), "d:\\f");
    EXPECT_EQ(fs.WindowsPath(tree.Host("mnt")), "d:\\");
    // A root matches only at the end of a whole name: "mntx" begins with "mnt" but stays on c.
    EXPECT_EQ(fs.WindowsPath(tree.Host("mntx")), "c:\\mntx");
    EXPECT_EQ(fs.WindowsPath(tree.Root()), "c:\\");
    // Doubled slashes, as a path from the environment may have them, name the same folder.
    EXPECT_EQ(fs.WindowsPath(tree.Root() + "//mnt//f/"), "d:\\f");
    EXPECT_EQ(fs.WindowsPath(tree.Host("a\\b")), "c:\\a\xEF\x81\x9C"
                                                 "b");
    // A host path below no drive root has no Windows path, which is an answer here and not an
    // error.
    EXPECT_EQ(fs.WindowsPath("/elsewhere"), std::nullopt);
}

} // namespace
} // namespace tavix
