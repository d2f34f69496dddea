// Fuzzes the scenario parser. Any text either parses or fails with a ParseError naming one of
// its lines; nothing else may come out of it. A text that parses is written out again from
// what the parser read, one statement a line, and must parse to the same statements,
// expectations and drives: so every word was read whole, quotes and <CR> / <LF> included.
// Every number it accepts must be one the runner can hold.

#include "fuzz_check.h"
#include "runtime/headless/transcript.h"
#include "scenario/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using tavix::fuzz::Shown;
using namespace tavix::scenario;
using tavix::headless::Quoted;

std::string Written(const Statement& s) {
    std::string line;
    for (const Word& w : s.words)
        line += (line.empty() ? "" : " ") + (w.quoted ? Quoted(w.text) : w.text);
    return line;
}

const char* KindWord(DriveSetup setup) {
    switch (setup) {
    case DriveSetup::Fixed:
        return "fixed";
    case DriveSetup::Removable:
        return "removable";
    case DriveSetup::NotReady:
        return "notready";
    }
    return "";
}

// A drive keeps its label's text but not how it was written. Only a bare word can hold a
// literal <CR> or <LF> (a quoted one turns them into the characters), so such a label goes back
// bare; any other label reads back the same when quoted.
std::string WrittenLabel(const std::string& label) {
    const bool cameBare =
        label.find("<CR>") != std::string::npos || label.find("<LF>") != std::string::npos;
    return cameBare ? label : Quoted(label);
}

// The scenario written out again: the drives first (they belong before start and are kept
// apart from the statements), then statements and expectations in the order of their lines.
// Lines end in CR LF, so that a line that ended in a CR of its own keeps it.
std::string Rewritten(const Scenario& scenario) {
    std::string text;
    for (const SandboxDrive& d : scenario.drives)
        text += std::string("drive ") + d.letter + ": " + KindWord(d.setup) + " " +
                WrittenLabel(d.label) + "\r\n";
    std::map<int, std::string> lines;
    for (const Statement& s : scenario.statements)
        lines[s.line] = Written(s);
    for (const Expectation& e : scenario.expectations)
        lines[e.line] = "> " + e.text;
    for (const auto& [number, line] : lines)
        text += line + "\r\n";
    return text;
}

bool SameStatements(const Scenario& a, const Scenario& b) {
    if (a.statements.size() != b.statements.size() ||
        a.expectations.size() != b.expectations.size() || a.drives.size() != b.drives.size())
        return false;
    for (std::size_t i = 0; i < a.statements.size(); ++i) {
        const auto& x = a.statements[i].words;
        const auto& y = b.statements[i].words;
        if (x.size() != y.size())
            return false;
        for (std::size_t k = 0; k < x.size(); ++k)
            if (x[k].text != y[k].text || x[k].quoted != y[k].quoted)
                return false;
    }
    for (std::size_t i = 0; i < a.expectations.size(); ++i)
        if (a.expectations[i].text != b.expectations[i].text)
            return false;
    for (std::size_t i = 0; i < a.drives.size(); ++i)
        if (a.drives[i].letter != b.drives[i].letter || a.drives[i].setup != b.drives[i].setup ||
            a.drives[i].label != b.drives[i].label)
            return false;
    return true;
}

template <typename T> bool Holds(const std::string& text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A statement as a failed check names it: by its line, since the input that failed is kept.
std::string Where(const Statement& s) {
    return "line " + std::to_string(s.line);
}

// The arguments the runner reads as numbers: whole numbers as int, byte counts as 64 bits,
// megabytes as double and twips as float, each of which must come out finite.
void CheckNumbers(const Statement& s) {
    static const std::map<std::string, std::set<std::size_t>> kWhole = {
        {"shell", {0}},     {"click", {1}},  {"shiftclick", {1}}, {"dblclick", {1}},
        {"highlight", {1}}, {"select", {1}}, {"keydown", {1, 2}}, {"keypress", {1}}};
    const std::string& k = s.Keyword();
    const std::string where = Where(s);
    for (std::size_t i = 0; i < s.ArgCount(); ++i) {
        const std::string& arg = s.Arg(i);
        auto whole = kWhole.find(k);
        if ((whole != kWhole.end() && whole->second.count(i) != 0) ||
            (k == "set" && i == 1 && s.Arg(0).ends_with(".ListIndex")))
            FUZZ_CHECK(Holds<int>(arg), where + ": " + Shown(arg) + " is no int");
        if (k == "file" && i == 1)
            FUZZ_CHECK(Holds<std::uint64_t>(arg), where + ": " + Shown(arg) + " is no byte count");
        if (k == "free" && i == 1 && arg != "fail")
            FUZZ_CHECK(std::isfinite(std::strtod(arg.c_str(), nullptr)),
                       where + ": " + Shown(arg) + " is no double");
        if (k == "resize" && i > 0)
            FUZZ_CHECK(std::isfinite(std::strtof(arg.c_str(), nullptr)),
                       where + ": " + Shown(arg) + " is no float");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Scenario scenario;
    try {
        scenario = ParseScenario("fuzz.scn", text);
    } catch (const ParseError& error) {
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(error.Line() >= 1 && error.Line() <= lines,
                   "line " + std::to_string(error.Line()) + " of " + std::to_string(lines));
        return 0;
    }
    for (const Statement& s : scenario.statements) {
        const std::string where = Where(s);
        FUZZ_CHECK(!s.words.empty() && !s.words.front().quoted, where);
        for (const Word& w : s.words)
            FUZZ_CHECK(w.quoted ||
                           (!w.text.empty() && w.text.find_first_of(" \t\"") == std::string::npos),
                       where + " has the bare word " + Shown(w.text));
        CheckNumbers(s);
    }

    const std::string rewritten = Rewritten(scenario);
    Scenario again;
    try {
        again = ParseScenario("fuzz.scn", rewritten);
    } catch (const ParseError& error) {
        FUZZ_CHECK(false, "the rewritten text " + Shown(rewritten) + " fails at line " +
                              std::to_string(error.Line()) + ": " + error.what());
    }
    FUZZ_CHECK(SameStatements(scenario, again),
               Shown(text) + " reads otherwise when rewritten as " + Shown(rewritten));
    return 0;
}
