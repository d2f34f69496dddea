// Disk Copy on real mounted file systems, with the disks swapped between the prompts as a user
// swaps them.
//
// Each disk is a tmpfs of its own (or a FAT image on a loop device), mounted at a folder of its
// own, so that it keeps what it holds while it is out of the drive. The drive a: is one more
// folder, on which the disk that is "in the drive" is bind-mounted; swapping disks unmounts the
// drive and binds another disk there, while the dialog waits for OK. Mounting needs root
// (CAP_SYS_ADMIN); without it the tests are skipped, and so are the FAT cases on a machine
// whose kernel has no vfat.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "support/no_message_dialogs.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavix {
namespace {

namespace fs = std::filesystem;

// The disks and the drive, under one fresh folder that also holds drive c: with the Windows
// directory.
class MountedDisks {
public:
    MountedDisks() {
        tree_.Folder("c/WINDOWS");
        tree_.Folder("drive");
    }
    // The disks come off before the folder goes.
    ~MountedDisks() {
        if (inserted_ >= 0)
            umount2(Drive().c_str(), MNT_DETACH);
        for (const std::string& disk : disks_)
            umount2(disk.c_str(), MNT_DETACH);
    }
    MountedDisks(const MountedDisks&) = delete;
    MountedDisks& operator=(const MountedDisks&) = delete;

    // Makes a new empty disk of at most `bytes` and returns its number, or -1 with the reason
    // in `failure` when it cannot be mounted.
    int AddDisk(std::size_t bytes, std::string& failure) {
        const std::string rel = "disks/" + std::to_string(disks_.size());
        tree_.Folder(rel);
        const std::string folder = tree_.Host(rel);
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            failure = std::strerror(errno);
            return -1;
        }
        disks_.push_back(folder);
        return static_cast<int>(disks_.size()) - 1;
    }

    // Makes a new empty FAT disk of `bytes`: an image that mkfs.fat formats, mounted through a
    // loop device. -1 with the reason in `failure` where this machine cannot.
    int AddFatDisk(std::size_t bytes, std::string& failure) {
        if (!KernelHasFileSystem("vfat")) {
            failure = "this machine's kernel has no vfat (it is not in /proc/filesystems)";
            return -1;
        }
        const std::string number = std::to_string(disks_.size());
        fs::create_directories(tree_.Host("images"));
        const std::string image = tree_.Host("images/" + number + ".img");
        if (RunQuietly({"mkfs.fat", "-C", image, std::to_string(bytes / 1024)}) != 0) {
            failure = "mkfs.fat (dosfstools) cannot make a FAT image";
            return -1;
        }
        std::string folder = tree_.Host("disks/" + number);
        fs::create_directories(folder);
        if (RunQuietly({"mount", "-o", "loop", "-t", "vfat", image, folder}) != 0) {
            failure = "cannot mount a FAT image through a loop device";
            return -1;
        }
        disks_.push_back(folder);
        return static_cast<int>(disks_.size()) - 1;
    }

    // Takes the disk in the drive out, if any, and puts `disk` in.
    void Insert(int disk) {
        if (inserted_ >= 0 && umount2(Drive().c_str(), 0) != 0)
            throw std::runtime_error("umount " + Drive() + ": " + std::strerror(errno));
        inserted_ = -1;
        if (mount(Disk(disk).c_str(), Drive().c_str(), nullptr, MS_BIND, nullptr) != 0)
            throw std::runtime_error("bind " + Disk(disk) + ": " + std::strerror(errno));
        inserted_ = disk;
    }

    std::string Disk(int disk) const { return disks_.at(static_cast<std::size_t>(disk)); }
    std::string Drive() const { return tree_.Host("drive"); }
    std::string C() const { return tree_.Host("c"); }

    LinuxFileSystemOptions Options() const {
        LinuxFileSystemOptions options;
        options.drives = std::vector<DriveMapping>{{'a', DriveKind::Removable, Drive(), {}},
                                                   {'c', DriveKind::Fixed, C(), {}}};
        options.currentDirectory = "c:\\";
        options.windowsDirectory = "c:\\WINDOWS";
        return options;
    }

private:
    static bool KernelHasFileSystem(const std::string& name) {
        std::ifstream in("/proc/filesystems");
        std::string line;
        while (std::getline(in, line))
            if (line.size() > name.size() &&
                line.compare(line.size() - name.size(), name.size(), name) == 0 &&
                std::isspace(static_cast<unsigned char>(line[line.size() - name.size() - 1])))
                return true;
        return false;
    }

