/*
 * Converts path text in both directions without a system call and without state kept between
 * calls. On the way down, HostPathBelow splits a Windows path into components, resolves the dot
 * ones and passes each remaining name through AppendHostName. On the way up, WindowsPathOf swaps
 * the separators of a plain path in bulk, and otherwise sends each name through AppendWindowsName.
 * These two name functions must stay exact inverses for host names, or a listed file could not be
 * opened by the name shown.
 */
#include "linux/host_names.h"

#include "services/error.h"
#include "text/text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace tavix {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// `i` may equal the size of `text`, which compares as no match, but past it compare throws.
bool IsMarkAt(std::string_view text, std::size_t i, std::string_view mark) {
    return text.compare(i, mark.size(), mark) == 0;
}

// Turns every "/" of `text` into "\", a block at a time: the host paths of a deep walk are
// long, and a byte-by-byte loop over them showed in its profile.
void SwapSeparators(char* text, std::size_t size) {
    // XOR with this value turns one separator into the other: 0x2F ^ 0x73 = 0x5C.
    constexpr unsigned char kSwap = '/' ^ '\\';
    std::size_t at = 0;
    for (; at + sizeof(ByteBlock) <= size; at += sizeof(ByteBlock)) {
        ByteBlock block;
        std::memcpy(&block, text + at, sizeof block);
        // The comparison yields all ones in each byte that holds "/" and zero elsewhere, so the
        // mask leaves the other bytes unchanged.
        block ^= reinterpret_cast<ByteBlock>(block == '/') & kSwap;
        std::memcpy(text + at, &block, sizeof block);
    }
    for (; at < size; ++at)
        if (text[at] == '/')
            text[at] = '\\';
}

} // namespace

void AppendHostName(std::string& out, std::string_view windowsName) {
    // Both marks begin with the same byte, so a name without it holds neither.
    if (windowsName.find(kBackslashStandIn[0]) == std::string_view::npos) {
        out += windowsName;
        return;
    }
    const std::size_t mark = kBackslashStandIn.size();
    for (std::size_t i = 0; i < windowsName.size();) {
        // An escape and the mark after it are consumed as a pair; otherwise an escaped U+F05C
        // would become a "\". U+F05D U+F05D U+F05C thus gives U+F05D and then "\". The first test
        // also keeps `i + mark` within the name.
        if (IsMarkAt(windowsName, i, kStandInEscape) &&
            (IsMarkAt(windowsName, i + mark, kBackslashStandIn) ||
             IsMarkAt(windowsName, i + mark, kStandInEscape))) {
            out += windowsName.substr(i + mark, mark);
            i += 2 * mark;
        } else if (IsMarkAt(windowsName, i, kBackslashStandIn)) {
            out += '\\';
            i += mark;
        } else {
            out += windowsName[i++];
        }
    }
}

void AppendWindowsName(std::string& out, std::string_view hostName) {
    if (!ChangesInWindowsForm(hostName)) {
        out += hostName;
        return;
    }
    const std::size_t mark = kBackslashStandIn.size();
    for (std::size_t i = 0; i < hostName.size();) {
        if (hostName[i] == '\\') {
            out += kBackslashStandIn;
            ++i;
        } else if (IsMarkAt(hostName, i, kBackslashStandIn) ||
                   IsMarkAt(hostName, i, kStandInEscape)) {
            out += kStandInEscape;
            out += hostName.substr(i, mark);
            i += mark;
        } else {
            // Other characters that share the marks' first byte also get here, and are copied
            // unchanged byte by byte.
            out += hostName[i++];
        }
    }
}

std::string WindowsName(std::string_view hostName) {
    std::string out;
    out.reserve(hostName.size());
    AppendWindowsName(out, hostName);
    return out;
}

char DesignatorLetter(std::string_view path) {
    if (path.size() < 2 || path[1] != ':')
        return 0;
    unsigned char c = static_cast<unsigned char>(path[0]);
    // isalpha follows the locale and may accept bytes above ASCII, hence the second test.
    if (!std::isalpha(c) || c >= 0x80)
        return 0;
    return static_cast<char>(std::tolower(c));
}

// `hostRoot` must not be empty, since its last byte is read before a name is added. ".." is
// resolved on the text alone, so links play no part in it.
std::string HostPathBelow(std::string_view hostRoot, std::string_view rest,
                          const std::string& windowsPath) {
    std::string host(hostRoot);
    const std::size_t rootLength = host.size();
    if (rest.size() == 1 && IsSeparator(rest[0]))
        return host;
    // Every component is preceded by a separator, the first one by the root's.
    for (std::size_t i = 0; i < rest.size();) {
        ++i;
        std::size_t end = i;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        std::string_view name = rest.substr(i, end - i);
        i = end;
        // A doubled separator, or one at the end, leaves an empty part, which Windows drops.
        if (name.empty())
            continue;
        if (name.find('\0') != std::string_view::npos)
            throw Error(ErrorKind::InvalidName, windowsPath, "NUL in a name");
        if (name == ".")
            continue;
        if (name == "..") {
            // With root "/mnt/c", "/mnt/c/a/b" is cut at 8 to "/mnt/c/a". With root "/", "/a"
            // would be cut at 0, and the maximum keeps the "/".
            if (host.size() > rootLength)
                host.erase(std::max(NameOffset(host) - 1, rootLength));
            continue;
        }
        if (host.back() != '/')
            host += '/';
        AppendHostName(host, name);
    }
    return host;
}

std::string WindowsPathOf(char letter, std::string_view hostPath, std::size_t rootLength) {
    std::string out{letter, ':', '\\'};
    std::string_view below = hostPath.substr(rootLength);
    // The separator is there after a root such as "/mnt/c", but not after "/", whose length
    // already includes it.
    if (!below.empty() && below.front() == '/')
        below.remove_prefix(1);
    out.reserve(3 + below.size());
    if (!ChangesInWindowsForm(below)) {
        // No name on the way needs an escape: the path is its host form with the separators
        // swapped, made in one pass however deep it lies.
        if (!below.empty() && below.back() == '/')
            below.remove_suffix(1);
        const std::size_t at = out.size();
        out += below;
        SwapSeparators(out.data() + at, below.size());
        return out;
    }
    for (std::size_t begin = 0; begin < below.size();) {
        std::size_t end = std::min(below.find('/', begin), below.size());
        if (begin > 0)
            out += '\\';
        AppendWindowsName(out, below.substr(begin, end - begin));
        begin = end + 1;
    }
    return out;
}

// A path that ends with "/" gives its own size, an empty name.
std::size_t NameOffset(std::string_view hostPath) {
    std::size_t slash = hostPath.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string HostChildPath(std::string_view hostFolder, std::string_view hostName) {
    std::string path;
    path.reserve(hostFolder.size() + 1 + hostName.size());
    path += hostFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += hostName;
    return path;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace tavix
