#include "text/text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace tavix {

std::string JoinPath(std::string_view dir, std::string_view name) {
    // Sized once: a copy of the folder grown by the separator would be made twice, and the
    // paths of a deep walk are long.
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path += dir;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

std::string ParentFolder(std::string_view path) {
    if (path.size() <= 3)
        return {};
    std::size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos)
        return {};
    return std::string(path.substr(0, cut == 2 ? 3 : cut));
}

bool IsBareDesignator(std::string_view path) {
    return path.size() == 2 && path[1] == ':';
}

bool IsRootOf(std::string_view path, std::string_view drive) {
    if (path.size() != drive.size() + 1 || path.back() != '\\')
        return false;
    return EqualsNoCase(path.substr(0, drive.size()), drive);
}

namespace {

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when it is not valid.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& out) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// towlower's and towupper's answers depend on the locale; a UTF-8 locale of our own keeps them
// the same whatever the user's settings are.
locale_t Utf8Locale() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return utf8;
}

char32_t LowerOf(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    if (Utf8Locale() == nullptr)
        return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), Utf8Locale()));
}

char32_t UpperOf(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    if (Utf8Locale() == nullptr)
        return cp;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), Utf8Locale()));
}

// Each character of a text mapped by `map`; bytes that are not valid UTF-8 kept.
template <typename Map> std::string MapCharacters(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) {
            out += text[i];
            ++i;
        } else {
            AppendUtf8(out, map(cp));
            i += len;
        }
    }
    return out;
}

} // namespace

std::u32string DecodeLossless(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) {
            out += static_cast<char32_t>(0xDC00 + static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out += cp;
            i += len;
        }
    }
    return out;
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes as one word, with their ASCII capitals lowered; every other byte, one of 0x80 and
// above too, stays as it is.
std::uint64_t Lowered(std::uint64_t word) {
    // Bit 7 of each byte of low + 0x3F is set from 'A' on, of low + 0x25 beyond 'Z'; no sum
    // carries into the next byte.
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t upper =
        (low + 0x3F3F3F3F3F3F3F3FULL) & ~(low + 0x2525252525252525ULL) & ~word & kHighBits;
    return word | (upper >> 2);
}

// The eight bytes at `bytes`, lowered.
std::uint64_t LoweredWord(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return Lowered(word);
}

} // namespace

std::string FoldCase(std::string_view text) {
    // Names and paths are mostly ASCII: such a text is folded sixteen bytes at a time in the
    // compiler's vectors, then eight (the paths of a deep walk are long); only another text goes
    // character by character.
    std::string out(text);
    ByteBlock seenInBlocks{};
    std::size_t at = 0;
    for (; at + sizeof(ByteBlock) <= out.size(); at += sizeof(ByteBlock)) {
        ByteBlock block;
        std::memcpy(&block, out.data() + at, sizeof block);
        seenInBlocks |= block;
        block += reinterpret_cast<ByteBlock>((block >= 'A') & (block <= 'Z')) & ('a' - 'A');
        std::memcpy(out.data() + at, &block, sizeof block);
    }
    std::uint64_t seen = 0;
    for (std::size_t lane = 0; lane < sizeof(ByteBlock); ++lane)
        seen |= seenInBlocks[lane];
    for (; at + 8 <= out.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, out.data() + at, 8);
        seen |= word;
        word = Lowered(word);
        std::memcpy(out.data() + at, &word, 8);
    }
    for (; at < out.size(); ++at) {
        const auto b = static_cast<unsigned char>(out[at]);
        seen |= b;
        if (b >= 'A' && b <= 'Z')
            out[at] = static_cast<char>(b + 32);
    }
    if ((seen & kHighBits) == 0)
        return out;
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) {
            out += static_cast<char>(b);
            ++i;
        } else {
            AppendUtf8(out, LowerOf(cp));
            i += len;
        }
    }
    return out;
}

std::string FoldCaseFully(std::string_view text) {
    return MapCharacters(text, [](char32_t cp) { return LowerOf(UpperOf(cp)); });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // Paths are mostly ASCII: they are compared in place up to the first byte that is not,
    // and only the rest is folded (a character such as the Kelvin sign folds onto an ASCII
    // letter, so the rest cannot be judged byte by byte).
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80)
            break;
        if (lower(x) != lower(y))
            return false;
    }
    return FoldCase(a.substr(i)) == FoldCase(b.substr(i));
}

bool ListsBefore(std::string_view a, std::string_view b) {
    std::string fa = FoldCase(a), fb = FoldCase(b);
    if (fa != fb)
        return fa < fb;
    return a < b;
}

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The first eight bytes of a key lowered, the bytes beyond its end taken for 0, as a number that
// orders as the bytes do.
std::uint64_t LoweredPrefix(std::string_view key) {
    char bytes[8] = {};
    std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 8));
    const std::uint64_t word = LoweredWord(bytes);
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(word);
    return word;
}

// Compares two keys byte by byte with their ASCII capitals lowered. A folded key is unchanged by
// the lowering (folding leaves no capital behind), and an ASCII name lowered is its folding, so
// the comparison is that of the foldings without a copy of the names of ASCII alone.
int CompareLowered(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    // Most pairs of a sort differ in their first eight bytes, and tell at one comparison.
    const std::uint64_t prefixA = LoweredPrefix(a);
    const std::uint64_t prefixB = LoweredPrefix(b);
    if (prefixA != prefixB)
        return prefixA < prefixB ? -1 : 1;
    // The names of one folder often share a long beginning: it is passed eight bytes at a time,
    // up to the first word that differs once lowered, in which the bytes then tell.
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = std::min<std::size_t>(common, 8);
    while (i + 8 <= common && LoweredWord(a.data() + i) == LoweredWord(b.data() + i))
        i += 8;
    for (; i < common; ++i) {
        const auto x = lower(static_cast<unsigned char>(a[i]));
        const auto y = lower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void SortForListing(std::vector<std::string_view>& names) {
    // The foldings of the names that need one, all made before any is pointed at.
    std::vector<std::string> foldings;
    for (std::string_view name : names)
        if (!IsAscii(name))
            foldings.push_back(FoldCase(name));
    const auto before = [](std::string_view keyA, std::string_view a, std::string_view keyB,
                           std::string_view b) {
        const int order = CompareLowered(keyA, keyB);
        return order != 0 ? order < 0 : a < b;
    };
    if (foldings.empty()) {
        // Every name is its own key: no room is taken beside the names.
        std::sort(names.begin(), names.end(),
                  [&](std::string_view a, std::string_view b) { return before(a, a, b, b); });
        return;
    }
    struct Keyed {
        std::string_view key;
        std::string_view name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    std::size_t folded = 0;
    for (std::string_view name : names)
        keyed.push_back({IsAscii(name) ? name : std::string_view(foldings[folded++]), name});
    std::sort(keyed.begin(), keyed.end(),
              [&](const Keyed& x, const Keyed& y) { return before(x.key, x.name, y.key, y.name); });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = keyed[i].name;
}

void SortForListing(std::vector<std::string>& names) {
    std::vector<std::string_view> views(names.begin(), names.end());
    SortForListing(views);
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::string_view name : views)
        sorted.emplace_back(name);
    names = std::move(sorted);
}

} // namespace tavix