    // Runs a command with its output out of sight; its exit status, or -1 when it could not run.
    static int RunQuietly(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    test::TempTree tree_;
    std::vector<std::string> disks_;
    int inserted_ = -1;
};

// Writes a file of the given text, making its folders.
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Everything under a folder: each entry's relative path, with a file's content or "<dir>".
std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    if (!fs::exists(folder))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string rel = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            out[rel] = "<dir>";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out[rel] = text.str();
        }
    }
    return out;
}

// Answers every message box with OK and every Show and Unload as a window system does, and
// keeps the prompts, shows and unloads in one log. Before answering, it lets the test act as
// the user does while the box is shown: swap the disk. An input box is still a failure.
class UserAtTheDrive : public test::NoMessageDialogs {
public:
    std::function<void(const std::string& prompt)> whileShown;
    std::vector<std::string> log;

    Answer MessageBox(std::string_view prompt, MessageStyle /*style*/,
                      std::string_view /*title*/) override {
        log.emplace_back(prompt);
        if (whileShown)
            whileShown(std::string(prompt));
        return Answer::Ok;
    }
    void Show(Form& form) override {
        NoMessageDialogs::Show(form);
        log.push_back("show " + form.Name());
    }
    void Unload(Form& form) override {
        log.push_back("unload " + form.Name());
        NoMessageDialogs::Unload(form);
    }
};

const std::string kWarning = "\rWarning! All data on disk will be erased.";
const std::string kCopyFailed =
    "An error has occurred while trying to copy files.\rPlease make sure that the "
    "TVHandler000001 folder is removed from the windows directory.";

const std::string kCopyKept = "The files read from the source disk are kept in "
                              "c:\\WINDOWS\\TVHandler000001.\rSave them before the next Disk "
                              "Copy, which removes this folder.";
const std::string kNotErased = "\rThe disk was not erased.";
const std::string kDoesNotFit =
    "The files of the source disk do not fit on this disk." + kNotErased;

class DiskCopyMountTest : public ::testing::Test {
protected:
    // A disk, or a skip when this machine does not let the test mount one.
    int NewDisk(std::size_t bytes = 8u << 20) {
        std::string failure;
        int disk = disks.AddDisk(bytes, failure);
        if (disk < 0)
            skipped = "cannot mount a tmpfs to stand for a disk (" + failure + ")";
        return disk;
    }
    int NewFatDisk(std::size_t bytes) { return disks.AddFatDisk(bytes, skipped); }

    // Starts the program and opens Disk Copy with `copies` chosen.
    void OpenDiskCopy(int copies) {
        fileSystem = std::make_unique<LinuxFileSystem>(disks.Options());
        program = std::make_unique<Program>(*fileSystem, user);
        program->Main().RaiseLoad();
        user.Show(program->DiskCopy());
        Form3& dialog = program->DiskCopy();
        ASSERT_EQ(dialog.List1.ListCount(), 1);
        ASSERT_EQ(dialog.List1.List(0), "a:");
        ASSERT_EQ(dialog.List1.ListIndex(), 0);
        dialog.List2.UserSelect(copies - 1);
        user.log.clear();
    }

    std::string TempDir() const { return disks.C() + "/WINDOWS/TVHandler000001"; }

    // The user inserts targets[k - 1] while the box asks for disk k; for one copy, the target
    // while the box asks to take out the source.
    void InsertAtEachPrompt(const std::vector<int>& targets) {
        user.whileShown = [this, targets](const std::string& prompt) {
            if (prompt.starts_with("Please remove source disk"))
                disks.Insert(targets.at(0));
            for (std::size_t k = 1; k <= targets.size(); ++k)
                if (prompt == "Please insert disk " + std::to_string(k) + "." + kWarning)
                    disks.Insert(targets[k - 1]);
        };
    }

    MountedDisks disks;
    std::string skipped;
    UserAtTheDrive user;
    std::unique_ptr<LinuxFileSystem> fileSystem;
    std::unique_ptr<Program> program;
};

