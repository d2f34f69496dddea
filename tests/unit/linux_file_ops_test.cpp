// The single-file operations of the Linux file-system service on a real folder.

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/error_kind.h"
#include "support/temp_tree.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace tavix {
namespace {

using test::KindOf;
using test::TempTree;

// Each test fills the tree first and then starts the service on it. The tree is declared before
// the service and so destroyed after it: the folder outlives the service that works in it.
class FileOps : public testing::Test {
protected:
    TempTree tree;
    std::unique_ptr<LinuxFileSystem> fs;

    // Kept apart from the set-up so that a test can first fill the tree, or make the service
    // itself from changed options.
    void Start() { fs = std::make_unique<LinuxFileSystem>(tree.Options()); }
    // Looks at the entry itself, not through a link, so that a test can tell a link from the file
    // that replaced it. A failed look-up fails the test but lets it go on with a zeroed result.
    struct stat Stat(std::string_view rel) {
        struct stat st {};
        EXPECT_EQ(lstat(tree.Host(rel).c_str(), &st), 0) << rel;
        return st;
    }
};

TEST_F(FileOps, FileLenOfFilesLinksAndTheRest) {
    tree.Make({"five.txt=12345", "Folder/"});
    tree.Link("link", tree.Host("five.txt"));
    tree.Link("dangling", tree.Host("nothing"));
    tree.Fifo("fifo");
    Start();
    EXPECT_EQ(fs->FileLen("c:\\FIVE.TXT"), 5u);
    EXPECT_EQ(fs->FileLen("c:\\link"), 5u);
    EXPECT_EQ(KindOf([&] { fs->FileLen("c:\\Folder"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->FileLen("c:\\fifo"); }), ErrorKind::NotAFile);
    // The name is there and only its target is missing, so this is NotAFile; NotFound is for a
    // name that does not exist.
    EXPECT_EQ(KindOf([&] { fs->FileLen("c:\\dangling"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->FileLen("c:\\missing"); }), ErrorKind::NotFound);
}

TEST_F(FileOps, DirQueryAnswersWithTheNameOnDisk) {
    tree.Make({"Report.TXT", ".hidden", "Folder/", ".HiddenFolder/"});
    tree.Link("link", tree.Host("Report.TXT"));
    tree.Fifo("fifo");
    Start();
    struct Case {
        const char* path;
        QueryAttr attr;
        const char* answer;
    };
    // Normal leaves out hidden entries, system entries and folders. Directory adds folders to the
    // plain files and does not replace them, and here it finds a hidden folder too. What is
    // missing, even below a file, gives an empty answer and no error, and so does the root, which
    // has no name of its own.
    const Case cases[] = {
        {"c:\\report.txt", QueryAttr::Normal, "Report.TXT"},
        {"c:\\link", QueryAttr::Normal, "link"},
        {"c:\\.hidden", QueryAttr::Normal, ""},
        {"c:\\fifo", QueryAttr::Normal, ""},
        {"c:\\folder", QueryAttr::Normal, ""},
        {"c:\\folder", QueryAttr::Directory, "Folder"},
        {"c:\\.hiddenfolder", QueryAttr::Directory, ".HiddenFolder"},
        {"c:\\report.txt", QueryAttr::Directory, "Report.TXT"},
        {"c:\\missing", QueryAttr::Normal, ""},
        {"c:\\missing\\a.txt", QueryAttr::Normal, ""},
        {"c:\\Report.TXT\\a.txt", QueryAttr::Normal, ""},
        {"c:\\", QueryAttr::Directory, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs->DirQuery(c.path, c.attr), c.answer) << c.path;
    // Unlike a missing file or folder, a drive that does not exist is an error.
    EXPECT_EQ(KindOf([&] { fs->DirQuery("q:\\a.txt", QueryAttr::Normal); }), ErrorKind::NotReady);
}

TEST_F(FileOps, CopyKeepsContentTimeAndPermissions) {
    tree.Make({"from.bin=some content", "To/"});
    ASSERT_EQ(chmod(tree.Host("from.bin").c_str(), 0640), 0);
    // The first time is that of the last access, the second that of the last change, which is the
    // one checked below. Its odd nanoseconds would show a copy that keeps whole seconds only.
    const timespec times[2] = {{1'000'000'000, 0}, {1'234'567'890, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Host("from.bin").c_str(), times, 0), 0);
    Start();
    fs->FileCopy("c:\\from.bin", "c:\\to\\copy.bin");
    EXPECT_EQ(tree.Read("To/copy.bin"), "some content");
    struct stat st = Stat("To/copy.bin");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    // The copy must also leave no other file behind in the target folder.
    EXPECT_EQ(tree.Names("To"), std::vector<std::string>{"copy.bin"});
}

TEST_F(FileOps, CopyOfAFileThatSaysItIsEmptyStillCopiesItsContent) {
    // The files of /proc report a size of 0 and give their content only to read().
    LinuxFileSystemOptions options = tree.Options();
    // Adds a second drive beside the tree's own, so that one service can copy from /proc into the
    // tree.
    options.drives->push_back({'p', DriveKind::Fixed, "/proc", ""});
    tree.Make({"empty.txt"});
    fs = std::make_unique<LinuxFileSystem>(options);
    fs->FileCopy("p:\\self\\status", "c:\\status.txt");
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with "Name:".
    EXPECT_EQ(tree.Read("status.txt").rfind("Name:", 0), 0u);
    // A file that really is empty must come out as an empty file, although its size alone cannot
    // tell it from those of /proc.
    fs->FileCopy("c:\\empty.txt", "c:\\empty copy.txt");
    EXPECT_EQ(tree.Read("empty copy.txt"), "");
}

TEST_F(FileOps, CopyReplacesTheTargetInAnyCaseByAWholeNewFile) {
    tree.Make({"new.txt=new content", "Dst/A.TXT=old"});
    Start();
    // A program that has the old file open keeps reading the old file whole: the copy is put
    // in its place, never written into it.
    int reader = open(tree.Host("Dst/A.TXT").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fs->FileCopy("c:\\new.txt", "c:\\dst\\a.txt");
    // The file keeps the spelling it had on disk, not the one the caller used.
    EXPECT_EQ(tree.Names("Dst"), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(tree.Read("Dst/A.TXT"), "new content");
    char old[8] = {};
    // The old file has three bytes. Had the copy been written into it, the read would fill all
    // eight bytes with the start of "new content".
    EXPECT_EQ(read(reader, old, sizeof old), 3);
    EXPECT_STREQ(old, "old");
    close(reader);
}

TEST_F(FileOps, CopyRefusesWhatIsNoRegularFileWithoutOpeningIt) {
    tree.Make({"file.txt=x", "Folder/", "Dst/Folder/"});
    tree.Fifo("fifo");
    tree.Fifo("Dst/pipe");
    tree.Link("to-folder", tree.Host("Folder"));
    Start();
    // A FIFO with no writer would block a reader for good: the call must return.
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\fifo", "c:\\Dst\\fifo.copy"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\Folder", "c:\\Dst\\f"); }), ErrorKind::NotAFile);
    // A link to a folder counts as the folder it leads to.
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\to-folder", "c:\\Dst\\f"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\missing", "c:\\Dst\\f"); }), ErrorKind::NotFound);
    // Nor is a folder or a system file at the target replaced.
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\file.txt", "c:\\Dst\\folder"); }),
              ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\file.txt", "c:\\Dst\\pipe"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->FileCopy("c:\\file.txt", "c:\\Missing\\f"); }), ErrorKind::NotFound);
    // The refused copies must leave nothing in the folder, neither a target nor a half-made file.
    EXPECT_EQ(tree.Names("Dst"), (std::vector<std::string>{"Folder", "pipe"}));
    EXPECT_TRUE(S_ISFIFO(Stat("Dst/pipe").st_mode));
}

