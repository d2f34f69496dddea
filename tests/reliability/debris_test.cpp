// What a killed copy leaves behind. A copy that replaces a file writes a hidden temporary file
// beside it, ".tavix-PID-N.tmp", and holds it locked while it writes; killed at the wrong moment
// it leaves that file, which nothing lists. Tavix knows its own debris by the name and by a lock
// nobody holds, and removes it when it next works in that folder, so that a folder delete is not
// stopped by a file the user cannot see. A file of another name, or one whose writer still
// holds its lock, is never touched.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix::test {
namespace {

// A name as a copy of a process that is gone would have left it: no process has a pid beyond
// the kernel's largest.
constexpr const char* kStale = ".tavix-4194305-1.tmp";

void ClickItem(Rig& rig, const char* item) {
    rig.Do([&] { rig.Main().Item(item).UserClick(); });
}

// Holds a lock on a file as a copy that is still writing it does.
class HeldLock {
public:
    explicit HeldLock(const std::string& host) : fd_(open(host.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

TEST(Debris, StaleTemporaryFileGoesWhenTheFolderIsDeleted) {
    Rig rig;
    rig.tree.Make({"c/dst/a.txt=alpha", std::string("c/dst/") + kStale + "=half a copy"});
    rig.Launch();
    rig.Show(rig.Source(), "c:\\dst");
    rig.Answer("Yes");
    ClickItem(rig, "sdeletefolder");
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{DeleteFolderQuestion("c:\\dst")});
    EXPECT_FALSE(rig.tree.Exists("c/dst"));
}

TEST(Debris, StaleTemporaryFileGoesWithTheNextCopyIntoTheFolder) {
    Rig rig;
    rig.tree.Make({"c/src/a.txt=new alpha", "c/dst/a.txt=old alpha",
                   std::string("c/dst/") + kStale + "=half a copy"});
    rig.Launch();
    rig.Show(rig.Source(), "c:\\src");
    rig.Show(rig.Destination(), "c:\\dst");
    rig.Select(rig.Source(), {"a.txt"});
    rig.Answer("Yes");
    rig.Click(rig.Main().Command2);
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{ReplaceQuestion("a.txt")});
    EXPECT_EQ(rig.tree.Names("c/dst"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(rig.tree.Read("c/dst/a.txt"), "new alpha");
}

// A hidden file that only looks like debris, and a temporary file another copy is writing now,
// stay; the folder that still holds them is not removed, as with any hidden file.
TEST(Debris, FilesThatAreNotDebrisStay) {
    const std::string writing = ".tavix-" + std::to_string(getpid()) + "-9.tmp";
    Rig rig;
    rig.tree.Make({"c/dst/a.txt=alpha", "c/dst/.tavix-notes.tmp=the user's notes",
                   "c/dst/.tavix-rename-77.tmp=a file on its way to a new name",
                   "c/dst/" + writing + "=being written"});
    HeldLock lock(rig.tree.Host("c/dst/" + writing));
    ASSERT_TRUE(lock.Held());
    rig.Launch();
    rig.Show(rig.Source(), "c:\\dst");
    rig.Answer("Yes");
    rig.Answer("OK");
    ClickItem(rig, "sdeletefolder");
    EXPECT_EQ(rig.Dialogs(),
              (std::vector<std::string>{DeleteFolderQuestion("c:\\dst"), kCannotDeleteFolder}));
    EXPECT_EQ(rig.tree.Names("c/dst"),
              (std::vector<std::string>{writing, ".tavix-notes.tmp", ".tavix-rename-77.tmp"}));
    EXPECT_EQ(rig.tree.Read("c/dst/.tavix-notes.tmp"), "the user's notes");
}

} // namespace
} // namespace tavix::test
