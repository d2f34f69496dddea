/*
 * Checks number texts in both directions: a value shaped by a picture, a value in its shortest
 * plain form, a text read back, and a byte count turned into a figure and its unit. The picture
 * and size tests run one body over a table of cases, which carries the inputs with the exact text
 * expected, leading blanks and bare points included.
 */
#include "text/number_format.h"

#include <gtest/gtest.h>

namespace tavix {
namespace {

struct PictureCase {
    // Goes into the test's name through the generator below the table, so it must be unique there
    // and free of blanks and dots.
    const char* name;
    double value;
    const char* picture;
    const char* expected;
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, Formats) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(FormatPicture(c.value, c.picture), c.expected);
}

// 1500.25 and 0.125 are exact in binary, so they are true ties and go up to 1500.3 and 0.13. A '#'
// place drops a zero but the point stays, hence "1."; a '0' place keeps its digit.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureTest,
    ::testing::Values(PictureCase{"TenthZeroLeavesBarePoint", 1.0009765625, "###.#", "1."},
                      PictureCase{"Half", 1.5, "###.#", "1.5"},
                      PictureCase{"ExactHalfRoundsAwayFromZero", 1500.25, "###.#", "1500.3"},
                      PictureCase{"NoLeadingZero", 0.5, "###.#", ".5"},
                      PictureCase{"LeadingSpaceKept", 1.5, " ###.#", " 1.5"},
                      PictureCase{"CarryIntoWholePart", 9.96, "###.#", "10."},
                      PictureCase{"TwoDecimalsPadded", 1234.5, "0.00", "1234.50"},
                      PictureCase{"ZeroKeepsItsDigit", 0, "0.00", "0.00"},
                      PictureCase{"HalfAtSecondDecimal", 0.125, "0.00", "0.13"},
                      // 0.145 is stored a little below the half: it is no tie.
                      PictureCase{"BelowHalfInBinary", 0.145, "0.00", "0.14"}),
    [](const auto& info) { return info.param.name; });

TEST(PlainNumberText, ShortestFormWithoutTrailingZeros) {
    EXPECT_EQ(PlainNumberText(1234.50), "1234.5");
    EXPECT_EQ(PlainNumberText(512.00), "512");
    EXPECT_EQ(PlainNumberText(0), "0");
    EXPECT_EQ(PlainNumberText(1.95361328125), "1.95361328125");
    EXPECT_EQ(PlainNumberText(0.5), "0.5");
    EXPECT_EQ(PlainNumberText(1024), "1024");
    // Fifteen significant digits at most, rounded.
    EXPECT_EQ(PlainNumberText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(PlainNumberText(2.0 / 3.0), "0.666666666666667");
    // Eighteen digits: the first fifteen round up to 123456789012346, and three zeros hold the
    // places without an exponent.
    EXPECT_EQ(PlainNumberText(123456789012345678.0), "123456789012346000");
    EXPECT_EQ(PlainNumberText(5e15), "5000000000000000");
}

TEST(ReadNumber, ReadsFormattedTextsBack) {
    EXPECT_EQ(ReadNumber("1."), 1.0);
    EXPECT_EQ(ReadNumber(" 1.5"), 1.5);
    EXPECT_EQ(ReadNumber("1234.50"), 1234.5);
    // An empty text reads as zero.
    EXPECT_EQ(ReadNumber(""), 0.0);
}

struct SizeCase {
    const char* name;
    double bytes;
    const char* mbPicture;
    const char* text;
    const char* unit;
};

class FormatSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSizeTest, EachStepDividesTheRoundedFigure) {
    const SizeCase& c = GetParam();
    auto [text, unit] = FormatSize(c.bytes, c.mbPicture);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(unit, c.unit);
}

// The unit goes up only above 1024, not at it: 1048576 bytes stay "1024." KB. The picture does not
// shorten gigabytes: 2000.5 MB divided by 1024 gives 1.95361328125 in full.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FormatSizeTest,
    ::testing::Values(
        SizeCase{"Empty", 0, "###.#", "0", " bytes"},
        SizeCase{"ExactlyOneKilobyteStaysBytes", 1024, "###.#", "1024", " bytes"},
        SizeCase{"JustAboveOneKilobyte", 1025, "###.#", "1.", " KB"},
        SizeCase{"ExactlyOneMegabyteStaysKilobytes", 1048576, "###.#", "1024.", " KB"},
        SizeCase{"SourcePictureHasASpace", 1572864, " ###.#", " 1.5", " MB"},
        SizeCase{"DestinationPicture", 1572864, "###.#", "1.5", " MB"},
        SizeCase{"GigabytesUnrounded", 1536.0 * 1048576, "###.#", "1.5", " GB"},
        SizeCase{"GigabytesOfARoundedMegabyteFigure", 2000.5 * 1048576, "###.#", "1.95361328125",
                 " GB"},
        SizeCase{"BeyondFourTebibytes", 5.0 * 1024 * 1024 * 1048576, "###.#", "5120", " GB"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tavix
