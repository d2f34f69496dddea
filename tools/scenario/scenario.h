#pragma once
// A scenario file as the parser reads it: its statements, its expectation lines, and the
// drives it declares (which exist from the start, wherever their statements stand).

#include "runtime/headless/sandbox.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tavix::scenario {

using headless::DriveSetup;
using headless::SandboxDrive;

struct Word {
    std::string text;
    bool quoted = false;
};

struct Statement {
    int line = 0;
    std::vector<Word> words; // words[0] is the keyword
    const std::string& Keyword() const { return words.front().text; }
    const std::string& Arg(std::size_t i) const { return words.at(i + 1).text; }
    std::size_t ArgCount() const { return words.size() - 1; }
};

struct Expectation {
    int line = 0;
    std::string text;
};

struct Scenario {
    std::string file;
    std::vector<Statement> statements;
    std::vector<Expectation> expectations;
    std::vector<SandboxDrive> drives;
};

// A statement the parser cannot read; the driver exits with status 2 on it.
class ParseError : public std::runtime_error {
public:
    ParseError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int Line() const { return line_; }

private:
    int line_;
};

// Reads a scenario from its text; throws ParseError at the first line it cannot read.
Scenario ParseScenario(const std::string& file, const std::string& text);

} // namespace tavix::scenario
