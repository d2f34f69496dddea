// A removable drive that goes away while a command writes onto it: a tmpfs standing for the
// disk is lazily unmounted, as a desktop does when a stick is pulled or ejected while busy, once
// a number of files have reached it. What was on the disk at that moment went with it; every
// file of the command must then be either whole at its origin or among those, and each file
// after the moment must fail as its command says: a move never deletes an origin whose copy
// went into a file system nobody can reach any more.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {
namespace {

constexpr int kFiles = 300;
constexpr int kDetachAfter = 30;

std::string NameOf(int i) {
    return "f" + std::to_string(1000 + i) + ".dat";
}

// A file's content tells which file it is, so that a torn or swapped copy shows.
std::string ContentOf(int i) {
    return std::string(16 * 1024, static_cast<char>('a' + i % 26)) + NameOf(i);
}

// Watches the mounted drive's folders and detaches the mount once `after` files have arrived
// anywhere below it. The root's handle stays open, so that what the detached file system held
// at that moment can still be read: that is what was on the disk the user pulled out.
class DriveYanker {
public:
    DriveYanker(std::string mountPoint, int after)
        : mountPoint_(std::move(mountPoint)), after_(after) {
        root_ = open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        inotify_ = inotify_init1(IN_CLOEXEC);
        Watch(mountPoint_);
        thread_ = std::thread([this] { Run(); });
        // The watch must see the arrivals while the command makes them, even on a busy machine
        // where an ordinary thread may wait until the command has written everything. Where a
        // real-time priority is refused the race is only likelier, and AllOnTheDisk allows it.
        sched_param realTime{};
        realTime.sched_priority = 1;
        pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &realTime);
    }
    ~DriveYanker() {
        Stop();
        if (root_ >= 0)
            close(root_);
    }
    DriveYanker(const DriveYanker&) = delete;
    DriveYanker& operator=(const DriveYanker&) = delete;

    // Ends the watch; the drive is detached by then, or the command wrote fewer files.
    void Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            // Wakes the reader: an event of our own in a watched folder.
            close(open((mountPoint_ + "/.wake").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
            thread_.join();
            close(inotify_);
        }
    }
    bool Detached() const { return detached_; }
    // Every file the drive held when it was detached, by its path below the drive's root, with
    // its content.
    const std::map<std::string, std::string>& OnTheDisk() const { return onTheDisk_; }

private:
    void Watch(const std::string& folder) {
        const int wd = inotify_add_watch(inotify_, folder.c_str(),
                                         IN_CREATE | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK);
        if (wd >= 0)
            folders_[wd] = folder;
    }

    void Run() {
        alignas(inotify_event) char buffer[64 * 1024];
        while (!stop_ && !detached_) {
            const ssize_t n = read(inotify_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0 || folders_.count(e->wd) == 0)
                    continue;
                const std::string path = folders_[e->wd] + "/" + e->name;
                if ((e->mask & IN_ISDIR) != 0)
                    Watch(path);
                else if (++arrived_ >= after_ && !detached_)
                    Detach();
            }
        }
    }

    void Detach() {
        if (umount2(mountPoint_.c_str(), MNT_DETACH) != 0) {
            std::fprintf(stderr, "cannot detach %s: %s\n", mountPoint_.c_str(),
                         std::strerror(errno));
            return;
        }
        detached_ = true;
        Collect(root_, "");
    }

    // Reads what the detached file system holds, through the root's handle.
    void Collect(int folder, const std::string& prefix) {
        const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fdopendir(fd);
        if (dir == nullptr)
            return;
        while (const dirent* d = readdir(dir)) {
            const std::string name = d->d_name;
            if (name == "." || name == "..")
                continue;
            if (d->d_type == DT_DIR) {
                const int sub =
                    openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (sub >= 0) {
                    Collect(sub, prefix + name + "/");
                    close(sub);
                }
            } else if (d->d_type == DT_REG) {
                onTheDisk_[prefix + name] = ReadAt(dirfd(dir), name);
            }
        }
        closedir(dir);
    }

    static std::string ReadAt(int folder, const std::string& name) {
        std::string content;
        const int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return content;
        char chunk[8192];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0)
            content.append(chunk, static_cast<std::size_t>(n));
        close(fd);
        return content;
    }

    std::string mountPoint_;
    int after_;
    int root_ = -1;
    int inotify_ = -1;
    std::map<int, std::string> folders_;
    int arrived_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> detached_{false};
    std::map<std::string, std::string> onTheDisk_;
    std::thread thread_;
};

void ClickItem(Rig& rig, const char* item) {
    rig.Do([&] { rig.Main().Item(item).UserClick(); });
}

