// The progress that the Linux service reports and the stops it obeys: the bytes of a copy or a
// move add up to the file's size whatever way they go, a copy made ahead counts only once it is
// taken, and a stop places nothing, leaves no temporary file and ends a large file's copy between
// two chunks.

#include "linux/byte_copy.h"
#include "linux/linux_file_system.h"
#include "services/error.h"
#include "services/file_system.h"
#include "services/work_progress.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"
#include "support/unnamed_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavix {
namespace {

using test::KindOf;
using test::TempTree;
using test::UnnamedFilesIn;
using test::WaitForUnnamedFiles;

constexpr std::size_t kMiB = std::size_t{1} << 20;

class ServiceProgress : public testing::Test {
protected:
    TempTree tree;
    LinuxFileSystem fs{tree.Options()};
    WorkProgress& progress = fs.Progress();
};

TEST_F(ServiceProgress, TheBytesReportedAddUpToTheFilesSize) {
    enum class Way { Copy, Move };
    struct Case {
        const char* name;
        std::size_t data;   // the bytes written at the file's start
        std::size_t length; // the file's length: beyond its data, a hole
        Way way;
    };
    const Case cases[] = {
        {"an empty file", 0, 0, Way::Copy},
        {"a small file", 4000, 4000, Way::Copy},
        {"a file of many chunks", 20 * kMiB + 3, 20 * kMiB + 3, Way::Copy},
        {"a file with a hole", kMiB, 40 * kMiB, Way::Copy},
        {"a file moved within its file system", 5000, 5000, Way::Move},
    };
    tree.Folder("Dst");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "f" + std::to_string(n++);
        tree.File("Src/" + name, c.data);
        ASSERT_EQ(truncate(tree.Host("Src/" + name).c_str(), static_cast<off_t>(c.length)), 0);
        progress.Begin(Activity::Copying, ProgressUnit::Bytes, c.length);
        if (c.way == Way::Copy)
            fs.FileCopy("c:\\Src\\" + name, "c:\\Dst\\" + name);
        else
            fs.Rename("c:\\Src\\" + name, "c:\\Dst\\" + name);
        EXPECT_EQ(progress.Snapshot().done, c.length);
        progress.End();
    }
}

TEST_F(ServiceProgress, ACopyMadeAheadCountsOnlyOnceItIsTaken) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is copied ahead";
    const std::pair<const char*, std::size_t> files[] = {
        {"first.bin", 300000}, {"second.bin", 200000}, {"third.bin", 100000}};
    std::vector<std::pair<std::string, std::string>> copies;
    for (const auto& [name, size] : files) {
        tree.File(std::string("Src/") + name, size);
        copies.emplace_back(std::string("c:\\Src\\") + name, std::string("c:\\Dst\\") + name);
    }
    tree.Folder("Dst");
    progress.Begin(Activity::Copying, ProgressUnit::Bytes, 600000);
    FolderScope scope(fs, {"c:\\Src", "c:\\Dst"}, ScopeLinks::Followed);
    fs.ExpectFileCopies(copies);
    // The second and the third are copied ahead; the first is the caller's.
    ASSERT_TRUE(WaitForUnnamedFiles(tree.Host("Dst"), 2)) << UnnamedFilesIn(tree.Host("Dst"));
    EXPECT_EQ(progress.Snapshot().done, 0u);
    fs.FileCopy(copies[0].first, copies[0].second);
    EXPECT_EQ(progress.Snapshot().done, 300000u);
    fs.FileCopy(copies[1].first, copies[1].second);
    EXPECT_EQ(progress.Snapshot().done, 500000u);
    fs.FileCopy(copies[2].first, copies[2].second);
    EXPECT_EQ(progress.Snapshot().done, 600000u);
}