TEST_F(FileOps, CopyOntoALinkReplacesTheLinkNotTheFileItPointsTo) {
    tree.Make({"new.txt=new", "Outside/kept.txt=kept", "Dst/"});
    tree.Link("Dst/link.txt", tree.Host("Outside/kept.txt"));
    Start();
    fs->FileCopy("c:\\new.txt", "c:\\Dst\\link.txt");
    // Stat does not follow links, so a regular file here means that the link itself is gone.
    EXPECT_TRUE(S_ISREG(Stat("Dst/link.txt").st_mode));
    EXPECT_EQ(tree.Read("Dst/link.txt"), "new");
    EXPECT_EQ(tree.Read("Outside/kept.txt"), "kept");
}

TEST_F(FileOps, RenameRefusesAnExistingTargetInAnyCase) {
    tree.Make({"a.txt=a", "b.txt=b", "Sub/B.TXT=B"});
    Start();
    EXPECT_EQ(KindOf([&] { fs->Rename("c:\\a.txt", "c:\\b.txt"); }), ErrorKind::Exists);
    // The file system under the test tells b.txt from B.TXT and would allow this rename; the
    // service has to find the other spelling itself.
    EXPECT_EQ(KindOf([&] { fs->Rename("c:\\a.txt", "c:\\B.TXT"); }), ErrorKind::Exists);
    EXPECT_EQ(KindOf([&] { fs->Rename("c:\\a.txt", "c:\\sub\\b.txt"); }), ErrorKind::Exists);
    // A folder as the target is a taken name too; the file is not moved into it.
    EXPECT_EQ(KindOf([&] { fs->Rename("c:\\a.txt", "c:\\Sub"); }), ErrorKind::Exists);
    EXPECT_EQ(KindOf([&] { fs->Rename("c:\\missing", "c:\\new"); }), ErrorKind::NotFound);
    EXPECT_EQ(tree.Read("a.txt"), "a");
    EXPECT_EQ(tree.Read("b.txt"), "b");
    EXPECT_EQ(tree.Read("Sub/B.TXT"), "B");
}

