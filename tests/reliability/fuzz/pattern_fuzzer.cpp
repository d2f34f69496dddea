// Fuzzes the file-name pattern of the file lists. The input's first line is a pattern, each
// further line a name. The pattern is compiled once and must answer for every name exactly as
// a plain reference matcher does, whatever the pattern holds, and without regard to case.

#include "fuzz_check.h"
#include "text/file_pattern.h"
#include "text/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tavix::fuzz::Shown;

constexpr std::size_t kMostNames = 16;

// Whether a whole name matches one pattern ("*" any run, "?" one character, anything else
// itself), by the textbook table: after each pattern character, which prefixes of the name the
// pattern read so far can match. No cleverness, so nothing to get wrong.
bool GlobMatches(const std::u32string& pattern, const std::u32string& name) {
    std::vector<char> reach(name.size() + 1, 0), next(name.size() + 1, 0);
    reach[0] = 1;
    for (char32_t p : pattern) {
        if (p == U'*') {
            char any = 0;
            for (std::size_t j = 0; j <= name.size(); ++j) {
                any = static_cast<char>(any | reach[j]);
                next[j] = any;
            }
        } else {
            next[0] = 0;
            for (std::size_t j = 1; j <= name.size(); ++j)
                next[j] = static_cast<char>(reach[j - 1] && (p == U'?' || p == name[j - 1]));
        }
        reach.swap(next);
    }
    return reach[name.size()] != 0;
}

// The alternatives of a pattern text: split at ";", blanks around each removed, empty ones
// left out.
std::vector<std::u32string> Alternatives(std::string_view pattern) {
    std::u32string folded = tavix::DecodeLossless(tavix::FoldCase(pattern));
    std::vector<std::u32string> alternatives;
    std::size_t begin = 0;
    while (begin <= folded.size()) {
        std::size_t end = folded.find(U';', begin);
        if (end == std::u32string::npos)
            end = folded.size();
        std::u32string one = folded.substr(begin, end - begin);
        while (!one.empty() && one.front() == U' ')
            one.erase(0, 1);
        while (!one.empty() && one.back() == U' ')
            one.pop_back();
        if (!one.empty())
            alternatives.push_back(one);
        begin = end + 1;
    }
    return alternatives;
}

// A pattern with no alternative at all (an emptied box) lists every file, and so does "*.*",
// also for a name without a dot.
bool ReferenceMatches(const std::vector<std::u32string>& alternatives, std::string_view name) {
    if (alternatives.empty())
        return true;
    std::u32string folded = tavix::DecodeLossless(tavix::FoldCase(name));
    for (const std::u32string& one : alternatives)
        if (one == U"*.*" || GlobMatches(one, folded))
            return true;
    return false;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void CheckName(const tavix::FilePattern& compiled, std::string_view pattern,
               const std::vector<std::u32string>& alternatives, std::string_view name) {
    const bool matches = compiled.Matches(name);
    FUZZ_CHECK(matches == ReferenceMatches(alternatives, name),
               "pattern " + Shown(pattern) + " name " + Shown(name) +
                   (matches ? " matches" : " does not match"));
    FUZZ_CHECK(compiled.Matches(AsciiUpper(name)) == matches,
               "pattern " + Shown(pattern) + " tells " + Shown(name) + " from its upper case");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\n');
    std::string_view pattern = input.substr(0, cut);
    const tavix::FilePattern compiled{pattern};
    const std::vector<std::u32string> alternatives = Alternatives(pattern);

    // The pattern itself is a telling name: an alternative matches its own text, since "*"
    // and "?" match themselves and every other character is literal.
    if (pattern.find(';') == std::string_view::npos)
        CheckName(compiled, pattern, alternatives, pattern);
    std::size_t names = 0;
    while (cut != std::string_view::npos && names++ < kMostNames) {
        std::size_t begin = cut + 1;
        cut = input.find('\n', begin);
        CheckName(compiled, pattern, alternatives, input.substr(begin, cut - begin));
    }
    return 0;
}
