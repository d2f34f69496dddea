/*
 * Turns the command line into a batch of scenario runs. All files are first read and parsed, and
 * only if every one succeeds are they run in the order given. Each run's lines are then either
 * printed as they are or, with --check, set against the file's expectations through UnifiedDiff.
 * Results go to out, and complaints about arguments and files to err.
 */
#include "scenario/driver.h"

#include "scenario/scenario.h"
#include "scenario/scenario_runner.h"
#include "scenario/unified_diff.h"

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

namespace tavix::scenario {

namespace {

constexpr int kExitDiffers = 1;
constexpr int kExitParse = 2;

// An unreadable file gives nullopt, an empty one an empty string, so an empty scenario is not
// reported as missing.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// number counts from 1, as ParseError does: reading that many lines leaves the wanted one in line.
std::string LineOf(const std::string& text, int number) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < number && std::getline(in, line); ++k) {
    }
    return line;
}

void Usage(std::ostream& err) {
    err << "usage: tavix-scenario [--check] FILE...\n"
           "  Runs each scenario file and prints its output; with --check, compares the output\n"
           "  with the file's \"> \" lines and prints a unified diff for each file that differs.\n";
}

} // namespace

int RunDriver(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool check = false;
    std::vector<std::string> files;
    // Options may stand anywhere among the files. Any other word is taken as a file name, so a
    // misspelt option normally ends as a file that cannot be read.
    for (const std::string& arg : args) {
        if (arg == "--check")
            check = true;
        else if (arg == "--help" || arg == "-h") {
            Usage(out);
            return 0;
        } else
            files.push_back(arg);
    }
    if (files.empty()) {
        Usage(err);
        return kExitParse;
    }

    // Every file is read and parsed before any runs, so a typo in the last file costs nothing.
    std::vector<Scenario> scenarios;
    // Also set for parse errors. The loop goes on after a bad file, so one call reports the
    // trouble in all of them.
    bool unreadable = false;
    for (const std::string& file : files) {
        std::optional<std::string> text = ReadFile(file);
        if (!text) {
            err << file << ": cannot read the file\n";
            unreadable = true;
            continue;
        }
        try {
            scenarios.push_back(ParseScenario(file, *text));
        } catch (const ParseError& error) {
            err << file << ":" << error.Line() << ": cannot parse: " << error.what() << "\n    "
                << LineOf(*text, error.Line()) << "\n";
            unreadable = true;
        }
    }
    if (unreadable)
        return kExitParse;

    // Only ever raised to 1, so a later file that agrees does not hide an earlier failure.
    int status = 0;
    for (const Scenario& scenario : scenarios) {
        RunResult result = RunScenario(scenario);
        bool stopped = result.status == RunStatus::Stopped;
        if (!check) {
            if (scenarios.size() > 1)
                out << "== " << scenario.file << "\n";
            // A stopped run still shows what it printed up to the stop.
            for (const OutputLine& line : result.lines)
                out << line.text << "\n";
            if (stopped)
                status = kExitDiffers;
            continue;
        }
        std::vector<DiffLine> expected, printed;
        for (const Expectation& e : scenario.expectations)
            expected.push_back({e.line, e.text});
        for (const OutputLine& line : result.lines)
            printed.push_back({line.statementLine, line.text});
        std::string diff = UnifiedDiff(scenario.file, expected, printed);
        // A run can stop after printing everything expected, so an empty diff alone is not enough
        // for "ok".
        if (diff.empty() && !stopped) {
            out << "ok   " << scenario.file << "\n";
            continue;
        }
        status = kExitDiffers;
        out << "FAIL " << scenario.file;
        if (stopped)
            out << " (the run stopped at line " << result.stoppedAtLine << ")";
        out << "\n" << diff;
    }
    return status;
}

} // namespace tavix::scenario
