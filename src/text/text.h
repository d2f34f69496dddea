#pragma once
// Text helpers shared by every part of the program: paths, case-insensitive comparison, the
// listing order. Texts are UTF-8 where they are valid; bytes that are not valid UTF-8 are kept
// and compared as they are.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// A directory path and a name joined with "\", the separator added only when the path does not
// already end with one ("c:\" + "a" is "c:\a", "c:\d" + "a" is "c:\d\a").
std::string JoinPath(std::string_view dir, std::string_view name);

// The folder that holds path, as a directory list gives it (a root's "\" kept); "" for a root.
std::string ParentFolder(std::string_view path);

// Whether path is a drive designator alone ("d:"), which names that drive's current directory.
bool IsBareDesignator(std::string_view path);

// Whether a directory list's Path is the root of the drive a selector shows: Path equals Drive
// followed by "\", without regard to case.
bool IsRootOf(std::string_view path, std::string_view drive);

// Sixteen bytes that the compiler's vector extension works on at once, on every target: the
// passes over whole paths, which grow long in a deep walk, go a block at a time. A comparison of
// two blocks gives all ones in each lane where it holds.
using ByteBlock = unsigned char __attribute__((vector_size(16)));

// Case folding: each UTF-8 character mapped to its simple lower-case form; other bytes kept.
std::string FoldCase(std::string_view text);
// A hash of a path for the tables keyed by whole paths: its length and its last 64 bytes, where
// the paths of one tree differ, so that a lookup deep in a tree does not read the whole path
// (paths that differ only further up share a hash, and are told apart by their comparison).
struct PathHash {
    using is_transparent = void; // a table keyed by strings is searched by views
    std::size_t operator()(std::string_view path) const {
        constexpr std::size_t kTail = 64;
        const std::string_view tail = path.substr(path.size() > kTail ? path.size() - kTail : 0);
        return std::hash<std::string_view>{}(tail) ^ (path.size() * 0x9E3779B97F4A7C15ULL);
    }
};
bool EqualsNoCase(std::string_view a, std::string_view b);
// A stricter folding, for names on a file system that ignores case: each character mapped to
// its simple upper-case form, as FAT and exFAT compare names, and that folded as FoldCase folds
// it. Names that either comparison takes for one come out equal: "s" and the long s, "i" and the
// dotless i, as well as "A" and "a".
std::string FoldCaseFully(std::string_view text);

// The order of directory and file lists: by name folded to lower case, byte by byte, ties broken
// by the unfolded bytes.
bool ListsBefore(std::string_view a, std::string_view b);
// Sorts names in that order; folds each name once at most, and a name of ASCII alone never.
void SortForListing(std::vector<std::string>& names);
void SortForListing(std::vector<std::string_view>& names);

// Splits a UTF-8 text into code points; a byte that does not begin a valid sequence becomes
// 0xDC00 + byte, which no valid text holds, so every input round-trips.
std::u32string DecodeLossless(std::string_view text);

} // namespace tavix
