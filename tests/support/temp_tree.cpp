/*
 * Builds real entries in a fresh host folder through plain system calls and reads them back. The
 * constructor makes the folder, and every relative path is then joined to it by Host. The helpers
 * that make entries first create the missing folders between the root and the entry. A system call
 * that fails in a helper throws with the path and the system's reason, so a test does not go on
 * with a half-made tree; only Exists answers with false instead.
 */
#include "support/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace tavix::test {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path) {
    throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// Calls mkdir for each prefix of `host` that ends at a "/" or at the end, starting at index
// `from`. With the root "/tmp/r" and `from` 6, "/tmp/r/a/b" gives "/tmp/r", "/tmp/r/a" and
// "/tmp/r/a/b". Prefixes that exist already are passed over, which covers the root itself.
void MakeFolders(const std::string& host, std::size_t from) {
    for (std::size_t at = from; at <= host.size(); ++at) {
        if (at != host.size() && host[at] != '/')
            continue;
        if (mkdir(host.substr(0, at).c_str(), 0755) != 0 && errno != EEXIST)
            Fail("mkdir", host.substr(0, at));
    }
}

// Makes the folders that hold the entry at `host`.
void MakeParentFolders(const std::string& host, std::size_t from) {
    // For an entry directly in the root this leaves just the root, which exists.
    MakeFolders(host.substr(0, host.rfind('/')), from);
}

} // namespace

TempTree::TempTree() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp, since paths built on it would change their
    // meaning with the working directory.
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/tavix-test-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the name of the folder it
    // made.
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("mkdtemp", pattern);
    root_ = pattern;
}

TempTree::~TempTree() {
    // The overload with an error code does not throw for a failed removal, as a destructor must
    // not. Links are removed themselves, not what they lead to.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::Host(std::string_view rel) const {
    if (rel.empty())
        return root_;
    return root_ + "/" + std::string(rel);
}

void TempTree::Make(std::initializer_list<std::string_view> entries) const {
    for (std::string_view entry : entries) {
        // The closing "/" is looked at before any "=", so "a=b/" makes a folder named "a=b".
        if (!entry.empty() && entry.back() == '/') {
            Folder(entry.substr(0, entry.size() - 1));
            continue;
        }
        // Only the first "=" divides: "n=x=y" makes the file "n" holding "x=y".
        std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            Write(entry, "");
        else
            Write(entry.substr(0, eq), entry.substr(eq + 1));
    }
}

void TempTree::Write(std::string_view rel, std::string_view content) const {
    std::string host = Host(rel);
    MakeParentFolders(host, root_.size());
    // O_TRUNC drops what an existing file held, so a second Write replaces the first.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("open", host);
    // A single write has to take the whole content; a short count is treated as a failure.
    bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(fd);
    if (!written)
        Fail("write", host);
}

void TempTree::File(std::string_view rel, std::size_t size) const {
    Write(rel, std::string(size, 'x'));
}

void TempTree::Folder(std::string_view rel) const {
    MakeFolders(Host(rel), root_.size());
}

void TempTree::Link(std::string_view rel, const std::string& target) const {
    std::string host = Host(rel);
    MakeParentFolders(host, root_.size());
    // The target is not looked up, so a link may dangle or lead out of the tree.
    if (symlink(target.c_str(), host.c_str()) != 0)
        Fail("symlink", host);
}

void TempTree::Fifo(std::string_view rel) const {
    std::string host = Host(rel);
    MakeParentFolders(host, root_.size());
    if (mkfifo(host.c_str(), 0644) != 0)
        Fail("mkfifo", host);
}

void TempTree::Socket(std::string_view rel) const {
    std::string host = Host(rel);
    MakeParentFolders(host, root_.size());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its terminator, which the copy below includes. A long TMPDIR can be
    // enough to exceed the limit.
    if (host.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, host.c_str(), host.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("socket", host);
    // bind is what creates the entry. Closing the descriptor leaves it in the folder, a socket on
    // which nobody listens.
    bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (!bound)
        Fail("bind", host);
}

std::string TempTree::Read(std::string_view rel) const {
    std::string host = Host(rel);
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("open", host);
    std::string content;
    char buffer[65536];
    ssize_t n;
    // Appending by count keeps zero bytes in the content.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    close(fd);
    return content;
}

bool TempTree::Exists(std::string_view rel) const {
    struct stat st;
    return lstat(Host(rel).c_str(), &st) == 0;
}

std::vector<std::string> TempTree::Names(std::string_view rel) const {
    std::string host = Host(rel);
    DIR* dir = opendir(host.c_str());
    if (dir == nullptr)
        Fail("opendir", host);
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

LinuxFileSystemOptions TempTree::Options() const {
    LinuxFileSystemOptions options;
    options.drives = std::vector<DriveMapping>{{'c', DriveKind::Fixed, root_, ""}};
    options.currentDirectory = "c:\\";
    // This only names the directory; a test that needs it to exist makes it with Folder or Make.
    options.windowsDirectory = "c:\\WINDOWS";
    return options;
}

} // namespace tavix::test