// The drives of every case: c: fixed, holding the files in `folder`; a: a removable disk, a
// tmpfs.
bool LaunchWithDisk(Rig& rig, const std::string& folder) {
    if (!rig.MountTmpfs("a", "size=64m"))
        return false;
    for (int i = 0; i < kFiles; ++i)
        rig.tree.Write(folder + "/" + NameOf(i), ContentOf(i));
    rig.AddDrive('a', DriveKind::Removable, "a");
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.Launch();
    return true;
}

// Each file is whole at its origin, or whole among what was on the disk when it went; `below`
// is where the command put the files on the disk. Answers the files that left their origin.
int ExpectNothingLost(Rig& rig, const DriveYanker& yanker, const std::string& origin,
                      const std::string& below) {
    int left = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string rel = origin + "/" + NameOf(i);
        if (rig.tree.Exists(rel)) {
            EXPECT_EQ(rig.tree.Read(rel), ContentOf(i)) << rel;
            continue;
        }
        ++left;
        const auto found = yanker.OnTheDisk().find(below + NameOf(i));
        if (found == yanker.OnTheDisk().end())
            ADD_FAILURE() << NameOf(i) << " is neither at its origin nor on the disk";
        else
            EXPECT_EQ(found->second, ContentOf(i)) << NameOf(i);
    }
    return left;
}

// Whether every file reached the disk before it went: on a loaded machine the watch may see the
// first arrivals only once the command has written them all.
bool AllOnTheDisk(const DriveYanker& yanker, const std::string& below) {
    for (int i = 0; i < kFiles; ++i) {
        const auto found = yanker.OnTheDisk().find(below + NameOf(i));
        if (found == yanker.OnTheDisk().end() || found->second != ContentOf(i))
            return false;
    }
    return true;
}

// COPY and MOVE of 300 selected files onto the disk: the files that were on the disk when it
// went are done (a move deleted their origins); every later one fails with its own message, and
// a move keeps its origin.
TEST(VanishingDrive, CopyAndMoveOfSelectedFiles) {
    struct Transfer {
        const char* name;
        Button Start::*button;
        std::string (*failure)(const std::string&);
    };
    for (const Transfer& t : {Transfer{"COPY", &Start::Command2, CopyFailure},
                              Transfer{"MOVE", &Start::Command1, MoveFailure}}) {
        SCOPED_TRACE(t.name);
        Rig rig;
        if (!LaunchWithDisk(rig, "c/src"))
            GTEST_SKIP() << rig.Refusal();
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), "a:\\");
        rig.SelectAll(rig.Source());
        for (int i = 0; i < kFiles; ++i)
            rig.Answer("OK");
        DriveYanker yanker(rig.tree.Host("a"), kDetachAfter);
        rig.Click(rig.Main().*t.button);
        yanker.Stop();
        ASSERT_TRUE(yanker.Detached()) << "the drive was not detached";

        ExpectNothingLost(rig, yanker, "c/src", "");
        std::vector<std::string> failed;
        for (int i = 0; i < kFiles; ++i)
            if (yanker.OnTheDisk().count(NameOf(i)) == 0)
                failed.push_back(t.failure(NameOf(i)));
        std::vector<std::string> shown = rig.Dialogs();
        // Answers were queued for every file; those no failure took are not the command's.
        std::erase(shown, "unused answer OK");
        EXPECT_EQ(shown, failed);
    }
}

// The folder commands end at the first file that fails, with their one message; a folder move
// keeps every origin from that file on. A command that had put every file on the disk before it
// went has not failed.
TEST(VanishingDrive, FolderMoveAndCopy) {
    for (const char* item : {"smovefolder", "scopyfolder"}) {
        SCOPED_TRACE(item);
        Rig rig;
        if (!LaunchWithDisk(rig, "c/tree"))
            GTEST_SKIP() << rig.Refusal();
        rig.Show(rig.Source(), "c:\\tree");
        rig.Show(rig.Destination(), "a:\\");
        rig.Answer("OK");
        DriveYanker yanker(rig.tree.Host("a"), kDetachAfter);
        ClickItem(rig, item);
        yanker.Stop();
        ASSERT_TRUE(yanker.Detached()) << "the drive was not detached";

        ExpectNothingLost(rig, yanker, "c/tree", "tree/");
        std::vector<std::string> shown = rig.Dialogs();
        std::erase(shown, "unused answer OK");
        const std::vector<std::string> failure{kCouldNotComplete};
        EXPECT_EQ(shown, AllOnTheDisk(yanker, "tree/") ? std::vector<std::string>{} : failure);
    }
}

} // namespace
} // namespace tavix::test
