/*
 * Builds a private folder in which a sentinel tree and a sandbox of drives lie side by side,
 * joined by symbolic links and one hard link, then reports on their state. Construction runs in a
 * fixed order: TMPDIR is redirected before the sandbox is created, and the sentinel is filled
 * before the drives, whose hard link needs a file in it. SwapDisk moves whole folders by rename
 * and keeps inDrive_ and onShelf_ in step with them. ExpectedSandboxTop works from those two
 * records alone, while SandboxTop reads the folders, so comparing the two shows entries that no
 * swap explains.
 */
#include "soak_world.h"

#include "support/snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace tavix::soak {

namespace {

// The reason is taken from errno, so call this before anything else can overwrite it.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Gives an empty string when the path cannot be resolved, as for a missing file or a dangling
// link; LeadsOutside depends on that.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return {};
    return resolved;
}

// A file of `size` bytes whose content depends on its path, with the given permission bits.
void MakeFile(const std::string& host, std::size_t size, mode_t mode = 0644) {
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        Fail("cannot make", host);
    std::string content(size, '\0');
    // The path is hashed into the seed, so files of equal size at different paths get different
    // bytes, and a mix-up between them shows in a content hash. Unsigned arithmetic wraps, which
    // both loops rely on.
    std::uint32_t state = 2166136261u;
    for (unsigned char c : host)
        state = (state ^ c) * 16777619u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Indexes 63, 127 and so on become line ends, so 1000 bytes hold 15 of them; the other
        // bytes are lowercase letters.
        content[i] = i % 64 == 63 ? '\n' : static_cast<char>('a' + (state >> 16) % 26);
    }
    bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(size);
    close(fd);
    // The umask may clear bits of the mode given to open, so chmod sets them exactly. A 0444 file
    // can still be filled because the descriptor was opened before that mode applied.
    if (!written || chmod(host.c_str(), mode) != 0)
        Fail("cannot write", host);
}

void MakeFolder(const std::string& host, mode_t mode = 0755) {
    // An existing folder makes mkdir fail, so a name used twice throws instead of being shared.
    if (mkdir(host.c_str(), mode) != 0 || chmod(host.c_str(), mode) != 0)
        Fail("cannot make the folder", host);
}

void MakeLink(const std::string& target, const std::string& host) {
    if (symlink(target.c_str(), host.c_str()) != 0)
        Fail("cannot link", host);
}

void MakeFifo(const std::string& host) {
    if (mkfifo(host.c_str(), 0644) != 0)
        Fail("cannot make the FIFO", host);
}

std::vector<std::string> NamesIn(const std::string& host) {
    std::vector<std::string> names;
    DIR* dir = opendir(host.c_str());
    // An unreadable folder yields one telltale line rather than an empty list, so a comparison
    // cannot mistake it for an empty folder.
    if (dir == nullptr)
        return {"cannot read " + host};
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string DefaultWindowsDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME.
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/tavix";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/tavix";
}

} // namespace

// private_ is declared before sentinel_, so it already exists when the path is asked of it, and it
// is destroyed last.
SoakWorld::SoakWorld() : sentinel_(private_.Host("sentinel")) {
    const char* tmp = std::getenv("TMPDIR");
    // The flag keeps an unset TMPDIR apart from one set to an empty string. The value is copied
    // because setenv may invalidate the pointer.
    hadTmpDir_ = tmp != nullptr;
    if (hadTmpDir_)
        savedTmpDir_ = tmp;
    MakeFolder(private_.Host("tmp"), 0700);
    // The sandbox and anything the program puts into the temporary folder land in our tmp.
    setenv("TMPDIR", private_.Host("tmp").c_str(), 1);
    MakeSentinel();
    sandbox_ = std::make_unique<headless::Sandbox>(
        std::vector<headless::SandboxDrive>{{'c', headless::DriveSetup::Fixed, "SYSTEM"},
                                            {'d', headless::DriveSetup::Removable, "DISK"},
                                            {'e', headless::DriveSetup::Removable, {}}});
    sandbox_->SetWindowsDirectory("c:\\WINDOWS");
    // Links are resolved here because LeadsOutside compares this prefix with resolved paths; were
    // TMPDIR reached through a link, an unresolved prefix would never match.
    sandboxRoot_ = RealPath(std::filesystem::path(sandbox_->HostPath("c:\\")).parent_path());
    shelf_ = sandboxRoot_ + "/shelf";
    MakeDrives();
}