TEST_F(FileOps, RenameChangesCaseAndMovesFilesAndFolders) {
    tree.Make({"a.txt=a", "Old/inner.txt=i", "Sub/"});
    Start();
    // The target's name is found in another case, but it belongs to the file being renamed, so it
    // does not count as taken.
    fs->Rename("c:\\a.txt", "c:\\A.TXT");
    EXPECT_EQ(tree.Names(), (std::vector<std::string>{"A.TXT", "Old", "Sub"}));
    fs->Rename("c:\\OLD", "c:\\old");
    // Moves the folder that the line before has renamed, with all it holds, and finds Sub under
    // another spelling.
    fs->Rename("c:\\old", "c:\\sub\\New");
    fs->Rename("c:\\a.txt", "c:\\Sub\\moved.txt");
    EXPECT_EQ(tree.Names(), std::vector<std::string>{"Sub"});
    EXPECT_EQ(tree.Names("Sub"), (std::vector<std::string>{"New", "moved.txt"}));
    EXPECT_EQ(tree.Read("Sub/New/inner.txt"), "i");
}

// With both spellings on disk, the target is a file of its own. Taking this for a change of case
// would overwrite "upper" with "lower".
TEST_F(FileOps, RenameOfOneOfTwoSpellingsIsNoCaseChange) {
    tree.Make({"a.txt=lower", "A.TXT=upper"});
    Start();
    EXPECT_EQ(KindOf([&] { fs->Rename("c:\\a.txt", "c:\\A.TXT"); }), ErrorKind::Exists);
    EXPECT_EQ(tree.Read("a.txt"), "lower");
    EXPECT_EQ(tree.Read("A.TXT"), "upper");
}

TEST_F(FileOps, MoveReplacingLeavesOneFileAtTheTarget) {
    tree.Make({"from.txt=moved", "Dst/TARGET.txt=old"});
    Start();
    fs->MoveReplacing("c:\\from.txt", "c:\\dst\\target.TXT");
    EXPECT_FALSE(tree.Exists("from.txt"));
    // As with a copy, the replaced file's spelling stays, and no second spelling appears beside
    // it.
    EXPECT_EQ(tree.Names("Dst"), std::vector<std::string>{"TARGET.txt"});
    EXPECT_EQ(tree.Read("Dst/TARGET.txt"), "moved");
}

TEST_F(FileOps, KillRemovesOneEntryAndNeverFollowsALink) {
    tree.Make({"target.txt=t", "*.txt=star", "a.txt", "Folder/"});
    tree.Link("link", tree.Host("target.txt"));
    Start();
    fs->Kill("c:\\link");
    EXPECT_FALSE(tree.Exists("link"));
    EXPECT_EQ(tree.Read("target.txt"), "t");
    // An asterisk is an ordinary character in a Linux file name. Kill takes it as such and removes
    // the one file so named; read as a pattern it would take a.txt and target.txt as well.
    fs->Kill("c:\\*.txt");
    EXPECT_EQ(tree.Names(), (std::vector<std::string>{"Folder", "a.txt", "target.txt"}));
    EXPECT_EQ(KindOf([&] { fs->Kill("c:\\Folder"); }), ErrorKind::NotAFile);
    EXPECT_EQ(KindOf([&] { fs->Kill("c:\\missing"); }), ErrorKind::NotFound);
}

