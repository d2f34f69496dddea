// Files and paths of awkward size and shape: a sparse file over 4 GiB, a path longer than
// PATH_MAX, a file-size limit hit in the middle of a copy, a source that grows or shrinks while
// it is copied. Each ends in a complete copy or in the command's failure message with nothing
// partial left behind, never in a wrong result reported as done.

#include "folders/tree_routines.h"
#include "support/dialog_lines.h"
#include "support/rig.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavix::test {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// The byte a patterned file holds at `offset`. It hangs on the offset's high bits too, so data
// copied to the wrong place, or 4 GiB away from it, shows.
unsigned char PatternByte(std::uint64_t offset) {
    return static_cast<unsigned char>(((offset + 1) * 0x9E3779B97F4A7C15ull) >> 56);
}

struct Range {
    std::uint64_t from;
    std::uint64_t to;
};

void WritePattern(int fd, Range range) {
    std::vector<unsigned char> chunk;
    for (std::uint64_t at = range.from; at < range.to;) {
        const std::uint64_t n = std::min<std::uint64_t>(kMiB, range.to - at);
        chunk.resize(n);
        for (std::uint64_t i = 0; i < n; ++i)
            chunk[i] = PatternByte(at + i);
        ASSERT_EQ(pwrite(fd, chunk.data(), n, static_cast<off_t>(at)), static_cast<ssize_t>(n))
            << std::strerror(errno);
        at += n;
    }
}

// A file of `size` bytes holding the pattern in `data` and holes everywhere else.
void MakeSparse(const std::string& host, std::uint64_t size, const std::vector<Range>& data) {
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << host << ": " << std::strerror(errno);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
    for (Range range : data)
        WritePattern(fd, range);
    close(fd);
}

// The data regions the file system reports; a file system that keeps no holes reports one.
std::vector<Range> DataRanges(int fd, std::uint64_t size) {
    std::vector<Range> ranges;
    for (off_t at = 0; static_cast<std::uint64_t>(at) < size;) {
        off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0)
            break; // ENXIO: only a hole is left
        off_t hole = lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            hole = static_cast<off_t>(size);
        ranges.push_back({static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole)});
        at = hole;
    }
    return ranges;
}

std::vector<Range> Merged(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.from < b.from; });
    std::vector<Range> merged;
    for (const Range& r : ranges) {
        if (!merged.empty() && r.from <= merged.back().to)
            merged.back().to = std::max(merged.back().to, r.to);
        else
            merged.push_back(r);
    }
    return merged;
}

