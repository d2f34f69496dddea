// Fuzzes the translation between Windows paths and host paths, which never touches the disk,
// and the joining of Windows paths. The input's first byte picks a drive; the rest is read as
// a Windows path below that drive, as a host path, and as a folder and a name split at the
// first NUL.
//
// The properties: a Windows path never leads above its drive's root and never into a name the
// program did not spell; every host name comes back as itself through its Windows name (so a
// file shown is the file acted on); the service's Windows path of a host path is the one below
// the longest drive root that holds it, and leads back to it; a joined path has no doubled
// separator and its parent folder is the folder it was joined from.

#include "fuzz_check.h"
#include "linux/host_names.h"
#include "linux/linux_file_system.h"
#include "services/error.h"
#include "text/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tavix::fuzz::Shown;

struct Drive {
    char letter;
    const char* root;
};

// Roots that hold one another, so that the longest prefix decides; "/rs" is no folder of "/r".
constexpr Drive kDrives[] = {{'c', "/"}, {'d', "/r"}, {'e', "/r/s"}, {'f', "/rs"}};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool HasDoubledSeparator(std::string_view path) {
    for (std::size_t i = 1; i < path.size(); ++i)
        if (IsSeparator(path[i - 1]) && IsSeparator(path[i]))
            return true;
    return false;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

std::string HostName(std::string_view windowsName) {
    std::string host;
    tavix::AppendHostName(host, windowsName);
    return host;
}

std::string Below(std::string_view root, const std::vector<std::string>& names) {
    std::string host(root);
    for (const std::string& name : names) {
        if (host.back() != '/')
            host += '/';
        host += name;
    }
    return host;
}

// Whether a Windows name holds the escape before something it does not escape; such a name
// stands for a host name that is shown otherwise.
bool HasLoneEscape(std::string_view name) {
    const std::size_t mark = tavix::kStandInEscape.size();
    for (std::size_t at = name.find(tavix::kStandInEscape); at != std::string_view::npos;
         at = name.find(tavix::kStandInEscape, at + 2 * mark)) {
        std::string_view next = name.substr(at + mark, mark);
        if (next != tavix::kBackslashStandIn && next != tavix::kStandInEscape)
            return true;
    }
    return false;
}

// A Windows path below a drive: it fails exactly on a NUL in a name, and otherwise names, below
// the root, the names it spelled with "." and ".." applied; an empty name (a doubled or a
// trailing separator) is dropped, as Windows drops it.
void CheckWindowsToHost(const Drive& drive, std::string_view text) {
    std::string rest(text);
    if (rest.empty() || !IsSeparator(rest[0]))
        rest.insert(0, "\\");
    std::vector<std::string> kept;
    bool invalid = false;
    if (rest.size() > 1) {
        std::string_view names = std::string_view(rest).substr(1);
        std::size_t begin = 0;
        while (begin <= names.size()) {
            std::size_t end = names.find_first_of("\\/", begin);
            if (end == std::string_view::npos)
                end = names.size();
            std::string_view name = names.substr(begin, end - begin);
            begin = end + 1;
            if (name.find('\0') != std::string_view::npos)
                invalid = true;
            else if (name.empty())
                continue;
            else if (name == "..") {
                if (!kept.empty())
                    kept.pop_back();
            } else if (name != ".") {
                kept.emplace_back(name);
            }
        }
    }

    std::string host;
    try {
        host = tavix::HostPathBelow(drive.root, rest, rest);
    } catch (const tavix::Error& error) {
        FUZZ_CHECK(invalid && error.Kind() == tavix::ErrorKind::InvalidName,
                   "HostPathBelow(" + Shown(drive.root) + ", " + Shown(rest) + ") failed");
        return;
    }
    const std::string where =
        "HostPathBelow(" + Shown(drive.root) + ", " + Shown(rest) + ") = " + Shown(host);
    FUZZ_CHECK(!invalid, where);

    std::vector<std::string> hostNames;
    for (const std::string& name : kept)
        hostNames.push_back(HostName(name));
    FUZZ_CHECK(host == Below(drive.root, hostNames), where);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::string& name = hostNames[i];
        FUZZ_CHECK(!name.empty() && name != "." && name != ".." &&
                       name.find('/') == std::string::npos,
                   where + ", name " + Shown(name));
        // Only the stand-in and its escape are translated; a name without either is the same
        // in both forms.
        if (kept[i].find(tavix::kBackslashStandIn) == std::string::npos &&
            kept[i].find(tavix::kStandInEscape) == std::string::npos)
            FUZZ_CHECK(name == kept[i], where + ", name " + Shown(name));
    }
    // The path the program spelled is the path it is shown back.
    std::string spelled{drive.letter, ':', '\\'};
    bool lone = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        spelled += (i > 0 ? "\\" : "") + kept[i];
        lone = lone || HasLoneEscape(kept[i]);
    }
    const std::string shown =
        tavix::WindowsPathOf(drive.letter, host, std::string_view(drive.root).size());
    if (!lone)
        FUZZ_CHECK(shown == spelled, where + " is shown as " + Shown(shown));
}