TEST_F(DiskCopyMountTest, ThreeCopiesOntoDisksSwappedBetweenThePrompts) {
    const int source = NewDisk();
    if (source < 0)
        GTEST_SKIP() << skipped;
    std::vector<int> targets = {NewDisk(), NewDisk(), NewDisk()};
    Write(disks.Disk(source) + "/readme.txt", "the source's readme\n");
    Write(disks.Disk(source) + "/docs/letter.doc", std::string(100000, 'L'));
    Write(disks.Disk(source) + "/docs/old/note.txt", "n");
    fs::create_directories(disks.Disk(source) + "/empty");
    Write(disks.Disk(source) + "/.profile", "hidden, so not copied");
    // What the blank disks held before: erased, except a hidden file in a root.
    Write(disks.Disk(targets[0]) + "/readme.txt", "an older readme");
    Write(disks.Disk(targets[1]) + "/junk/deep/junk.bin", std::string(5000, 'J'));
    Write(disks.Disk(targets[2]) + "/.keep", "stays");
    const auto sourceBefore = Contents(disks.Disk(source));

    disks.Insert(source);
    OpenDiskCopy(3);
    InsertAtEachPrompt(targets);
    program->DiskCopy().Command1.UserClick();

    EXPECT_EQ(user.log, (std::vector<std::string>{
                            "Please insert disk into drive a:",
                            "Please insert disk 1." + kWarning,
                            "Please insert disk 2." + kWarning,
                            "Please insert disk 3." + kWarning,
                            "Disk copying completed.",
                            "show Start",
                            "unload Form3",
                        }));
    EXPECT_EQ(Contents(disks.Disk(source)), sourceBefore) << "the source disk was changed";
    auto copy = sourceBefore;
    copy.erase(".profile");
    EXPECT_EQ(Contents(disks.Disk(targets[0])), copy);
    EXPECT_EQ(Contents(disks.Disk(targets[1])), copy);
    copy[".keep"] = "stays";
    EXPECT_EQ(Contents(disks.Disk(targets[2])), copy);
    EXPECT_FALSE(fs::exists(TempDir()));
}

// The target disk cannot hold the source's files even when it is empty: the check before the
// erasure says so, and the disk keeps what it held. Nothing was erased, so the files read from
// the source are not needed any more and go.
TEST_F(DiskCopyMountTest, ADiskTooSmallForTheSourceIsNotErased) {
    const int source = NewDisk();
    if (source < 0)
        GTEST_SKIP() << skipped;
    const int small = NewDisk(64u << 10);
    Write(disks.Disk(source) + "/big.bin", std::string(300000, 'B'));
    Write(disks.Disk(source) + "/small.txt", "s");
    Write(disks.Disk(small) + "/old.txt", "not erased");
    const auto sourceBefore = Contents(disks.Disk(source));
    const auto smallBefore = Contents(disks.Disk(small));

    disks.Insert(source);
    OpenDiskCopy(1);
    InsertAtEachPrompt({small});
    program->DiskCopy().Command1.UserClick();

    EXPECT_EQ(user.log, (std::vector<std::string>{
                            "Please insert disk into drive a:",
                            "Please remove source disk and insert blank disk." + kWarning,
                            kDoesNotFit,
                        }));
    EXPECT_TRUE(program->DiskCopy().Loaded());
    EXPECT_EQ(Contents(disks.Disk(source)), sourceBefore);
    EXPECT_EQ(Contents(disks.Disk(small)), smallBefore);
    EXPECT_FALSE(fs::exists(TempDir()));
}

// The target disk would hold the source's files when empty, but a hidden file that the erasure
// leaves takes the room, and the copy fails on the erased disk. Nothing tells the program
// whether that disk was the source, so the files read from the source stay in the temporary
// folder, whole, and the user is told where they are.
TEST_F(DiskCopyMountTest, AFullTargetDiskKeepsTheTemporaryCopy) {
    const int source = NewDisk();
    if (source < 0)
        GTEST_SKIP() << skipped;
    const int small = NewDisk(64u << 10);
    Write(disks.Disk(source) + "/big.bin", std::string(30000, 'B'));
    Write(disks.Disk(source) + "/small.txt", "s");
    Write(disks.Disk(small) + "/old.txt", "erased first");
    Write(disks.Disk(small) + "/.filler", std::string(40000, 'F'));
    const auto sourceBefore = Contents(disks.Disk(source));

    disks.Insert(source);
    OpenDiskCopy(1);
    InsertAtEachPrompt({small});
    program->DiskCopy().Command1.UserClick();

    EXPECT_EQ(user.log, (std::vector<std::string>{
                            "Please insert disk into drive a:",
                            "Please remove source disk and insert blank disk." + kWarning,
                            kCopyFailed,
                            kCopyKept,
                        }));
    EXPECT_TRUE(program->DiskCopy().Loaded());
    EXPECT_EQ(Contents(disks.Disk(source)), sourceBefore);
    auto kept = Contents(TempDir());
    // The mark that the erasure has begun goes along with the folder.
    EXPECT_EQ(kept.erase(".erasure-begun"), 1u);
    EXPECT_EQ(kept, sourceBefore);
    // The erasure went through; the failed copy left no partial file behind.
    EXPECT_EQ(Contents(disks.Disk(small)),
              (std::map<std::string, std::string>{{".filler", std::string(40000, 'F')}}));
}