// Whether the file is `size` bytes long and holds the pattern in `written` and zeros elsewhere.
// Only the written ranges and what the file reports as data are read: everywhere else it has
// holes, which read as zeros.
::testing::AssertionResult HoldsPattern(const std::string& host, std::uint64_t size,
                                        const std::vector<Range>& written) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ::testing::AssertionFailure() << host << ": " << std::strerror(errno);
    struct stat st;
    fstat(fd, &st);
    if (static_cast<std::uint64_t>(st.st_size) != size) {
        close(fd);
        return ::testing::AssertionFailure() << "size " << st.st_size << ", not " << size;
    }
    // Cut what is to be read at the bounds of the written ranges, so that each piece is either
    // all pattern or all zeros.
    std::vector<Range> toRead = DataRanges(fd, size);
    toRead.insert(toRead.end(), written.begin(), written.end());
    std::vector<std::uint64_t> cuts;
    for (const Range& w : written) {
        cuts.push_back(w.from);
        cuts.push_back(w.to);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<unsigned char> chunk(kMiB);
    for (const Range& range : Merged(toRead)) {
        for (std::uint64_t at = range.from; at < range.to;) {
            std::uint64_t end = std::min(range.to, at + kMiB);
            auto cut = std::upper_bound(cuts.begin(), cuts.end(), at);
            if (cut != cuts.end())
                end = std::min(end, *cut);
            const std::uint64_t n = end - at;
            if (pread(fd, chunk.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
                close(fd);
                return ::testing::AssertionFailure() << "short read at " << at;
            }
            const bool pattern = std::any_of(written.begin(), written.end(),
                                             [&](Range w) { return at >= w.from && at < w.to; });
            for (std::uint64_t i = 0; i < n; ++i) {
                const unsigned char expected = pattern ? PatternByte(at + i) : 0;
                if (chunk[i] != expected) {
                    close(fd);
                    return ::testing::AssertionFailure()
                           << "byte " << at + i << " is " << int{chunk[i]} << ", not "
                           << int{expected};
                }
            }
            at = end;
        }
    }
    close(fd);
    return ::testing::AssertionSuccess();
}

std::uint64_t AllocatedBytes(const std::string& host) {
    struct stat st {};
    stat(host.c_str(), &st);
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// The names a failed copy may have left in a folder: its hidden temporary files.
std::vector<std::string> Temporaries(const std::string& host) {
    std::vector<std::string> found;
    if (DIR* dir = opendir(host.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (std::strncmp(e->d_name, ".tavix-", 7) == 0)
                found.emplace_back(e->d_name);
        }
        closedir(dir);
    }
    return found;
}

// A sparse file of 4.5 GiB and 123 bytes: data at the start, across the 4 GiB mark and at the
// end, holes between. Its length needs 64 bits; a 32-bit count would see 512 MiB.
TEST(SizeAndShape, SparseFileOver4GiBCopiedWholeWithItsHoles) {
    Watchdog watchdog(std::chrono::seconds(120), "copying a sparse file of 4.5 GiB");
    const std::uint64_t size = 4 * kGiB + kGiB / 2 + 123;
    const std::vector<Range> data = {
        {0, 3 * kMiB},
        {4 * kGiB - kMiB - 5, 4 * kGiB + kMiB},
        {size - kMiB - 77, size},
    };
    // The copy's data must be about what the file holds, not its length.
    const std::uint64_t allocatedLimit = 64 * kMiB;

    Rig rig;
    if (!rig.MountTmpfs("t", "size=8g"))
        GTEST_SKIP() << rig.Refusal();
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.AddDrive('d', DriveKind::Fixed, "t");
    rig.tree.Make({"c/src/", "c/dst/", "c/back/"});
    MakeSparse(rig.tree.Host("c/src/big.bin"), size, data);
    rig.Launch();
    Start& start = rig.Main();

    {
        SCOPED_TRACE("status lines and folder size");
        rig.Show(rig.Source(), "c:\\src");
        EXPECT_EQ(start.Label3.Caption(), "0 of 1 files selected  (4.5 GB)");
        rig.Do([&] { start.File1.UserClick(0); });
        EXPECT_EQ(start.Label3.Caption(), "1 of 1 files selected  (4.5 GB)");
        EXPECT_EQ(start.smem, static_cast<double>(size));
        EXPECT_DOUBLE_EQ(FolderSizeMB(rig.Fs(), "c:\\src", start.Dir3, start.File3),
                         4608.0 + 123.0 / 1048576.0);
    }
    {
        SCOPED_TRACE("COPY within the drive");
        rig.Show(rig.Destination(), "c:\\dst");
        rig.Click(start.Command2);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_TRUE(HoldsPattern(rig.tree.Host("c/dst/big.bin"), size, data));
        EXPECT_LE(AllocatedBytes(rig.tree.Host("c/dst/big.bin")), allocatedLimit);
        EXPECT_EQ(start.Label5.Caption(), "0 of 1 files selected  (4.5 GB)");
    }
    {
        SCOPED_TRACE("COPY onto the tmpfs drive");
        rig.Show(rig.Destination(), "d:\\");
        rig.Select(rig.Source(), {"big.bin"});
        rig.Click(start.Command2);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_TRUE(HoldsPattern(rig.tree.Host("t/big.bin"), size, data));
        EXPECT_LE(AllocatedBytes(rig.tree.Host("t/big.bin")), allocatedLimit);
    }
    {
        SCOPED_TRACE("folder copy onto the tmpfs drive");
        rig.Do([&] { start.Item("scopyfolder").UserClick(); });
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_TRUE(HoldsPattern(rig.tree.Host("t/src/big.bin"), size, data));
        EXPECT_LE(AllocatedBytes(rig.tree.Host("t/src/big.bin")), allocatedLimit);
    }
    {
        SCOPED_TRACE("MOVE from the tmpfs drive back onto the disk");
        rig.Show(rig.Source(), "d:\\");
        rig.Show(rig.Destination(), "c:\\back");
        rig.Select(rig.Source(), {"big.bin"});
        rig.Click(start.Command1);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_FALSE(rig.tree.Exists("t/big.bin"));
        EXPECT_TRUE(HoldsPattern(rig.tree.Host("c/back/big.bin"), size, data));
        EXPECT_LE(AllocatedBytes(rig.tree.Host("c/back/big.bin")), allocatedLimit);
    }
    EXPECT_EQ(Temporaries(rig.tree.Host("c/dst")), std::vector<std::string>{});
    EXPECT_EQ(Temporaries(rig.tree.Host("t")), std::vector<std::string>{});
}

// A folder's entries below `fd`, one line each in name order, folders with a "/" and files
// with their content, read relative to open folders: the deep ones lie beyond PATH_MAX.
void ListAt(int fd, const std::string& rel, std::vector<std::string>& out) {
    int dup = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = fdopendir(dup);
    if (dir == nullptr) {
        close(dup);
        out.push_back(rel + " unreadable");
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        const std::string below = rel + "/" + name;
        if (S_ISDIR(st.st_mode)) {
            out.push_back(below + "/");
            int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ListAt(sub, below, out);
            close(sub);
        } else {
            int file = openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC);
            char text[256] = {};
            ssize_t n = read(file, text, sizeof text - 1);
            close(file);
            out.push_back(below + "=" + std::string(text, n < 0 ? 0 : static_cast<std::size_t>(n)));
        }
    }
}

std::vector<std::string> ListTree(const std::string& host) {
    std::vector<std::string> out;
    int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {"missing"};
    ListAt(fd, "", out);
    close(fd);
    return out;
}

// The files directly in a folder, as ListTree writes them.
std::vector<std::string> FilesIn(const std::string& host) {
    std::vector<std::string> files;
    for (const std::string& line : ListTree(host)) {
        if (line.find('/', 1) == std::string::npos && line.back() != '/')
            files.push_back(line);
    }
    return files;
}

// Removes what is below the folder `fd`, relative to open folders.
void EmptyAt(int fd) {
    int dup = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = fdopendir(dup);
    if (dir == nullptr) {
        close(dup);
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        if (unlinkat(fd, name.c_str(), 0) == 0)
            continue;
        int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            EmptyAt(sub);
            close(sub);
        }
        unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
}

// Empties a folder when it goes, even after a failed check: the temporary tree's own removal
// works by whole paths and would stop at PATH_MAX.
class DeepRemover {
public:
    explicit DeepRemover(std::string host) : host_(std::move(host)) {}
    ~DeepRemover() {
        int fd = open(host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            EmptyAt(fd);
            close(fd);
        }
    }
    DeepRemover(const DeepRemover&) = delete;
    DeepRemover& operator=(const DeepRemover&) = delete;

private:
    std::string host_;
};

// A chain of folders below the existing folder `host`, each with a long name and a file
// "f.txt" that names its level, made relative to the folder above. Returns the names.
std::vector<std::string> MakeChain(const std::string& host, int levels, std::size_t nameLength) {
    std::vector<std::string> names;
    int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels && fd >= 0; ++level) {
        std::string name = "level" + std::to_string(level) + "-";
        name.resize(nameLength, 'x');
        int file = openat(fd, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string text = "level " + std::to_string(level);
        EXPECT_EQ(write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(file);
        EXPECT_EQ(mkdirat(fd, name.c_str(), 0755), 0) << std::strerror(errno);
        int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = sub;
        names.push_back(name);
    }
    if (fd >= 0)
        close(fd);
    return names;
}

// A tree 20 folders deep under names of 240 bytes, about 4900 bytes from the drive's root,
// beyond PATH_MAX (4096). The folder commands work relative to the folders they hold open and
// handle it whole; so do COPY and MOVE, relative to the two pane folders. A single file whose
// whole path is too long cannot be reached by the status lines, which look at every file by its
// whole path: each of them reports it, every file still goes through, and nothing is lost or
// left half made.
TEST(SizeAndShape, PathLongerThanPathMax) {
    Watchdog watchdog(std::chrono::seconds(60), "commands on a path longer than PATH_MAX");
    Rig rig;
    rig.tree.Make({"c/deep/", "c/dst/", "c/moved/", "c/out/", "c/src/"});
    DeepRemover removeAll(rig.tree.Host("c"));
    const std::vector<std::string> chain = MakeChain(rig.tree.Host("c/deep"), 20, 240);
    // The deepest folder of the chain that a whole path still reaches: a name of 255 bytes in
    // it does not.
    std::string windows = "c:\\deep";
    std::string host = rig.tree.Host("c/deep");
    std::string edgeWindows;
    std::string edgeHost;
    std::size_t edgeLevel = 0;
    for (std::size_t level = 0; level < chain.size(); ++level) {
        windows += "\\" + chain[level];
        host += "/" + chain[level];
        if (host.size() < PATH_MAX - 1) {
            edgeWindows = windows;
            edgeHost = host;
            edgeLevel = level + 1; // its depth below "deep", which its f.txt names
        }
    }
    ASSERT_LT(edgeHost.size(), host.size()) << "the chain does not go beyond PATH_MAX";
    const std::string longName = "long-" + std::string(250, 'n');
    const std::string beyond = edgeHost + "/" + longName;
    ASSERT_GT(beyond.size(), std::size_t{PATH_MAX});
    {
        int folder = open(edgeHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int file = openat(folder, longName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(write(file, "long", 4), 4);
        close(file);
        close(folder);
    }
    rig.tree.Write("c/src/" + longName, "from src");
    const std::vector<std::string> whole = ListTree(rig.tree.Host("c/deep"));
    rig.Launch();
    Start& start = rig.Main();

    {
        SCOPED_TRACE("folder copy, move and delete of the whole tree");
        rig.Show(rig.Source(), "c:\\deep");
        rig.Show(rig.Destination(), "c:\\dst");
        rig.Do([&] { start.Item("scopyfolder").UserClick(); });
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_EQ(ListTree(rig.tree.Host("c/dst/deep")), whole);

        rig.Show(rig.Source(), "c:\\dst\\deep");
        rig.Show(rig.Destination(), "c:\\moved");
        rig.Do([&] { start.Item("smovefolder").UserClick(); });
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_EQ(ListTree(rig.tree.Host("c/moved/deep")), whole);
        EXPECT_FALSE(rig.tree.Exists("c/dst/deep"));

        rig.Show(rig.Source(), "c:\\moved\\deep");
        rig.Answer("Yes");
        rig.Do([&] { start.Item("sdeletefolder").UserClick(); });
        EXPECT_EQ(rig.Dialogs(),
                  std::vector<std::string>{"msgbox \"Are you sure you want to delete this "
                                           "directory?\" \"c:\\moved\\deep\" "
                                           "YesNo+Exclamation+DefaultNo -> Yes"});
        EXPECT_FALSE(rig.tree.Exists("c/moved/deep"));
    }

    // The folder at the edge lists both of its files, but the long name has no length to show:
    // opening the folder reports that, as for any file whose length cannot be read.
    const std::string cannotAccess =
        R"(msgbox "Cannot access directory." "Error" OK+Information -> OK)";
    {
        SCOPED_TRACE("COPY out of the folder at the edge");
        rig.Answer("OK");
        rig.Show(rig.Source(), edgeWindows);
        rig.Show(rig.Destination(), "c:\\out");
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{cannotAccess});
        ASSERT_EQ(rig.Listed(rig.Source()), (std::vector<std::string>{"f.txt", longName}));
        rig.SelectAll(rig.Source());
        rig.Answer("OK");
        rig.Click(start.Command2);
        // Both files go; the Source pane's selection line in the closing steps cannot read the
        // long one's length.
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{CopyFailure(longName)});
        EXPECT_EQ(rig.tree.Names("c/out"), (std::vector<std::string>{"f.txt", longName}));
        EXPECT_EQ(rig.tree.Read("c/out/f.txt"), "level " + std::to_string(edgeLevel));
        EXPECT_EQ(rig.tree.Read("c/out/" + longName), "long");
        EXPECT_EQ(FilesIn(edgeHost),
                  (std::vector<std::string>{"/f.txt=level " + std::to_string(edgeLevel),
                                            "/" + longName + "=long"}));
    }
    {
        SCOPED_TRACE("MOVE out of the folder at the edge");
        rig.Show(rig.Destination(), "c:\\moved");
        rig.SelectAll(rig.Source());
        rig.Click(start.Command1);
        // Once both are gone, no line has the long name to look at.
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        EXPECT_EQ(rig.tree.Names("c/moved"), (std::vector<std::string>{"f.txt", longName}));
        EXPECT_EQ(rig.tree.Read("c/moved/" + longName), "long");
        EXPECT_EQ(FilesIn(edgeHost), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("COPY into the folder at the edge");
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), edgeWindows);
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{});
        rig.Select(rig.Source(), {longName});
        rig.Answer("OK");
        rig.Click(start.Command2);
        // The copy goes; the Destination pane's lines in the closing steps cannot read its
        // length.
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{CopyFailure(longName)});
        EXPECT_EQ(FilesIn(edgeHost), std::vector<std::string>{"/" + longName + "=from src"});
    }
}

