#include "text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavix {
namespace {

TEST(JoinPath, AddsOneSeparatorOnlyWhereNeeded) {
    EXPECT_EQ(JoinPath("c:\\", "a.txt"), "c:\\a.txt");
    EXPECT_EQ(JoinPath("c:\\work", "a.txt"), "c:\\work\\a.txt");
}

TEST(RootTest, ComparesWithoutCaseAndNeedsTheBackslash) {
    EXPECT_TRUE(IsRootOf("C:\\", "c:"));
    EXPECT_TRUE(IsRootOf("c:\\", "c:"));
    EXPECT_FALSE(IsRootOf("c:\\work", "c:"));
    EXPECT_FALSE(IsRootOf("d:\\", "c:"));
    EXPECT_FALSE(IsRootOf("c:", "c:"));
}

TEST(CaseFolding, FoldsUnicodeAndKeepsInvalidBytes) {
    EXPECT_TRUE(EqualsNoCase("A.TXT", "a.txt"));
    EXPECT_TRUE(EqualsNoCase("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89")); // Été, éTÉ
    EXPECT_FALSE(EqualsNoCase("a\xff", "a\xfe"));
    // An ASCII start compared in place, the rest folded: the Kelvin sign still equals k.
    EXPECT_TRUE(EqualsNoCase("C:\\Dir\\\xe2\x84\xaa", "c:\\dir\\k"));
    EXPECT_FALSE(EqualsNoCase("c:\\dir\\ka", "C:\\DIR\\K"));
    EXPECT_FALSE(EqualsNoCase("c:\\dir\\x\xc3\x89", "c:\\dir\\y\xc3\xa9"));
    EXPECT_EQ(FoldCase("AB\xff"), "ab\xff");
}

// Only A to Z change among the ASCII bytes, wherever they stand in a long path, and a letter
// beyond ASCII far into one is folded too.
TEST(CaseFolding, FoldsEveryPlaceOfALongPath) {
    struct Case {
        const char* name;
        std::string text;
        std::string folded;
    };
    const Case cases[] = {
        {"the bytes around the letters", "@AZ[`az{\x7f@AZ[`az{", "@az[`az{\x7f@az[`az{"},
        {"the same in the blocks, the words and the tail of a long text",
         "@AZ[`az{\x7f@AZ[`az{\x7f@AZ[`az{\x7f@AZ[`az{\x7fQ",
         "@az[`az{\x7f@az[`az{\x7f@az[`az{\x7f@az[`az{\x7fq"},
        {"an invalid byte in the second block", "ABCDEFGHIJKLMNOPQRSTU\xffVWXYZ",
         "abcdefghijklmnopqrstu\xffvwxyz"},
        {"a tail shorter than a word", "C:\\DIR\\A.TXT", "c:\\dir\\a.txt"},
        {"non-ASCII after a long ASCII start", "C:\\LEVEL001\\LEVEL002\\\xc3\x89T\xc3\x89",
         "c:\\level001\\level002\\\xc3\xa9t\xc3\xa9"},
        {"an invalid byte in the middle", "ABCDEFGH\xffIJKLMNOP", "abcdefgh\xffijklmnop"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldCase(c.text), c.folded) << c.name;
}

// Names one to a file system that compares them upper-cased, as FAT and exFAT do, come out equal,
// and so do names one to FoldCase; names of other letters stay apart.
TEST(CaseFolding, FullFoldingJoinsWhatEitherComparisonJoins) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool one;
    };
    const Case cases[] = {
        {"ASCII", "README.TXT", "readme.txt", true},
        {"long s", "\xc5\xbf.txt", "S.TXT", true},
        {"dotless i", "\xc4\xb1.txt", "I.txt", true},
        {"final sigma", "\xcf\x82", "\xcf\x83", true},
        {"micro sign and mu", "\xc2\xb5", "\xce\xbc", true},
        {"Kelvin sign", "\xe2\x84\xaa", "k", true},
        {"accented and plain e", "\xc3\xa9", "e", false},
        {"different invalid bytes", "a\xff", "A\xfe", false},
        {"same invalid bytes", "A\xff", "a\xff", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FoldCaseFully(c.a) == FoldCaseFully(c.b), c.one);
    }
}

TEST(ListingOrder, FoldedThenUnfolded) {
    std::vector<std::string> names = {"b", "B", "a.txt", "A.TXT", "_x", "\xff"};
    SortForListing(names);
    // Folded: "a.txt" twice, "b" twice, "_x"; '_' (0x5F) sorts before 'a' (0x61); a tie goes
    // to the unfolded bytes, where upper case comes first.
    std::vector<std::string> expected = {"_x", "A.TXT", "a.txt", "B", "b", "\xff"};
    EXPECT_EQ(names, expected);
}

// Names of ASCII alone are compared as their foldings without being folded, and the others by
// their foldings; both lists, of strings and of views, come out in the same order.
TEST(ListingOrder, WithAndWithoutNamesBeyondAscii) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // '-' (0x2D) and digits come before '_' (0x5F), which comes before the letters.
        {"ASCII alone",
         {"b", "Beta_2", "_", "a", "A1", "beta-1", "B", "a0"},
         {"_", "a", "a0", "A1", "B", "b", "beta-1", "Beta_2"}},
        // Long names, compared eight bytes at a time: the first eight tie once lowered, and '@'
        // (just before 'A') and '[' (just after 'Z') are no capitals.
        {"long names",
         {"folder_0010b", "FOLDER_0010A", "folder_0002", "Folder_0010a", "folder_@@@@x",
          "folder_[[[[x", "FOLDER_ZZZZX"},
         {"folder_0002", "FOLDER_0010A", "Folder_0010a", "folder_0010b", "folder_@@@@x",
          "folder_[[[[x", "FOLDER_ZZZZX"}},
        // The Kelvin sign folds to "k" and follows it; "A" with diaeresis folds beyond "z", and
        // of its two cases the capital comes first by its bytes.
        {"beyond ASCII",
         {"Zeta", "\xc3\xa4lpha", "alpha", "\xe2\x84\xaa", "ALPHA", "\xc3\x84lpha", "k"},
         {"ALPHA", "alpha", "k", "\xe2\x84\xaa", "Zeta", "\xc3\x84lpha", "\xc3\xa4lpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> strings = c.names;
        SortForListing(strings);
        EXPECT_EQ(strings, c.expected);
        std::vector<std::string_view> views(c.names.begin(), c.names.end());
        SortForListing(views);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.expected);
    }
}

} // namespace
} // namespace tavix