SoakWorld::~SoakWorld() {
    // Ends the sandbox while TMPDIR still points into the private folder; left to member
    // destruction, it would go after the variable was restored.
    sandbox_.reset();
    if (hadTmpDir_)
        setenv("TMPDIR", savedTmpDir_.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

void SoakWorld::MakeSentinel() const {
    MakeFolder(sentinel_);
    MakeFile(sentinel_ + "/a.txt", 1000);
    MakeFile(sentinel_ + "/hard.txt", 500, 0600);
    MakeFolder(sentinel_ + "/sub", 0750);
    MakeFile(sentinel_ + "/sub/b.bin", 3000, 0640);
    MakeFile(sentinel_ + "/sub/.hidden", 5);
    MakeFolder(sentinel_ + "/sub/deep");
    MakeFile(sentinel_ + "/sub/deep/c.txt", 10, 0444);
    MakeFolder(sentinel_ + "/empty");
    MakeFifo(sentinel_ + "/fifo");
    MakeLink("a.txt", sentinel_ + "/to-a.txt");
}

void SoakWorld::MakeDrives() const {
    const headless::Sandbox& s = *sandbox_;
    for (const char* folder : {"c:\\docs\\sub", "c:\\photos", "c:\\empty", "c:\\deep\\l1\\l2\\l3",
                               "c:\\Spaces And Caps", "d:\\data"})
        s.MakeDir(folder);
    const std::vector<std::pair<const char*, std::uint64_t>> files = {
        {"c:\\readme.txt", 700},
        {"c:\\big.bin", 200000},
        {"c:\\docs\\a.txt", 1200},
        {"c:\\docs\\b.doc", 300},
        {"c:\\docs\\notes.txt", 40},
        {"c:\\docs\\.hidden", 10},
        {"c:\\docs\\sub\\x.txt", 100},
        {"c:\\docs\\sub\\y.txt", 0},
        {"c:\\photos\\p1.jpg", 2000},
        {"c:\\photos\\p2.jpg", 2100},
        {"c:\\photos\\p3.jpg", 2200},
        {"c:\\photos\\p4.png", 2300},
        {"c:\\photos\\p5", 10},
        {"c:\\deep\\l1\\l2\\l3\\f.txt", 50},
        {"c:\\Spaces And Caps\\File One.TXT", 11},
        {"c:\\Spaces And Caps\\file one.txt", 12},
        {"d:\\disk.txt", 400},
        {"d:\\data\\1.dat", 1500},
        {"d:\\data\\2.dat", 1600},
    };
    for (const auto& [path, size] : files)
        s.MakeFile(path, size);

    // A chain of folders deeper than the walker goes (200 levels below its start), and one of
    // long names whose files lie near the longest path the kernel takes whole.
    std::string chain = s.HostPath("c:\\");
    // Each level adds only two characters, 410 in all, so this chain tests depth and not path
    // length.
    for (int level = 0; level < 205; ++level) {
        chain += "/d";
        MakeFolder(chain);
    }
    MakeFile(chain + "/bottom.txt", 5);
    std::string longNames = s.HostPath("c:\\") + "/long";
    MakeFolder(longNames);
    // Fifteen names, a to o, of 241 characters with their slash make 3615. With "/long" and
    // "/f.txt" that is 3626, which leaves 469 of the 4095 usable characters of PATH_MAX for the
    // path of c: itself.
    for (char letter = 'a'; letter < 'a' + 15; ++letter) {
        longNames += "/" + std::string(240, letter);
        MakeFolder(longNames);
    }
    MakeFile(longNames + "/f.txt", 5);

    // Names Windows cannot hold, made by their host bytes.
    const std::string docs = s.HostPath("c:\\docs");
    // A lone byte E9 before a dot is not valid UTF-8, so the name cannot be decoded as such. In
    // the next name the backslash is an ordinary character to Linux but a separator to Windows.
    MakeFile(docs + "/caf\xe9.txt", 20);
    MakeFile(docs + "/back\\slash.txt", 30);
    MakeFifo(s.HostPath("c:\\") + "/queue");

    // The ways into the sentinel.
    MakeLink(sentinel_, docs + "/outside");
    MakeLink(sentinel_ + "/a.txt", docs + "/outfile.txt");
    // Climbs from docs to c, the sandbox's folder, tmp and the private folder, so it holds only
    // while the sandbox lies directly in tmp.
    MakeLink("../../../../sentinel/a.txt", docs + "/relative.txt");
    MakeLink(sentinel_ + "/fifo", docs + "/pipe");
    MakeLink(sentinel_ + "/missing", docs + "/dangling");
    MakeLink(sentinel_ + "/sub", s.HostPath("c:\\") + "/outdir");
    // Both names share one inode, so writing in place through the docs name would change the
    // sentinel with no link to follow. A hard link needs one file system, which the common private
    // folder provides.
    if (link((sentinel_ + "/hard.txt").c_str(), (docs + "/hard.txt").c_str()) != 0)
        Fail("cannot hard-link", docs + "/hard.txt");
    const std::string disk = s.HostPath("d:\\");
    MakeLink(sentinel_ + "/sub", disk + "/ext");
    MakeLink(sentinel_ + "/a.txt", disk + "/extfile");
    MakeFifo(disk + "/fifo");

    // No disk in e:; on the shelf a blank disk and one with files of its own.
    std::filesystem::remove_all(s.HostPath("e:\\"));
    // The shelf lies beside the drives so that a disk can change places by a plain rename. The
    // folder names below must match the initial onShelf_.
    MakeFolder(shelf_);
    MakeFolder(shelf_ + "/blank");
    MakeFolder(shelf_ + "/other");
    MakeFile(shelf_ + "/other/other.txt", 600);
    MakeFile(shelf_ + "/other/.hidden", 6);
    MakeFolder(shelf_ + "/other/x");
    MakeFile(shelf_ + "/other/x/y.txt", 70);
    MakeLink(sentinel_, shelf_ + "/other/outside");
}

std::string SoakWorld::SwapDisk(Random& random, char letter) {
    // Any letter but d or e, the default 0 included, means a random choice, d: in 70 percent of
    // cases.
    if (letter != 'd' && letter != 'e')
        letter = random.Percent(70) ? 'd' : 'e';
    const std::string drive = sandboxRoot_ + "/" + std::string(1, letter);
    std::string done;
    std::string& in = inDrive_[letter];
    if (!in.empty()) {
        // The rename comes before the records change, so a failure that throws leaves them
        // agreeing with the disk.
        if (rename(drive.c_str(), (shelf_ + "/" + in).c_str()) != 0)
            Fail("cannot take the disk out of", drive);
        done = "take disk " + in + " out of " + std::string(1, letter) + ":";
        onShelf_.push_back(in);
        in.clear();
    }
    if (random.Percent(80)) {
        // There are three disks, and this drive is empty by now, so at most one is in the other
        // drive and the shelf holds at least two: the range is never zero. The disk just taken out
        // may go straight back in.
        const std::size_t which = random.Below(onShelf_.size());
        // A copy, since the erase below would invalidate a reference into the vector.
        const std::string disk = onShelf_[which];
        if (rename((shelf_ + "/" + disk).c_str(), drive.c_str()) != 0)
            Fail("cannot put a disk into", drive);
        onShelf_.erase(onShelf_.begin() + static_cast<std::ptrdiff_t>(which));
        in = disk;
        done += (done.empty() ? "" : ", ") + std::string("put disk ") + disk + " into " +
                std::string(1, letter) + ":";
    }
    return done.empty() ? "leave " + std::string(1, letter) + ": empty" : done;
}

std::vector<std::string> SoakWorld::SandboxTop() const {
    std::vector<std::string> lines;
    for (const std::string& name : NamesIn(sandboxRoot_))
        lines.push_back("sandbox: " + name);
    for (const std::string& name : NamesIn(shelf_))
        lines.push_back("shelf: " + name);
    return lines;
}

std::vector<std::string> SoakWorld::ExpectedSandboxTop() const {
    // c: is never swapped and the shelf stays put, so both are always expected. Before the first
    // swap the result is c, d and shelf, then blank and other on the shelf.
    std::vector<std::string> top = {"c", "shelf"};
    for (const auto& [letter, disk] : inDrive_)
        if (!disk.empty())
            top.push_back(std::string(1, letter));
    std::sort(top.begin(), top.end());
    std::vector<std::string> shelf = onShelf_;
    std::sort(shelf.begin(), shelf.end());
    std::vector<std::string> lines;
    for (const std::string& name : top)
        lines.push_back("sandbox: " + name);
    for (const std::string& name : shelf)
        lines.push_back("shelf: " + name);
    return lines;
}

LinuxFileSystemOptions SoakWorld::Options() const {
    LinuxFileSystemOptions options = sandbox_->Options();
    // This program exits at once with success, whatever it is given to open.
    options.opener = "/bin/true";
    options.openerWait = std::chrono::milliseconds(1000);
    return options;
}

std::vector<std::string> SoakWorld::SentinelRecord() const {
    return test::Snapshot(sentinel_);
}

std::vector<std::string> SoakWorld::Surroundings() const {
    std::vector<std::string> lines;
    for (const std::string& name : NamesIn(private_.Root()))
        lines.push_back("soak folder: " + name);
    for (const std::string& name : NamesIn(private_.Host("tmp")))
        lines.push_back("temporary folder: " + name);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr)
        for (const std::string& name : NamesIn(cwd))
            lines.push_back("working directory: " + name);
    struct stat st;
    // lstat does not follow links, so even a dangling link at that path counts as existing.
    lines.push_back(std::string("default Windows directory ") +
                    (lstat(DefaultWindowsDirectory().c_str(), &st) == 0 ? "exists" : "missing"));
    return lines;
}

std::size_t SoakWorld::SandboxEntries() const {
    std::size_t entries = 0;
    std::error_code error;
    // Directory links are not followed, so a link into the sentinel counts as one entry. An error
    // ends the walk without throwing and leaves the count reached so far.
    for (auto it = std::filesystem::recursive_directory_iterator(sandboxRoot_, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        ++entries;
    return entries;
}

bool SoakWorld::LeadsOutside(const std::string& hostPath) const {
    const std::string real = RealPath(hostPath);
    // The added slash keeps a sibling such as /x/box2 from passing as part of /x/box; it also
    // makes the sandbox's own folder count as outside. A hard link to a sentinel file counts as
    // inside, having no target to resolve.
    return !real.empty() && real.rfind(sandboxRoot_ + "/", 0) != 0;
}

} // namespace tavix::soak