// The file-size limit of the process (ulimit -f) while it lives, with SIGXFSZ ignored as the
// program's start ignores it; both are put back when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool set_ = false;
};

enum class Gesture { Copy, Move, FolderCopy };

void Perform(Rig& rig, Gesture gesture) {
    Start& start = rig.Main();
    switch (gesture) {
    case Gesture::Copy:
        rig.Click(start.Command2);
        break;
    case Gesture::Move:
        rig.Click(start.Command1);
        break;
    case Gesture::FolderCopy:
        rig.Do([&] { start.Item("scopyfolder").UserClick(); });
        break;
    }
}

// The messages of a gesture on big.bin that fails: the replace question first when there was
// an old file to replace.
std::vector<std::string> FailureDialogs(Gesture gesture, bool oldTarget) {
    std::vector<std::string> shown;
    if (oldTarget)
        shown.push_back(ReplaceQuestion("big.bin"));
    switch (gesture) {
    case Gesture::Copy:
        shown.push_back(CopyFailure("big.bin"));
        break;
    case Gesture::Move:
        shown.push_back(MoveFailure("big.bin"));
        break;
    case Gesture::FolderCopy:
        shown.push_back(kCouldNotComplete);
        break;
    }
    return shown;
}

// What a failed copy leaves in its target folder: the old big.bin whole, or none, and no
// temporary file.
void ExpectNothingPartial(const Rig& rig, const std::string& folder, bool oldTarget) {
    const std::string rel = folder + "/big.bin";
    if (oldTarget)
        EXPECT_EQ(rig.tree.Read(rel), "old");
    else
        EXPECT_FALSE(rig.tree.Exists(rel)) << rel;
    EXPECT_EQ(Temporaries(rig.tree.Host(folder)), std::vector<std::string>{}) << folder;
}