// Every disk is checked before it is erased, not only the first: disk 2 is too small, so it
// keeps what it held, disk 3 is never asked for, and since disk 1 was erased the files read
// from the source stay where the user is told.
TEST_F(DiskCopyMountTest, EveryDiskIsCheckedBeforeItIsErased) {
    const int source = NewDisk();
    if (source < 0)
        GTEST_SKIP() << skipped;
    std::vector<int> targets = {NewDisk(), NewDisk(64u << 10), NewDisk()};
    Write(disks.Disk(source) + "/big.bin", std::string(300000, 'B'));
    Write(disks.Disk(source) + "/docs/note.txt", "n");
    Write(disks.Disk(targets[1]) + "/old.txt", "not erased");
    Write(disks.Disk(targets[2]) + "/old.txt", "never asked for");
    const auto sourceBefore = Contents(disks.Disk(source));

    disks.Insert(source);
    OpenDiskCopy(3);
    InsertAtEachPrompt(targets);
    program->DiskCopy().Command1.UserClick();

    EXPECT_EQ(user.log, (std::vector<std::string>{
                            "Please insert disk into drive a:",
                            "Please insert disk 1." + kWarning,
                            "Please insert disk 2." + kWarning,
                            kDoesNotFit,
                            kCopyKept,
                        }));
    EXPECT_EQ(Contents(disks.Disk(targets[0])), sourceBefore);
    EXPECT_EQ(Contents(disks.Disk(targets[1])),
              (std::map<std::string, std::string>{{"old.txt", "not erased"}}));
    EXPECT_EQ(Contents(disks.Disk(targets[2])),
              (std::map<std::string, std::string>{{"old.txt", "never asked for"}}));
    auto kept = Contents(TempDir());
    EXPECT_EQ(kept.erase(".erasure-begun"), 1u);
    EXPECT_EQ(kept, sourceBefore);
}

// A FAT disk cannot hold a file of 4 GiB or more, nor a name with a character FAT refuses, nor
// two names that differ only in case: each is found before the FAT disk is erased, and named.
TEST_F(DiskCopyMountTest, AFatDiskIsNotErasedForWhatFatCannotHold) {
    struct Case {
        const char* name;
        std::function<void(const std::string& sourceRoot)> makeSource;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a file of 4 GiB",
         [](const std::string& root) {
             Write(root + "/huge.img", "h");
             // A hole of 4 GiB costs the tmpfs nothing.
             fs::resize_file(root + "/huge.img", std::uintmax_t{4} << 30);
         },
         "a:\\huge.img is 4 GB or larger, more than a FAT disk holds in one file." + kNotErased},
        {"a name FAT refuses",
         [](const std::string& root) { Write(root + "/docs/what?.txt", "?"); },
         "The name of a:\\docs\\what?.txt cannot be used on this FAT disk." + kNotErased},
        {"names one to FAT",
         [](const std::string& root) {
             Write(root + "/i.txt", "dotted");
             Write(root + "/\xC4\xB1.txt", "dotless");
         },
         "a:\\i.txt and a:\\\xC4\xB1.txt differ only in case, which this FAT disk ignores." +
             kNotErased},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int source = NewDisk();
        if (source < 0)
            GTEST_SKIP() << skipped;
        const int fat = NewFatDisk(8u << 20);
        if (fat < 0)
            GTEST_SKIP() << skipped;
        c.makeSource(disks.Disk(source));
        Write(disks.Disk(fat) + "/OLD.TXT", "not erased");

        disks.Insert(source);
        OpenDiskCopy(1);
        InsertAtEachPrompt({fat});
        program->DiskCopy().Command1.UserClick();

        EXPECT_EQ(user.log, (std::vector<std::string>{
                                "Please insert disk into drive a:",
                                "Please remove source disk and insert blank disk." + kWarning,
                                c.message,
                            }));
        EXPECT_EQ(Contents(disks.Disk(fat)),
                  (std::map<std::string, std::string>{{"OLD.TXT", "not erased"}}));
        EXPECT_FALSE(fs::exists(TempDir()));
    }
}

} // namespace
} // namespace tavix