TEST_F(FileOps, MkDirAndRmDir) {
    tree.Make({"SUB/", "Full/.hidden", "Target/"});
    tree.Link("link", tree.Host("Target"));
    Start();
    EXPECT_EQ(KindOf([&] { fs->MkDir("c:\\sub"); }), ErrorKind::Exists);
    // A link to a folder holds its name just as a folder does.
    EXPECT_EQ(KindOf([&] { fs->MkDir("c:\\link"); }), ErrorKind::Exists);
    fs->MkDir("c:\\sub\\New");
    EXPECT_TRUE(S_ISDIR(Stat("SUB/New").st_mode));
    // The folder holds only a hidden file, which still counts as content.
    EXPECT_EQ(KindOf([&] { fs->RmDir("c:\\full"); }), ErrorKind::NotEmpty);
    // RmDir does not follow the link, so neither the link nor the folder behind it is removed.
    EXPECT_EQ(KindOf([&] { fs->RmDir("c:\\link"); }), ErrorKind::NotADirectory);
    EXPECT_TRUE(tree.Exists("Target"));
    fs->RmDir("c:\\SUB\\NEW");
    EXPECT_FALSE(tree.Exists("SUB/New"));
}

// Inside a folder scope the service keeps the folders it works in (from the second call in one
// on); one that the service itself removes or moves away must be forgotten at once, or a new
// folder of the same name would be looked at through the old one's handle.
TEST_F(FileOps, FolderScopeForgetsAFolderItRemovesOrMoves) {
    tree.Make({"Old/a=1", "Moved/b=22"});
    Start();
    FolderScope scope(*fs);
    // Asked twice, so that the service has the folder in its keeping before it is removed.
    EXPECT_EQ(fs->FileLen("c:\\old\\A"), 1u);
    EXPECT_EQ(fs->FileLen("c:\\old\\A"), 1u);
    fs->Kill("c:\\Old\\a");
    fs->RmDir("c:\\Old");
    fs->MkDir("c:\\Old");
    // Three bytes instead of one: the length tells the new folder's file from the old one's. The
    // test writes it directly, without the service.
    tree.Write("Old/a", "333");
    EXPECT_EQ(fs->FileLen("c:\\old\\A"), 3u);

    EXPECT_EQ(fs->FileLen("c:\\Moved\\b"), 2u);
    EXPECT_EQ(fs->FileLen("c:\\Moved\\b"), 2u);
    fs->Rename("c:\\Moved", "c:\\Away");
    fs->MkDir("c:\\Moved");
    // The new folder is empty. An answer of 2 would mean that the service still looked into the
    // folder moved to Away.
    EXPECT_EQ(KindOf([&] { fs->FileLen("c:\\Moved\\b"); }), ErrorKind::NotFound);
    EXPECT_EQ(fs->FileLen("c:\\Away\\b"), 2u);
}

// Tells whether the machine's mount table changed since it was made, as the service itself is
// told: the kernel marks the open table at every mount and unmount, even one undone since.
class MountTableWatch {
public:
    MountTableWatch() : fd_(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}
    ~MountTableWatch() { close(fd_); }
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;
    bool Changed() const {
        // A timeout of 0 makes this a question that does not wait. The kernel reports a change as
        // an exceptional condition, not as data to read; a failed poll also counts as a change,
        // which costs one more run at worst.
        pollfd p{fd_, POLLPRI, 0};
        return poll(&p, 1, 0) != 0;
    }

private:
    int fd_;
};