// A limit of 1 MiB hit by a file of 3 MiB. The write fails with EFBIG as on a full disk: the
// command reports it with its own message and goes on with the next file (a folder command
// stops there), and the limit leaves no part of the file behind; an old target keeps its
// content, the origin of a move stays whole.
TEST(SizeAndShape, FileSizeLimitHitMidCopy) {
    Watchdog watchdog(std::chrono::seconds(60), "copies under a file-size limit");
    const std::string big(3 * kMiB, 'b');
    struct Case {
        const char* name;
        Gesture gesture;
        const char* destination; // the Destination pane's folder
        const char* target;      // where big.bin would land, below the tree
        bool oldTarget;
    };
    const Case cases[] = {
        {"COPY to a new file", Gesture::Copy, "c:\\dst", "c/dst", false},
        {"COPY over an old file", Gesture::Copy, "c:\\dst", "c/dst", true},
        {"MOVE onto the tmpfs drive", Gesture::Move, "d:\\", "t", false},
        {"MOVE over an old file on the tmpfs drive", Gesture::Move, "d:\\", "t", true},
        // The new folder is made, and its files are copied up to the one that fails.
        {"folder copy", Gesture::FolderCopy, "c:\\dst", "c/dst/src", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (!rig.MountTmpfs("t", "size=64m"))
            GTEST_SKIP() << rig.Refusal();
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.AddDrive('d', DriveKind::Fixed, "t");
        rig.tree.Make({"c/dst/"});
        rig.tree.Write("c/src/big.bin", big);
        rig.tree.Write("c/src/small.txt", "small");
        if (c.oldTarget)
            rig.tree.Write(std::string(c.target) + "/big.bin", "old");
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), c.destination);
        rig.Select(rig.Source(), {"big.bin", "small.txt"});
        if (c.oldTarget)
            rig.Answer("Yes");
        rig.Answer("OK");
        {
            FileSizeLimit limit(kMiB);
            ASSERT_TRUE(limit.Set()) << std::strerror(errno);
            Perform(rig, c.gesture);
        }
        EXPECT_EQ(rig.Dialogs(), FailureDialogs(c.gesture, c.oldTarget));
        ExpectNothingPartial(rig, c.target, c.oldTarget);
        EXPECT_EQ(rig.tree.Read("c/src/big.bin"), big);
        EXPECT_EQ(rig.tree.Exists(std::string(c.target) + "/small.txt"),
                  c.gesture != Gesture::FolderCopy);
    }
}

