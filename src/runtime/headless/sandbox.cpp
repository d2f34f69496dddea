/*
 * Turns the drives of a scenario into folders under one temporary root and translates paths both
 * ways between them and the host. The constructor makes the root and a folder per drive, and the
 * destructor deletes the tree. The methods that make or remove things pass their Windows path
 * through HostPath, which settles drive, spelling and form before the host is touched, and report
 * failure as SandboxError. Options hands the same folders to the file-system service, with the two
 * directories set until then. Tree reads the host folders back into sorted text lines, with the
 * attributes of the fault plan laid over them.
 */
#include "runtime/headless/sandbox.h"

#include "text/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tavix::headless {

namespace fs = std::filesystem;

namespace {

// Only this much of a file is written; the rest is left as a hole.
constexpr std::uint64_t kDenseBytes = 1 << 20;

// An empty TMPDIR counts as unset; otherwise the sandbox would land in the host's root folder.
std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// The reason in the message comes from errno, so this serves failed system calls, not the
// std::filesystem calls, which report through an error_code.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw SandboxError(what + " " + path + ": " + std::strerror(errno));
}

// Starts behind the drive's two characters and drops empty parts, so "c:\a\\b\" gives "a" and "b",
// while "c:" and "c:\" give none.
std::vector<std::string> Components(const std::string& windowsPath) {
    std::vector<std::string> parts;
    std::size_t start = 2;
    while (start < windowsPath.size()) {
        std::size_t end = windowsPath.find('\\', start);
        if (end == std::string::npos)
            end = windowsPath.size();
        if (end > start)
            parts.push_back(windowsPath.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Uses lstat so that a link whose target is gone still counts as a name that is there.
bool Exists(const std::string& host) {
    struct stat st;
    return lstat(host.c_str(), &st) == 0;
}

// A name in a host folder, found as the program finds it: exactly, else in any spelling.
std::optional<std::string> FindName(const std::string& folder, const std::string& name) {
    if (Exists(folder + "/" + name))
        return name;
    // The scan runs only when the exact name is missing; of several other spellings, the first one
    // the host lists wins.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(dir)) {
        if (EqualsNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The bytes depend on the path as spelled and on their position: a smaller file at the same path
// holds the beginning of a larger one.
void WriteContent(int fd, const std::string& path, std::uint64_t size) {
    // FNV-1a of the path seeds a splitmix64 stream of printable lines.
    std::uint64_t state = 1469598103934665603ull;
    for (unsigned char c : path)
        state = (state ^ c) * 1099511628211ull;
    std::string block;
    std::uint64_t dense = std::min(size, kDenseBytes);
    block.reserve(static_cast<std::size_t>(dense));
    while (block.size() < dense) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Every 64th byte ends a line, so a full line has 63 letters. The stream advances for the
        // line end as well.
        block += block.size() % 64 == 63 ? '\n' : static_cast<char>('a' + z % 26);
    }
    std::size_t done = 0;
    // write may take fewer bytes than it was given, so the loop goes on from where the last call
    // stopped.
    while (done < block.size()) {
        ssize_t n = write(fd, block.data() + done, block.size() - done);
        if (n < 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

struct TreeLine {
    std::string sortKey; // the printed path, a folder with its "\"
    std::string text;
};

} // namespace

// Letters must be lower case, since HostPath lowers the letter it looks up. A letter given twice
// ends in SandboxError, because the second mkdir finds the folder already there.
Sandbox::Sandbox(std::vector<SandboxDrive> drives) : drives_(std::move(drives)) {
    if (drives_.empty())
        drives_.push_back({'c', DriveSetup::Fixed, {}});
    std::sort(drives_.begin(), drives_.end(),
              [](const SandboxDrive& a, const SandboxDrive& b) { return a.letter < b.letter; });
    std::string pattern = TempBase() + "/tavix-scenario-XXXXXX";
    // mkdtemp replaces the X's within pattern itself, so afterwards pattern holds the name of the
    // new folder.
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("cannot make the sandbox", pattern);
    root_ = pattern;
    for (const SandboxDrive& d : drives_) {
        std::string host = DriveRoot(d.letter);
        if (mkdir(host.c_str(), 0755) != 0)
            Fail("cannot make the drive folder", host);
    }
}

// Uses the error_code forms throughout, because an exception must not leave a destructor.
Sandbox::~Sandbox() {
    std::error_code ignored;
    // A folder the program left without write permission would keep its entries.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // A folder is visited before the iterator enters it, so the added rights come in time for
        // its entries. is_directory looks through links; without the second test, the rights of a
        // link's target would change.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
}

std::string Sandbox::DriveRoot(char letter) const {
    return root_ + "/" + letter;
}

// With only "Docs" on drive c:, "c:\docs\New\a.txt" becomes the drive folder plus
// "/Docs/New/a.txt". Throws for a drive the sandbox lacks.
std::string Sandbox::HostPath(const std::string& windowsPath) const {
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        throw SandboxError("not a path with a drive: " + windowsPath);
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    bool known = std::any_of(drives_.begin(), drives_.end(),
                             [&](const SandboxDrive& d) { return d.letter == letter; });
    if (!known)
        throw SandboxError("no drive " + std::string{letter, ':'});
    std::string host = DriveRoot(letter);
    bool resolving = true;
    for (const std::string& part : Components(windowsPath)) {
        // A ".." could lead out of the drive's folder, and a "." would give one entry two paths.
        if (part == "." || part == "..")
            throw SandboxError("a path in the sandbox names no . or ..: " + windowsPath);
        // After the first missing component nothing below it can exist, so the remaining ones are
        // no longer looked up.
        std::optional<std::string> found = resolving ? FindName(host, part) : std::nullopt;
        resolving = found.has_value();
        host += "/" + (found ? *found : part);
    }
    return host;
}

// Gives nothing for a path outside the drive folders; Tree then prints such a link target as the
// host has it.
std::optional<std::string> Sandbox::WindowsPathOf(const std::string& hostPath) const {
    for (const SandboxDrive& d : drives_) {
        std::string root = DriveRoot(d.letter);
        if (hostPath == root)
            return std::string{d.letter, ':', '\\'};
        // The added slash makes the match end at a whole component.
        if (hostPath.rfind(root + "/", 0) != 0)
            continue;
        std::string rest = hostPath.substr(root.size() + 1);
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return std::string{d.letter, ':', '\\'} + rest;
    }
    return std::nullopt;
}

// The folder is made first, so a path that fails leaves the earlier directory in place. Options
// copies the value, so a later change does not reach options already handed out.
void Sandbox::SetCurrentDirectory(const std::string& windowsPath) {
    MakeDir(windowsPath);
    currentDirectory_ = windowsPath;
}

void Sandbox::SetWindowsDirectory(const std::string& windowsPath) {
    MakeDir(windowsPath);
    windowsDirectory_ = windowsPath;
}

LinuxFileSystemOptions Sandbox::Options() const {
    LinuxFileSystemOptions options;
    std::vector<DriveMapping> map;
    for (const SandboxDrive& d : drives_) {
        // A NotReady drive is mapped as removable too, with its folder, so the files a scenario
        // puts there have a place.
        DriveKind kind = d.setup == DriveSetup::Fixed ? DriveKind::Fixed : DriveKind::Removable;
        map.push_back({d.letter, kind, DriveRoot(d.letter), d.label});
    }
    options.drives = std::move(map);
    options.currentDirectory = currentDirectory_;
    options.windowsDirectory = windowsDirectory_;
    return options;
}

// Missing parents are made as well, and a folder that is already there, in any spelling, is no
// error.
void Sandbox::MakeDir(const std::string& windowsPath) const {
    std::string host = HostPath(windowsPath);
    std::error_code error;
    fs::create_directories(host, error);
    if (error)
        throw SandboxError("cannot make " + windowsPath + ": " + error.message());
}

// An existing file is emptied and filled again under the spelling it already has on the host.
void Sandbox::MakeFile(const std::string& windowsPath, std::uint64_t size) const {
    std::string host = HostPath(windowsPath);
    std::error_code error;
    fs::create_directories(fs::path(host).parent_path(), error);
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("cannot make", windowsPath);
    WriteContent(fd, windowsPath, size);
    // Sets the final length: for 3,000,000 bytes, 1,048,576 are written and the other 1,951,424
    // are a hole that reads as zeros.
    bool sized = ftruncate(fd, static_cast<off_t>(size)) == 0;
    close(fd);
    if (!sized)
        Fail("cannot size", windowsPath);
}

// The target need not exist, but its host spelling is settled now. An existing entry at the link's
// own path is not replaced; symlink fails on it.
void Sandbox::MakeLink(const std::string& windowsPath, const std::string& target) const {
    std::string host = HostPath(windowsPath);
    std::error_code error;
    fs::create_directories(fs::path(host).parent_path(), error);
    if (symlink(HostPath(target).c_str(), host.c_str()) != 0)
        Fail("cannot link", windowsPath);
}

// A path that is not there is no error, and a link is removed without its target.
void Sandbox::Remove(const std::string& windowsPath) const {
    std::error_code error;
    fs::remove_all(HostPath(windowsPath), error);
    if (error)
        throw SandboxError("cannot remove " + windowsPath + ": " + error.message());
}

// A folder yields its contents without a line for itself, so an empty one gives an empty list,
// whereas a missing path gives one "missing" line.
std::vector<std::string> Sandbox::Tree(const std::string& windowsPath,
                                       const FaultPlan& plan) const {
    std::string prefix = windowsPath;
    // Cuts "c:\docs\" to "c:\docs" but leaves the three characters of "c:\" alone; a bare "c:"
    // gets its backslash below.
    while (prefix.size() > 3 && prefix.back() == '\\')
        prefix.pop_back();
    if (prefix.size() == 2)
        prefix += '\\';
    std::string host = HostPath(prefix);

    std::vector<TreeLine> lines;
    // Adds the line of one entry and returns whether to descend into it, which holds for real
    // folders only.
    auto describe = [&](const std::string& hostPath, const std::string& shown,
                        const std::string& name) {
        struct stat st;
        if (lstat(hostPath.c_str(), &st) != 0)
            return false;
        struct stat target = st;
        bool link = S_ISLNK(st.st_mode);
        // For a link, target receives what it leads to, so a broken link, or one to a device or
        // socket, shows as system.
        bool reachable = !link || stat(hostPath.c_str(), &target) == 0;
        bool hidden = !name.empty() && name[0] == '.';
        bool system = !reachable || !(S_ISREG(target.st_mode) || S_ISDIR(target.st_mode));
        // Each attribute is overridden on its own; one the plan leaves unset keeps the value found
        // on the host.
        if (const FaultPlan::AttributeOverride* o = plan.AttributesOf(shown)) {
            if (o->hidden)
                hidden = *o->hidden;
            if (o->system)
                system = *o->system;
        }
        TreeLine line;
        if (link) {
            char buffer[4096];
            ssize_t n = readlink(hostPath.c_str(), buffer, sizeof buffer);
            // readlink writes no terminating zero, so its count gives the length.
            std::string to(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            line.sortKey = shown;
            line.text = shown + " -> " + WindowsPathOf(to).value_or(to);
        } else if (S_ISDIR(st.st_mode)) {
            line.sortKey = shown.back() == '\\' ? shown : shown + "\\";
            line.text = line.sortKey;
        } else {
            line.sortKey = shown;
            line.text = shown + " " + std::to_string(st.st_size);
        }
        if (hidden)
            line.text += " +h";
        if (system)
            line.text += " +s";
        lines.push_back(std::move(line));
        return S_ISDIR(st.st_mode) && !link;
    };

    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return {windowsPath + " missing"};
    if (!S_ISDIR(st.st_mode)) {
        describe(host, prefix, prefix.substr(prefix.rfind('\\') + 1));
        return {lines.front().text};
    }
    // Depth first over the host folders; links are listed, never followed.
    std::vector<std::pair<std::string, std::string>> pending = {{host, prefix}};
    while (!pending.empty()) {
        // The pair is copied out, as pop_back destroys the element.
        auto [hostDir, shownDir] = pending.back();
        pending.pop_back();
        DIR* dir = opendir(hostDir.c_str());
        if (dir == nullptr)
            continue;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string hostPath = hostDir + "/" + name;
            std::string shown = JoinPath(shownDir, name);
            if (describe(hostPath, shown, name))
                pending.push_back({hostPath, shown});
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting is what makes the output repeatable.
    std::sort(lines.begin(), lines.end(), [](const TreeLine& a, const TreeLine& b) {
        return ListsBefore(a.sortKey, b.sortKey);
    });
    std::vector<std::string> out;
    for (TreeLine& line : lines)
        out.push_back(std::move(line.text));
    return out;
}

} // namespace tavix::headless
