/*
 * Checks which file names a FilePattern accepts, first through a table of patterns, names and
 * verdicts, then through patterns built to be slow. Every table row runs as a test of its own that
 * builds a pattern and asks it once. The slow cases build a pattern once and ask it a thousand
 * times, so the cost of matching dominates.
 */
#include "text/file_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace tavix {
namespace {

struct MatchCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and hold only letters and digits.
    const char* name;
    const char* pattern;
    const char* file;
    bool matches;
};

class FilePatternTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FilePatternTest, Matches) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(FilePattern(c.pattern).Matches(c.file), c.matches);
}

// "\xc3\xa9" is one character in two bytes, so "?" has to take both. "*.txt;" still holds one real
// alternative and refuses x.pdf, while " ; " holds none and accepts it. "\xff" stands apart from
// "abc" because a hex escape would swallow the a, b and c as further digits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FilePatternTest,
    ::testing::Values(MatchCase{"StarDotStarListsANameWithoutDot", "*.*", "README", true},
                      MatchCase{"StarDotStarListsDotNames", "*.*", ".profile", true},
                      MatchCase{"Extension", "*.txt", "notes.txt", true},
                      MatchCase{"ExtensionIgnoresCase", "*.TXT", "notes.txt", true},
                      MatchCase{"ExtensionMustEnd", "*.txt", "notes.txt.bak", false},
                      MatchCase{"QuestionIsOneCharacter", "a?c", "abc", true},
                      MatchCase{"QuestionIsNotZeroCharacters", "a?c", "ac", false},
                      MatchCase{"QuestionIsOneUtf8Character", "?.txt", "\xc3\xa9.txt", true},
                      MatchCase{"NonAsciiFolding", "\xc3\x89*", "\xc3\xa9t\xc3\xa9", true},
                      MatchCase{"BracketsAreLiteral", "[ab].txt", "[ab].txt", true},
                      MatchCase{"BracketsAreNoClass", "[ab].txt", "a.txt", false},
                      MatchCase{"StarsBetweenPieces", "a*b*c", "axxbyyc", true},
                      MatchCase{"PiecesInOrder", "a*b*c", "acb", false},
                      MatchCase{"ListOfPatterns", "*.doc; *.txt", "x.txt", true},
                      MatchCase{"ListMatchesNone", "*.doc;*.txt", "x.pdf", false},
                      MatchCase{"EmptyAlternativeAddsNothing", "*.txt;", "x.pdf", false},
                      MatchCase{"NoAlternativeListsEveryFile", " ; ", "x.pdf", true},
                      MatchCase{"Literal", "a.txt", "A.TXT", true},
                      MatchCase{"LiteralIsWhole", "a.txt", "aa.txt", false},
                      MatchCase{"InvalidUtf8IsKept", "\xff*",
                                "\xff"
                                "abc",
                                true}),
    [](const auto& info) { return info.param.name; });

TEST(FilePattern, PathologicalPatternsStayFast) {
    // Neither of these may backtrack: thousands of stars, and a long pattern that can never fit
    // a file name. A quadratic-in-pattern matcher would take minutes over these loops.
    std::string stars(10000, '*');
    // The name has no "b", so the match fails only at the last piece, after the stars and the "a"
    // have found many places to fit.
    std::string starsAndA = stars + "a" + stars + "b";
    std::string name(255, 'a');
    FilePattern many(starsAndA);
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(many.Matches(name));
    // All 255 characters of the name agree with the pattern, so no early mismatch ends the
    // comparison.
    std::string longLiteral(10000, 'a');
    FilePattern tooLong(longLiteral);
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(tooLong.Matches(name));
    // Length alone is no ground for refusal: 10000 stars can all stand for nothing or share the
    // name among them.
    EXPECT_TRUE(FilePattern(stars).Matches(name));
}

} // namespace
} // namespace tavix