// A host path below a drive root: its Windows path has the drive's designator, one separator
// between names, and leads back to exactly that host path.
void CheckHostToWindows(const Drive& drive, std::string_view text) {
    std::vector<std::string> names;
    for (std::string_view part : Split(text, '/')) {
        if (part.empty() || part == "." || part == "..")
            continue;
        std::string name(part);
        for (char& c : name)
            if (c == '\0')
                c = '?';
        names.push_back(std::move(name));
    }
    const std::string root = drive.root;
    const std::string host = Below(root, names);
    const std::string windows = tavix::WindowsPathOf(drive.letter, host, root.size());
    const std::string where = "WindowsPathOf(" + Shown(host) + ") = " + Shown(windows);
    FUZZ_CHECK(windows.compare(0, 3, std::string{drive.letter, ':', '\\'}) == 0, where);
    FUZZ_CHECK(tavix::DesignatorLetter(windows) == drive.letter, where);
    FUZZ_CHECK(!HasDoubledSeparator(windows), where);
    FUZZ_CHECK(names.empty() || windows.back() != '\\', where);
    std::string back;
    try {
        back = tavix::HostPathBelow(root, std::string_view(windows).substr(2), windows);
    } catch (const tavix::Error&) {
        FUZZ_CHECK(false, where + " cannot be translated back");
    }
    FUZZ_CHECK(back == host, where + " leads back to " + Shown(back));

    for (const std::string& name : names) {
        const std::string shown = tavix::WindowsName(name);
        FUZZ_CHECK(shown.find_first_of("\\/") == std::string::npos, Shown(shown));
        FUZZ_CHECK(HostName(shown) == name,
                   "host name " + Shown(name) + " comes back as " + Shown(HostName(shown)));
    }
}

// The service's Windows path of any absolute host path (doubled and trailing slashes as a user
// may write them in a setting) is below the longest drive root that holds it, and the file it
// names is that host path.
void CheckServiceWindowsPath(std::string_view text) {
    static tavix::LinuxFileSystem fs([] {
        tavix::LinuxFileSystemOptions options;
        options.drives.emplace();
        for (const Drive& d : kDrives)
            options.drives->push_back({d.letter, tavix::DriveKind::Fixed, d.root, ""});
        options.currentDirectory = "c:\\";
        return options;
    }());
    std::string host = "/";
    std::vector<std::string> names;
    for (std::string_view part : Split(text, '/')) {
        std::string name(part == "." || part == ".." ? "_" : part);
        for (char& c : name)
            if (c == '\0')
                c = '?';
        if (!name.empty())
            names.push_back(name);
        host += name + "/";
    }
    host.pop_back();
    const std::string plain = Below("/", names);

    const Drive* best = nullptr;
    for (const Drive& d : kDrives) {
        const std::string_view root = d.root;
        const bool holds = root == "/" || plain == root ||
                           (plain.size() > root.size() &&
                            plain.compare(0, root.size(), root) == 0 && plain[root.size()] == '/');
        if (holds && (best == nullptr || root.size() > std::string_view(best->root).size()))
            best = &d;
    }
    std::optional<std::string> windows = fs.WindowsPath(host);
    const std::string where =
        "WindowsPath(" + Shown(host) + ") = " + Shown(windows.value_or("none"));
    FUZZ_CHECK(windows && tavix::DesignatorLetter(*windows) == best->letter, where);
    FUZZ_CHECK(!HasDoubledSeparator(*windows), where);
    std::string back;
    try {
        back = tavix::HostPathBelow(best->root, std::string_view(*windows).substr(2), *windows);
    } catch (const tavix::Error&) {
        FUZZ_CHECK(false, where + " cannot be translated back");
    }
    FUZZ_CHECK(back == plain, where + " leads back to " + Shown(back));
}

// A folder path as the directory lists hold it: a designator and its root, or names below it
// without a separator at the end.
bool IsFolderPath(std::string_view dir) {
    if (dir.size() < 3 || tavix::DesignatorLetter(dir) == 0 || dir[2] != '\\')
        return false;
    if (dir.size() == 3)
        return true;
    return dir.back() != '\\' && !HasDoubledSeparator(dir) && dir.find('/') == std::string::npos;
}

// The folders the program joins names to come from the service, which writes "\" and never
// ends a folder with "/"; the names come from listings and dialogs.
void CheckJoin(std::string_view dir, std::string_view name) {
    const std::string joined = tavix::JoinPath(dir, name);
    const std::string where =
        "JoinPath(" + Shown(dir) + ", " + Shown(name) + ") = " + Shown(joined);
    const bool endsWithSeparator = !dir.empty() && dir.back() == '\\';
    FUZZ_CHECK(joined == std::string(dir) + (endsWithSeparator ? "" : "\\") + std::string(name),
               where);
    if (!HasDoubledSeparator(dir) && !HasDoubledSeparator(name) &&
        (dir.empty() || dir.back() != '/') && (name.empty() || !IsSeparator(name.front())))
        FUZZ_CHECK(!HasDoubledSeparator(joined), where);
    if (IsFolderPath(dir) && !name.empty() && name.find_first_of("\\/") == std::string::npos)
        FUZZ_CHECK(tavix::ParentFolder(joined) == dir,
                   where + ", its folder " + Shown(tavix::ParentFolder(joined)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Drive& drive = kDrives[data[0] % std::size(kDrives)];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckWindowsToHost(drive, text);
    CheckHostToWindows(drive, text);
    CheckServiceWindowsPath(text);
    std::size_t cut = text.find('\0');
    if (cut == std::string_view::npos)
        CheckJoin(text, "a.txt");
    else
        CheckJoin(text.substr(0, cut), text.substr(cut + 1));
    return 0;
}
