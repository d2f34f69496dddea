#pragma once
// The translation between Windows paths and host paths, without touching the disk.
//
// A Windows path is a drive designator and components separated by "\" (or "/", which Windows
// accepts too). A host name may hold a "\", which the program would take for a separator: it is
// shown as U+F05C, a private-use character, and mapped back on the way down. A host name can
// hold U+F05C itself (a name is any bytes), so a U+F05C of the host name is shown escaped by
// U+F05D, and so is a U+F05D: "a\b" and "a<U+F05C>b" stay two names, and the file shown is the
// file acted on. Every other byte, valid UTF-8 or not, passes untouched, so every host name
// round-trips. A U+F05D that escapes nothing stands for itself.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavix {

// The UTF-8 form of U+F05C, the stand-in for a "\" inside a host name.
inline constexpr std::string_view kBackslashStandIn = "\xEF\x81\x9C";
// The UTF-8 form of U+F05D, written before a U+F05C or U+F05D that is part of the host name.
inline constexpr std::string_view kStandInEscape = "\xEF\x81\x9D";

// Appends the host form of one Windows path component to `out`.
void AppendHostName(std::string& out, std::string_view windowsName);
// Whether a host name is written otherwise as a Windows name: it holds a "\" or a byte that
// may begin either mark. Most names do not, and are taken as they are.
inline bool ChangesInWindowsForm(std::string_view hostName) {
    // Two searches of one byte each, which the C library does many bytes at a time, where a
    // search for either byte tests every byte against both: paths of a deep walk are long.
    return hostName.find('\\') != std::string_view::npos ||
           hostName.find('\xEF') != std::string_view::npos;
}
// Appends the Windows form of one host name to `out`.
void AppendWindowsName(std::string& out, std::string_view hostName);
std::string WindowsName(std::string_view hostName);

// The drive letter (lower case) of a path that begins with a designator ("C:", "c:\x"), or 0.
char DesignatorLetter(std::string_view path);

// The host path of the components of `rest` below the host folder `hostRoot`. `rest` is the part
// of a Windows path after its designator and begins with a separator. "." components are
// dropped and ".." goes to the parent, never above the root. Throws InvalidName (naming
// `windowsPath`) for an empty component, which is a separator doubled or at the end of a name,
// and for a NUL byte; the root's own separator is no component.
std::string HostPathBelow(std::string_view hostRoot, std::string_view rest,
                          const std::string& windowsPath);

// The Windows path of `hostPath`, whose first `rootLength` bytes are the host root of drive
// `letter`: lower-case designator, "\" at the end only for the root.
std::string WindowsPathOf(char letter, std::string_view hostPath, std::size_t rootLength);

// Where the last component of a host path begins (after the last "/").
std::size_t NameOffset(std::string_view hostPath);

// A host folder and a host name joined with "/", the separator added only when the folder does
// not already end with one (the root "/" does).
std::string HostChildPath(std::string_view hostFolder, std::string_view hostName);

// A host path without the "/" at its end, but "/" itself.
std::string WithoutTrailingSlashes(std::string path);

} // namespace tavix