// Changes a file once a copy of it is under way: when the copying process holds a file open in
// the target folder, which it opens after it has looked at the origin.
class ChangeDuringCopy {
public:
    enum class Change { Grow, Shrink, Rewrite };

    ChangeDuringCopy(std::string origin, std::string targetFolder, Change change)
        : origin_(std::move(origin)), targetFolder_(std::move(targetFolder) + "/"), change_(change),
          thread_([this] { Watch(); }) {}
    ~ChangeDuringCopy() {
        stop_ = true;
        thread_.join();
    }
    ChangeDuringCopy(const ChangeDuringCopy&) = delete;
    ChangeDuringCopy& operator=(const ChangeDuringCopy&) = delete;

private:
    bool CopyUnderWay() const {
        bool found = false;
        DIR* fds = opendir("/proc/self/fd");
        if (fds == nullptr)
            return false;
        while (dirent* e = readdir(fds)) {
            char target[PATH_MAX];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            ssize_t n = readlink(link.c_str(), target, sizeof target);
            if (n > 0 &&
                std::string_view(target, static_cast<std::size_t>(n)).starts_with(targetFolder_)) {
                found = true;
                break;
            }
        }
        closedir(fds);
        return found;
    }

    void Watch() {
        while (!stop_) {
            if (!CopyUnderWay())
                continue;
            int fd = open(origin_.c_str(), O_WRONLY | O_CLOEXEC);
            struct stat st;
            fstat(fd, &st);
            const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
            switch (change_) {
            case Change::Grow:
                WritePattern(fd, {size, size + kMiB});
                break;
            case Change::Shrink:
                static_cast<void>(ftruncate(fd, static_cast<off_t>(size / 2)));
                break;
            case Change::Rewrite: {
                // At the end, which the copy has not reached yet.
                const std::vector<char> other(kMiB, '!');
                static_cast<void>(
                    pwrite(fd, other.data(), other.size(), static_cast<off_t>(size - kMiB)));
                break;
            }
            }
            close(fd);
            return;
        }
    }

