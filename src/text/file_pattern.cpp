#include "text/file_pattern.h"

#include "text/text.h"

namespace tavix {

namespace {

constexpr char32_t kAny = U'?';

std::u32string_view Trim(std::u32string_view s) {
    while (!s.empty() && s.front() == U' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == U' ')
        s.remove_suffix(1);
    return s;
}

// Does `piece` match `name` at position `at` ("?" matches any one character)?
bool PieceAt(const std::u32string& name, std::size_t at, const std::u32string& piece) {
    if (at + piece.size() > name.size())
        return false;
    for (std::size_t k = 0; k < piece.size(); ++k)
        if (piece[k] != kAny && piece[k] != name[at + k])
            return false;
    return true;
}

} // namespace

FilePattern::Glob FilePattern::Compile(std::u32string_view pattern) {
    Glob g;
    // "*.*" is every file, also one without a dot, as on Windows.
    if (pattern == U"*.*" || pattern == U"*") {
        g.matchesAll = true;
        return g;
    }
    g.anchoredStart = pattern.front() != U'*';
    g.anchoredEnd = pattern.back() != U'*';
    std::u32string piece;
    for (char32_t c : pattern) {
        if (c == U'*') {
            if (!piece.empty())
                g.pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
            ++g.minLength;
        }
    }
    if (!piece.empty() || g.pieces.empty())
        g.pieces.push_back(std::move(piece));
    return g;
}

bool FilePattern::Glob::Matches(const std::u32string& name) const {
    if (matchesAll)
        return true;
    if (name.size() < minLength)
        return false;
    std::size_t first = 0, last = pieces.size();
    std::size_t begin = 0, end = name.size();
    if (anchoredStart) {
        if (!PieceAt(name, 0, pieces[0]))
            return false;
        begin = pieces[0].size();
        first = 1;
        if (pieces.size() == 1 && anchoredEnd)
            return name.size() == pieces[0].size();
    }
    if (anchoredEnd && last > first) {
        const std::u32string& tail = pieces[last - 1];
        if (tail.size() > end - begin || !PieceAt(name, end - tail.size(), tail))
            return false;
        end -= tail.size();
        --last;
    }
    // Between stars, taking each piece at its leftmost place is always right: a later place
    // could only leave less room for the pieces after it.
    for (std::size_t p = first; p < last; ++p) {
        const std::u32string& piece = pieces[p];
        std::size_t at = begin;
        while (at + piece.size() <= end && !PieceAt(name, at, piece))
            ++at;
        if (at + piece.size() > end)
            return false;
        begin = at + piece.size();
    }
    return true;
}

FilePattern::FilePattern(std::string_view pattern) {
    std::u32string folded = DecodeLossless(FoldCase(pattern));
    std::u32string_view rest = folded;
    while (true) {
        std::size_t cut = rest.find(U';');
        std::u32string_view one = Trim(rest.substr(0, cut));
        // An empty alternative ("*.txt;" while the next one is typed) adds nothing.
        if (!one.empty()) {
            globs_.push_back(Compile(one));
            matchesAll_ = matchesAll_ || globs_.back().matchesAll;
        }
        if (cut == std::u32string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    // An emptied box shows every file rather than none while the user types a new pattern.
    if (globs_.empty())
        matchesAll_ = true;
}

bool FilePattern::Matches(std::string_view name) const {
    if (matchesAll_)
        return true;
    std::u32string folded = DecodeLossless(FoldCase(name));
    for (const auto& g : globs_)
        if (g.Matches(folded))
            return true;
    return false;
}

} // namespace tavix