// A copy that meets a stop places nothing: the target stays as it was, and no file the copy
// made, named or unnamed, is left in the target's folder.
TEST_F(ServiceProgress, AStoppedCopyPlacesNothingAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        std::optional<std::string> target; // the target's content before, if any
    };
    const Case cases[] = {
        {"onto a free name", std::nullopt},
        {"onto an existing file", "the old target"},
    };
    tree.File("Src/big.bin", 3 * kMiB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree target;
        LinuxFileSystemOptions options = tree.Options();
        options.drives->push_back({'d', DriveKind::Fixed, target.Root(), ""});
        LinuxFileSystem service(options);
        if (c.target)
            target.Write("big.bin", *c.target);
        service.Progress().Begin(Activity::Copying, ProgressUnit::Bytes, 3 * kMiB);
        service.Progress().RequestStop();
        EXPECT_EQ(KindOf([&] { service.FileCopy("c:\\Src\\big.bin", "d:\\big.bin"); }),
                  ErrorKind::Stopped);
        if (c.target) {
            EXPECT_EQ(target.Read("big.bin"), *c.target);
            EXPECT_EQ(target.Names(), std::vector<std::string>{"big.bin"});
        } else {
            EXPECT_EQ(target.Names(), std::vector<std::string>{});
        }
        EXPECT_EQ(UnnamedFilesIn(target.Root()), 0u);
    }
}

// The stop comes while the caller waits for its turn: the copy a worker made ahead of it is not
// placed either, and goes with the scope.
TEST_F(ServiceProgress, AStoppedCopyDoesNotPlaceTheCopyMadeAheadOfIt) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: nothing is copied ahead";
    tree.File("Src/first.bin", 1000);
    tree.File("Src/second.bin", 2000);
    tree.Folder("Dst");
    progress.Begin(Activity::Copying, ProgressUnit::Bytes, 3000);
    {
        FolderScope scope(fs, {"c:\\Src", "c:\\Dst"}, ScopeLinks::Followed);
        fs.ExpectFileCopies({{"c:\\Src\\first.bin", "c:\\Dst\\first.bin"},
                             {"c:\\Src\\second.bin", "c:\\Dst\\second.bin"}});
        ASSERT_TRUE(WaitForUnnamedFiles(tree.Host("Dst"), 1)) << UnnamedFilesIn(tree.Host("Dst"));
        fs.FileCopy("c:\\Src\\first.bin", "c:\\Dst\\first.bin");
        progress.RequestStop();
        EXPECT_EQ(KindOf([&] { fs.FileCopy("c:\\Src\\second.bin", "c:\\Dst\\second.bin"); }),
                  ErrorKind::Stopped);
    }
    EXPECT_EQ(tree.Names("Dst"), std::vector<std::string>{"first.bin"});
    EXPECT_EQ(UnnamedFilesIn(tree.Host("Dst")), 0u);
    EXPECT_EQ(progress.Snapshot().done, 1000u);
}

// A stop asked while a large file is copied ends its copy after the chunk in hand, long before
// its end, and the bytes reported are those written. The copy goes into a pipe, whose reader
// lets the copier go on only as it reads: it asks for the stop once the first megabyte is
// through, then reads whatever comes after.
TEST(ByteCopier, AStopEndsTheCopyOfALargeFileBetweenTwoChunks) {
    constexpr std::size_t kSize = 64 * kMiB;
    TempTree tree;
    tree.File("big.bin", kSize);
    WorkProgress progress;
    progress.Begin(Activity::Copying, ProgressUnit::Bytes, kSize);
    ByteCopier copier(progress, ByteCount::Reported);
    OpenedFile source;
    source.fd = UniqueFd(open(tree.Host("big.bin").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(source.fd);
    ASSERT_EQ(fstat(source.fd.Get(), &source.st), 0);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);

    std::uint64_t received = 0;
    std::thread reader([&] {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = read(readEnd.Get(), buffer.data(), buffer.size());
            if (n <= 0)
                return;
            if (received < kMiB && received + static_cast<std::uint64_t>(n) >= kMiB)
                progress.RequestStop();
            received += static_cast<std::uint64_t>(n);
        }
    });
    const ErrorKind kind = KindOf([&] { copier.Copy(source, writeEnd.Get(), "d:\\big.bin"); });
    writeEnd.Close();
    reader.join();
    EXPECT_EQ(kind, ErrorKind::Stopped);
    EXPECT_GE(received, kMiB);
    EXPECT_LT(received, kSize);
    EXPECT_EQ(progress.Snapshot().done, received);
}

} // namespace
} // namespace tavix