// The desktop's service follows the machine's mount table; reading it at start is no change of
// the drives under a scope, so its very first scope keeps its folders too: a root swapped for a
// link to another folder afterwards is still reached through the folder the scope found. Other
// tests mount and unmount file systems meanwhile, and a change of the mount table under a scope
// rightly makes it keep nothing more: a run that saw one is run again.
TEST(FolderScopeOverTheMountTable, TheFirstScopeKeepsItsFolders) {
    TempTree tree;
    tree.Make({"kept/f=1", "outside/f=4444"});
    for (int run = 0; run < 10; ++run) {
        // Opened before the service is made, so that a change during the service's start is
        // noticed too.
        const MountTableWatch mounts;
        LinuxFileSystem fs;
        const std::optional<std::string> kept = fs.WindowsPath(tree.Host("kept"));
        ASSERT_TRUE(kept);
        FolderScope scope(fs, {*kept});
        // This first look-up must already make the service keep the folder, before the swap below.
        ASSERT_EQ(fs.FileLen(*kept + "\\f"), 1u);
        // From here the path leads to a file of four bytes and the kept folder to one of one byte,
        // so the length tells which way the service went.
        ASSERT_EQ(rename(tree.Host("kept").c_str(), tree.Host("moved").c_str()), 0);
        ASSERT_EQ(symlink(tree.Host("outside").c_str(), tree.Host("kept").c_str()), 0);
        // The length is read before the mount table is asked about. The other way round, a change
        // between the two would go unnoticed and could fail the test.
        const std::uint64_t length = fs.FileLen(*kept + "\\f");
        if (!mounts.Changed()) {
            EXPECT_EQ(length, 1u);
            return;
        }
        // Undoes the swap for the next run. The link has to go first, as a folder cannot be
        // renamed onto a link.
        ASSERT_EQ(unlink(tree.Host("kept").c_str()), 0);
        ASSERT_EQ(rename(tree.Host("moved").c_str(), tree.Host("kept").c_str()), 0);
    }
    GTEST_SKIP() << "the mount table changed during each of ten runs";
}

TEST_F(FileOps, DriveTypeReadsTheDesignatorAtTheStart) {
    LinuxFileSystemOptions options = tree.Options();
    options.drives->push_back({'a', DriveKind::Removable, tree.Root(), ""});
    fs = std::make_unique<LinuxFileSystem>(options);
    // The answer is 2 for a removable drive, 3 for a fixed one and 1 where there is no such drive.
    // Only the letter and colon at the start count, in either case, so a label after them as in
    // "c: [DATA]" does no harm.
    EXPECT_EQ(fs->GetDriveType("a:"), 2);
    EXPECT_EQ(fs->GetDriveType("A:\\"), 2);
    EXPECT_EQ(fs->GetDriveType("c: [DATA]"), 3);
    EXPECT_EQ(fs->GetDriveType("z:"), 1);
    EXPECT_EQ(fs->GetDriveType(""), 1);
}

TEST_F(FileOps, FreeSpaceOfTheDrivesFileSystem) {
    Start();
    DiskFreeCounts counts = fs->GetDiskFreeSpace("c:\\");
    struct statvfs vfs;
    ASSERT_EQ(statvfs(tree.Root().c_str(), &vfs), 0);
    // How a cluster is split into sectors is left open; only the product has to match the unit in
    // which the file system counts its blocks.
    EXPECT_EQ(counts.sectorsPerCluster * counts.bytesPerSector, vfs.f_frsize);
    EXPECT_GT(counts.totalClusters, 0u);
    // An unknown drive gives zeros instead of an error.
    DiskFreeCounts none = fs->GetDiskFreeSpace("q:\\");
    EXPECT_EQ(none.bytesPerSector + none.freeClusters + none.totalClusters, 0u);
}

TEST_F(FileOps, DefaultWindowsDirectoryIsMadeInTheDataHome) {
    LinuxFileSystemOptions options = tree.Options();
    // Without a folder given in the options, the service has to find its own, here below
    // XDG_DATA_HOME.
    options.windowsDirectory.clear();
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is set, as the pointer from getenv may no longer hold the old
    // value afterwards.
    std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", tree.Host("data/share").c_str(), 1);
    LinuxFileSystem own(options);
    std::string windows = own.GetWindowsDirectory();
    // The variable belongs to the whole process, so it is put back for the tests that follow; one
    // that was unset is unset again, not left empty.
    if (saved != nullptr)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(windows, "c:\\data\\share\\tavix");
    // Nothing made data or share beforehand, so the service has to make the whole chain of
    // folders.
    EXPECT_TRUE(S_ISDIR(Stat("data/share/tavix").st_mode));
}

} // namespace
} // namespace tavix
