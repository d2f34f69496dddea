// The parts of tavix-scenario that a scenario file cannot show about itself: how it reads the
// lexical rules, how it reports a statement it cannot parse, and the diff it prints.

#include "scenario/driver.h"
#include "scenario/scenario.h"
#include "scenario/unified_diff.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavix::scenario {
namespace {

// A scenario file in a fresh folder of its own, removed at the end of the test.
class ScenarioFile {
public:
    explicit ScenarioFile(const std::string& text) : path_(folder_.Host("case.scn")) {
        folder_.Write("case.scn", text);
    }
    const std::string& Path() const { return path_; }

private:
    // Must stay declared before path_: members are initialised in the order of declaration, and
    // path_ is computed from this folder.
    test::TempTree folder_;
    std::string path_;
};

struct DriverRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the driver inside the test process with string streams in place of the console, so that a
// case can check the status and both outputs.
DriverRun Drive(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunDriver(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(ScenarioParser, QuotedWordsDoubleTheirQuotesAndSpellLineCodes) {
    Scenario s = ParseScenario("t.scn", "answer \"say \"\"hi\"\"<CR><LF>now\" OK\n"
                                        "  # a comment\n"
                                        "> an expectation  with  blanks\n");
    ASSERT_EQ(s.statements.size(), 1u);
    const Statement& answer = s.statements[0];
    // The keyword is words[0] and is not counted, so Arg(0) is words[1].
    ASSERT_EQ(answer.ArgCount(), 2u);
    EXPECT_EQ(answer.Arg(0), "say \"hi\"\r\nnow");
    EXPECT_TRUE(answer.words[1].quoted);
    EXPECT_EQ(answer.Arg(1), "OK");
    EXPECT_FALSE(answer.words[2].quoted);
    ASSERT_EQ(s.expectations.size(), 1u);
    EXPECT_EQ(s.expectations[0].line, 3);
    // Only the marker and the blank after it are taken off; the double blanks inside the text
    // remain.
    EXPECT_EQ(s.expectations[0].text, "an expectation  with  blanks");
}

TEST(ScenarioDriver, AStatementItCannotParseExitsTwoNamingItsLine) {
    struct Case {
        const char* name;
        const char* text;
        int line;
    };
    // Each line is that of the offending statement, counted from 1. 2147483648 is one more than a
    // 32-bit int holds.
    const Case cases[] = {
        {"unknown keyword", "start\nprint smem\nfrobnicate File1\n", 3},
        {"unclosed quote", "start\ntype Text1 \"*.txt\n", 2},
        {"playing before start", "click Command2\nstart\n", 1},
        {"setting up after start", "start\ncwd c:\\work\n", 2},
        {"an index that is no number", "start\nclick File1 first\n", 2},
        {"an index beyond an int", "start\nclick File1 2147483648\n", 2},
        {"an answer no dialog gives", "answer Maybe\n", 1},
    };
    for (const Case& c : cases) {
        ScenarioFile file(c.text);
        DriverRun run = Drive({"--check", file.Path()});
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_NE(run.err.find(file.Path() + ":" + std::to_string(c.line) + ": cannot parse"),
                  std::string::npos)
            << c.name << ": " << run.err;
        // Not even the print statement ahead of the unknown keyword leaves any output.
        EXPECT_EQ(run.out, "") << c.name;
    }
}

TEST(ScenarioDriver, CheckPrintsTheDiffAndExitsOne) {
    // Runs without the program: the sandbox alone prints the tree.
    ScenarioFile file("file c:\\a.txt 3\n"
                      "file c:\\b.txt 5\n"
                      "tree c:\\\n"
                      "> c:\\a.txt 3\n"
                      "> c:\\b.txt 4\n");
    DriverRun run = Drive({"--check", file.Path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "FAIL " + file.Path() + "\n--- " + file.Path() +
                           " (expected; [line N]: the expectation line)\n+++ " + file.Path() +
                           " (printed; [line N]: the statement that printed it)\n"
                           "@@ -1,2 +1,2 @@\n"
                           " c:\\a.txt 3  [line 3]\n"
                           "-c:\\b.txt 4  [line 5]\n"
                           "+c:\\b.txt 5  [line 3]\n");

    ScenarioFile agreeing("file c:\\a.txt 3\ntree c:\\\n> c:\\a.txt 3\n");
    run = Drive({"--check", agreeing.Path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "ok   " + agreeing.Path() + "\n");
}

TEST(UnifiedDiff, HunksKeepThreeLinesOfContextAndSplitWhereChangesLieApart) {
    // Expected lines are numbered from 101 and printed ones from 1, so a label in the diff shows
    // which side it was taken from.
    std::vector<DiffLine> expected, printed;
    for (int i = 1; i <= 12; ++i) {
        expected.push_back({100 + i, "line " + std::to_string(i)});
        printed.push_back({i, "line " + std::to_string(i)});
    }
    printed[1].text = "line two";        // a change near the top
    printed.erase(printed.begin() + 10); // line 11 missing near the end
    printed.push_back({13, "extra"});    // and one line more at the end
    std::string diff = UnifiedDiff("f.scn", expected, printed);
    // Leaves out the two header lines, which the driver's test above checks.
    std::string hunks = diff.substr(diff.find("@@"));
    EXPECT_EQ(hunks, "@@ -1,5 +1,5 @@\n"
                     " line 1    [line 1]\n"
                     "-line 2    [line 102]\n"
                     "+line two  [line 2]\n"
                     " line 3    [line 3]\n"
                     " line 4    [line 4]\n"
                     " line 5    [line 5]\n"
                     "@@ -8,5 +8,5 @@\n"
                     " line 8   [line 8]\n"
                     " line 9   [line 9]\n"
                     " line 10  [line 10]\n"
                     "-line 11  [line 111]\n"
                     " line 12  [line 12]\n"
                     "+extra    [line 13]\n");
    // Equal lists give an empty text, without even the header.
    EXPECT_EQ(UnifiedDiff("f.scn", expected, expected), "");
}

} // namespace
} // namespace tavix::scenario