    std::string origin_;
    std::string targetFolder_;
    Change change_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A file that grows, shrinks or is written while it is copied. The copy must be whole: either
// the file as it was when the copy began (the change came after the copy had read it all), or
// a failure reported with the command's message that leaves nothing behind. Never a short,
// long or torn file reported as done; the origin of a failed move stays.
TEST(SizeAndShape, OriginChangingWhileCopied) {
    Watchdog watchdog(std::chrono::seconds(60), "copies of a changing file");
    using Change = ChangeDuringCopy::Change;
    const std::uint64_t size = 64 * kMiB;
    std::string original(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        original[i] = static_cast<char>(PatternByte(i));
    struct Case {
        const char* name;
        Change change;
        Gesture gesture;
        const char* destination; // the Destination pane's folder
        const char* target;      // where big.bin lands, below the tree
        bool oldTarget;
    };
    const Case cases[] = {
        {"grows, COPY within the drive", Change::Grow, Gesture::Copy, "c:\\dst", "c/dst", false},
        {"shrinks, COPY within the drive", Change::Shrink, Gesture::Copy, "c:\\dst", "c/dst",
         false},
        {"is written, COPY over an old file", Change::Rewrite, Gesture::Copy, "c:\\dst", "c/dst",
         true},
        {"grows, COPY onto the tmpfs drive", Change::Grow, Gesture::Copy, "d:\\", "t", false},
        {"shrinks, COPY over an old file on the tmpfs drive", Change::Shrink, Gesture::Copy, "d:\\",
         "t", true},
        {"shrinks, MOVE onto the tmpfs drive", Change::Shrink, Gesture::Move, "d:\\", "t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (!rig.MountTmpfs("t", "size=256m"))
            GTEST_SKIP() << rig.Refusal();
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.AddDrive('d', DriveKind::Fixed, "t");
        rig.tree.Make({"c/dst/"});
        rig.tree.Write("c/src/big.bin", original);
        if (c.oldTarget)
            rig.tree.Write(std::string(c.target) + "/big.bin", "old");
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), c.destination);
        rig.Select(rig.Source(), {"big.bin"});
        if (c.oldTarget)
            rig.Answer("Yes");
        rig.Answer("OK");
        {
            ChangeDuringCopy change(rig.tree.Host("c/src/big.bin"), rig.tree.Host(c.target),
                                    c.change);
            Perform(rig, c.gesture);
        }
        const std::vector<std::string> dialogs = rig.Dialogs();
        if (dialogs == FailureDialogs(c.gesture, c.oldTarget)) {
            ExpectNothingPartial(rig, c.target, c.oldTarget);
            EXPECT_TRUE(rig.tree.Exists("c/src/big.bin"));
            continue;
        }
        // Done: the change came only once the copy had read the whole file, and the copy is
        // the file as it was before.
        std::vector<std::string> done;
        if (c.oldTarget)
            done.push_back(ReplaceQuestion("big.bin"));
        done.push_back("unused answer OK");
        EXPECT_EQ(dialogs, done);
        EXPECT_TRUE(
            HoldsPattern(rig.tree.Host(std::string(c.target) + "/big.bin"), size, {{0, size}}));
        EXPECT_EQ(rig.tree.Exists("c/src/big.bin"), c.gesture != Gesture::Move);
    }
}

} // namespace
} // namespace tavix::test
