#pragma once
// What a scenario run prints, line by line, each line tagged with the scenario line of the
// statement that produced it, so that a differing line can be traced back to its statement.

#include <string>
#include <string_view>
#include <vector>

namespace tavix::headless {

struct OutputLine {
    int statementLine = 0;
    std::string text;
};

class Transcript {
public:
    // Lines added from now on belong to the statement on this scenario line.
    void SetStatementLine(int line) { statementLine_ = line; }

    void Add(std::string text) { Add(statementLine_, std::move(text)); }
    void Add(int statementLine, std::string text);
    const std::vector<OutputLine>& Lines() const { return lines_; }

private:
    int statementLine_ = 0;
    std::vector<OutputLine> lines_;
};

// A text as the transcript prints it: in double quotes, a quote doubled, codes 13 and 10 as
// <CR> and <LF>, so that every printed value stays on one line.
std::string Quoted(std::string_view text);

} // namespace tavix::headless
