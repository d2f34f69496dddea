/*
 * Turns the text of a scenario file into a Scenario, one line at a time, and gives up with a
 * ParseError at the first line that does not fit. A line that is not blank, a # comment or a >
 * expectation is split into words by SplitWords, then CheckStatement looks up its keyword in the
 * table from Shapes and runs one ArgCheck on each argument. After that ParseScenario applies the
 * rules that depend on earlier lines: what stands before or after start, and what may come once.
 * The checks only accept or reject, so a Statement still holds its numbers and paths as text.
 */
#include "scenario/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <system_error>

namespace tavix::scenario {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Blanks separate words, and a word that holds blanks must be quoted. Inside quotes a doubled
// quote stands for one, so "say ""hi""" gives say "hi", and "" alone gives an empty quoted word.
// The quoted flag is kept because several checks treat OK and "OK" differently.
std::vector<Word> SplitWords(const std::string& line, int lineNumber) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            bool closed = false;
            for (++i; i < line.size(); ++i) {
                if (line[i] != '"') {
                    word.text += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    // The first quote of a pair is added here and the second skipped, so that it
                    // is not taken for the closing one.
                    word.text += '"';
                    ++i;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed)
                throw ParseError(lineNumber, "a quoted word is not closed");
            // Without this check "a"b would silently become two words.
            if (i < line.size() && !IsBlank(line[i]))
                throw ParseError(lineNumber, "a quoted word runs into the next word");
            // A statement is one line, so line breaks inside a text are written as <CR> and <LF>.
            // They are replaced in quoted words only; an unquoted <CR> stays as four characters.
            word.text = ReplaceAll(ReplaceAll(word.text, "<CR>", "\r"), "<LF>", "\n");
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                if (line[i] == '"')
                    throw ParseError(lineNumber, "a quote inside an unquoted word");
                word.text += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Whether the whole text is a number of type T. The runner reads the numbers it is given
// into these types, so a number they cannot hold is no number of the statement.
template <typename T> bool Reads(const std::string& s) {
    T value{};
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Both halves are needed: 12x reads as 12 without an error but stops before the x, while a
    // number too large for T is consumed whole and reported only by the error. An empty text fails
    // as well, and so does a leading plus sign or blank.
    return error == std::errc() && end == s.data() + s.size();
}

bool IsInteger(const std::string& s) {
    return Reads<int>(s);
}

// The unsigned type also turns away a minus sign, which IsInteger accepts.
bool IsCount(const std::string& s) {
    return Reads<std::uint64_t>(s);
}

bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits with at most one point among them, of a size a float holds (sizes and positions are
// read as floats).
bool IsNumber(const std::string& s) {
    std::size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
    // The digit checks reject forms from_chars would take, such as -1, 1e3 or inf. A second point
    // fails too: 1.2.3 splits into 1 and 2.3, and 2.3 is not all digits. One side of the point may
    // be empty, as in .5, but not both.
    if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty()))
        return false;
    float value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

bool IsDrive(const std::string& s) {
    // The cast is needed because isalpha is undefined for negative char values, which bytes beyond
    // ASCII can have.
    return s.size() == 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// Accepts c: and c:\dir, but not c:dir or a path with a forward slash after the drive.
bool IsPath(const std::string& s) {
    return s.size() >= 2 && IsDrive(s.substr(0, 2)) && (s.size() == 2 || s[2] == '\\');
}

// The point is allowed so that set can name its target as CONTROL.PROPERTY in one word.
bool IsName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

// Setup statements must stand before start and Play statements after it; Any may stand on either
// side.
enum class Phase { Setup, Any, Play };

// One argument's check: the text of the word, whether it was quoted; "" when it fits, else
// what was expected.
using ArgCheck = std::function<std::string(const Word&)>;

ArgCheck Path() {
    return [](const Word& w) {
        return IsPath(w.text) ? "" : "a Windows path with its drive (c:\\dir)";
    };
}
ArgCheck Drive() {
    return [](const Word& w) { return IsDrive(w.text) ? "" : "a drive (c:)"; };
}
ArgCheck Name() {
    return [](const Word& w) { return !w.quoted && IsName(w.text) ? "" : "a control name"; };
}
ArgCheck Integer() {
    return [](const Word& w) { return !w.quoted && IsInteger(w.text) ? "" : "a whole number"; };
}
ArgCheck Count() {
    return [](const Word& w) { return !w.quoted && IsCount(w.text) ? "" : "a byte count"; };
}
ArgCheck Number() {
    return [](const Word& w) { return !w.quoted && IsNumber(w.text) ? "" : "a number"; };
}
// Accepts every word, so a statement that uses it relies on the argument count alone, or on a
// further check in CheckStatement.
ArgCheck Text() {
    return [](const Word& /*word*/) { return ""; };
}
ArgCheck OneOf(std::set<std::string> words) {
    // The set is captured by value because the check lives on in the static table after this call
    // returns. Its sorted order is also the order in the message: fixed, removable and notready
    // are listed as "fixed, notready, removable".
    return [words](const Word& w) -> std::string {
        if (!w.quoted && words.count(w.text) != 0)
            return "";
        std::string list;
        for (const std::string& word : words)
            list += (list.empty() ? "" : ", ") + word;
        return "one of " + list;
    };
}

// The number of arguments runs from the size of required up to that plus the size of optional,
// with no upper limit if repeatLast is set.
struct Shape {
    Phase phase;
    std::vector<ArgCheck> required;
    std::vector<ArgCheck> optional;
    bool repeatLast; // the last argument may be repeated
};

Shape Takes(Phase phase, std::vector<ArgCheck> required, std::vector<ArgCheck> optional = {},
            bool repeatLast = false) {
    return {phase, std::move(required), std::move(optional), repeatLast};
}

ArgCheck Megabytes() {
    return [](const Word& w) {
        return w.text == "fail" || (!w.quoted && IsNumber(w.text))
                   ? ""
                   : "a number of megabytes or fail";
    };
}

ArgCheck AnswerWord() {
    // An unquoted word must be one of the four buttons, in this exact case; a quoted word passes
    // whatever it holds, even "OK".
    return [](const Word& w) {
        bool button = !w.quoted &&
                      (w.text == "OK" || w.text == "Cancel" || w.text == "Yes" || w.text == "No");
        return w.quoted || button ? "" : "OK, Cancel, Yes, No or a quoted text";
    };
}

const std::map<std::string, Shape>& Shapes() {
    // Built once, at the first call, and constant from then on, so references into it stay valid.
    // An entry that sets repeatLast needs at least one required or optional argument, since
    // CheckStatement checks the extra ones with the last check listed.
    static const std::map<std::string, Shape> shapes = {
        {"drive",
         Takes(Phase::Setup, {Drive(), OneOf({"fixed", "removable", "notready"})}, {Text()})},
        {"free", Takes(Phase::Any, {Drive(), Megabytes()})},
        {"capacity", Takes(Phase::Any, {Drive(), Count(), Count()})},
        {"filesystem", Takes(Phase::Any, {Drive(), OneOf({"fat", "exfat", "other"})})},
        {"corrupt", Takes(Phase::Any, {Path()})},
        {"windows", Takes(Phase::Setup, {Path()})},
        {"cwd", Takes(Phase::Setup, {Path()})},
        {"dir", Takes(Phase::Any, {Path()})},
        {"file", Takes(Phase::Any, {Path()}, {Count()})},
        {"attrib", Takes(Phase::Any, {Path(), OneOf({"+h", "-h", "+s", "-s"})}, {}, true)},
        {"link", Takes(Phase::Any, {Path(), Path()})},
        {"remove", Takes(Phase::Any, {Path()})},
        {"fail", Takes(Phase::Any,
                       {OneOf({"copy", "rename", "kill", "mkdir", "rmdir", "length", "query",
                               "files", "dirs", "shell"}),
                        Path()},
                       {OneOf({"always"})})},
        {"cancel", Takes(Phase::Any, {OneOf({"at"}), Path()})},
        {"shell", Takes(Phase::Any, {Integer()})},
        {"start", Takes(Phase::Any, {}, {Path()})},
        {"answer", Takes(Phase::Any, {AnswerWord()}, {}, true)},
        {"click", Takes(Phase::Play, {Name()}, {Integer()})},
        {"shiftclick", Takes(Phase::Play, {Name(), Integer()})},
        {"dblclick", Takes(Phase::Play, {Name(), Integer()})},
        {"highlight", Takes(Phase::Play, {Name(), Integer()})},
        {"select", Takes(Phase::Play, {Name(), Integer()})},
        {"keydown", Takes(Phase::Play, {Name(), Integer()}, {Integer()})},
        {"keypress", Takes(Phase::Play, {Name(), Integer()})},
        {"key", Takes(Phase::Play, {Name(), Integer()}, {Name()})},
        {"choose", Takes(Phase::Play, {Name(), Drive()})},
        {"type", Takes(Phase::Play, {Name(), Text()})},
        {"set", Takes(Phase::Play, {Name(), Text()})},
        {"resize", Takes(Phase::Play, {Name(), Number()}, {Number()})},
        {"print", Takes(Phase::Play, {Name()})},
        {"tree", Takes(Phase::Any, {Path()})},
    };
    return shapes;
}

const std::set<std::string> kSettable = {"Drive", "Path", "Text", "ListIndex", "Pattern"};

// Expects at least one word, which ParseScenario ensures by skipping blank lines before it splits.
void CheckStatement(const Statement& s) {
    const std::string& keyword = s.Keyword();
    if (s.words.front().quoted)
        throw ParseError(s.line, "a statement begins with its keyword");
    auto it = Shapes().find(keyword);
    if (it == Shapes().end())
        throw ParseError(s.line, "unknown statement " + keyword);
    const Shape& shape = it->second;
    std::size_t count = s.ArgCount();
    std::size_t most = shape.required.size() + shape.optional.size();
    if (count < shape.required.size() || (count > most && !shape.repeatLast))
        throw ParseError(s.line,
                         keyword + " takes " + std::to_string(shape.required.size()) +
                             (most > shape.required.size() || shape.repeatLast ? " or more" : "") +
                             " arguments");
    for (std::size_t i = 0; i < count; ++i) {
        // Arguments beyond the listed ones reuse the last check. For attrib c:\a +h -s, two are
        // required and none optional, so -s at index 2 is checked like +h, by required.back().
        const ArgCheck& check =
            i < shape.required.size() ? shape.required[i]
            : i < most                ? shape.optional[i - shape.required.size()]
                       : (shape.optional.empty() ? shape.required.back() : shape.optional.back());
        std::string expected = check(s.words[i + 1]);
        if (!expected.empty())
            throw ParseError(s.line, keyword + ": \"" + s.Arg(i) + "\" is not " + expected);
    }
    if (keyword == "set") {
        const std::string& target = s.Arg(0);
        // The last point separates the property, so Form1.Text1.Text sets Text on Form1.Text1. A
        // target without a point gives an empty property, which is not in kSettable; a point at
        // the very start leaves no control name.
        std::size_t dot = target.rfind('.');
        std::string property = dot == std::string::npos ? "" : target.substr(dot + 1);
        if (dot == 0 || kSettable.count(property) == 0)
            throw ParseError(s.line, "set names CONTROL.PROPERTY with a property of Drive, Path, "
                                     "Text, ListIndex or Pattern");
        // The table lets any text through as the value of set, so the one property that needs a
        // number is checked here.
        if (property == "ListIndex" && (s.words[2].quoted || !IsInteger(s.Arg(1))))
            throw ParseError(s.line, "set ListIndex takes a whole number");
    }
}

} // namespace

Scenario ParseScenario(const std::string& file, const std::string& text) {
    Scenario scenario;
    scenario.file = file;
    bool started = false;
    std::set<std::string> seenSetup;
    std::size_t begin = 0;
    // With <= a text that ends in a newline yields one more, empty line, which is skipped below.
    // Setting begin past the end of the text after the last line ends the loop.
    for (int lineNumber = 1; begin <= text.size(); ++lineNumber) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        // Files with CRLF line ends parse the same; otherwise the carriage return would stick to
        // the last word or expectation.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::string rest = line.substr(first);
        // The blank after > is required: >abc is read as a statement and fails as an unknown
        // keyword. Only that one blank is dropped, so further leading blanks and trailing ones
        // belong to the expected text. A lone > expects an empty line.
        if (rest == ">" || rest.rfind("> ", 0) == 0) {
            scenario.expectations.push_back({lineNumber, rest.size() > 2 ? rest.substr(2) : ""});
            continue;
        }

        Statement s{lineNumber, SplitWords(rest, lineNumber)};
        CheckStatement(s);
        // The lookup cannot fail, since CheckStatement has already found the keyword.
        Phase phase = Shapes().at(s.Keyword()).phase;
        // start is listed as Any in the table, so its own rule comes first. A file without start
        // still parses as long as it has no Play statement.
        if (s.Keyword() == "start") {
            if (started)
                throw ParseError(lineNumber, "start comes once");
            started = true;
        } else if (phase == Phase::Setup && started) {
            throw ParseError(lineNumber, s.Keyword() + " comes before start");
        } else if (phase == Phase::Play && !started) {
            throw ParseError(lineNumber, s.Keyword() + " comes after start");
        }

        if (s.Keyword() == "drive") {
            // Lowercased before the comparison, so C: and c: count as the same drive.
            char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(s.Arg(0)[0])));
            for (const SandboxDrive& d : scenario.drives)
                if (d.letter == letter)
                    throw ParseError(lineNumber, "drive " + s.Arg(0) + " twice");
            // The last branch can only be notready, because the table admits no fourth word.
            DriveSetup setup = s.Arg(1) == "fixed"       ? DriveSetup::Fixed
                               : s.Arg(1) == "removable" ? DriveSetup::Removable
                                                         : DriveSetup::NotReady;
            scenario.drives.push_back({letter, setup, s.ArgCount() > 2 ? s.Arg(2) : ""});
            // A drive goes into the scenario's drives and not among its statements.
            continue;
        }
        // The keyword test comes first so that only cwd and windows are recorded; other statements
        // may repeat.
        if ((s.Keyword() == "cwd" || s.Keyword() == "windows") &&
            !seenSetup.insert(s.Keyword()).second)
            throw ParseError(lineNumber, s.Keyword() + " comes once");
        scenario.statements.push_back(std::move(s));
    }
    return scenario;
}

} // namespace tavix::scenario
