#pragma once
// File-name patterns as the Windows file list knows them: "*" any run of characters, "?" one
// character, compared without regard to case; "*.*" and "*" list every file; several patterns
// may be given separated by ";", blanks around each ignored and empty ones left out; a pattern
// with none at all (an emptied box) lists every file too. Matching takes time linear in the
// pattern to compile and at most quadratic in the name (names are short) whatever the pattern
// holds.

#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class FilePattern {
public:
    explicit FilePattern(std::string_view pattern = "*.*");
    bool Matches(std::string_view name) const;

private:
    struct Glob {
        // Runs of literal characters and "?" between stars; `anchoredStart`/`anchoredEnd` say
        // whether the pattern begins / ends without a star.
        std::vector<std::u32string> pieces;
        bool anchoredStart = true;
        bool anchoredEnd = true;
        std::size_t minLength = 0;
        bool matchesAll = false;
        bool Matches(const std::u32string& name) const;
    };
    // One alternative of the pattern, not empty.
    static Glob Compile(std::u32string_view pattern);
    std::vector<Glob> globs_;
    bool matchesAll_ = false;
};

} // namespace tavix
