// Disk Copy onto disks that fail it, and a Disk Copy that is killed: a disk that does not keep
// what it is written (a FUSE file system that flips a byte of every file on its way to the disk
// while the page cache keeps the true bytes, or one that fails a write), a disk pulled out of its
// drive while it is written, and the program killed at any moment of a Disk Copy and started
// again for the next one. Whatever happens, nothing that failed says "completed", and every file
// of the source disk is whole on the disk or in a folder the user is told of.
//
// The user never takes the source disk out: every disk Disk Copy erases is the source itself,
// so once the first erasure has begun the program's temporary copy may be the only one.

#include "runtime/headless/fault_layer.h"
#include "support/dialog_lines.h"
#include "support/lying_disk.h"
#include "support/rig.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace tavix::test {
namespace {

const std::string kTemporaryFolder = "c/WINDOWS/TVHandler000001";

struct SourceFile {
    std::string rel; // below the disk's root, with "/"
    std::string content;
};

// `count` files in the root and three folders (one inside another), each of its own bytes and
// of `pageMultiple` pages when that is not 0, else of a size between a few bytes and 20 KB.
std::vector<SourceFile> SourceFiles(int count, int pageMultiple = 0) {
    const char* folders[] = {"", "docs/", "docs/old/", "pictures/"};
    std::vector<SourceFile> files;
    for (int i = 0; i < count; ++i) {
        SourceFile file;
        file.rel = std::string(folders[i % 4]) + "file" + std::to_string(100 + i) + ".bin";
        const std::size_t size = pageMultiple > 0 ? static_cast<std::size_t>(pageMultiple) * 4096
                                                  : static_cast<std::size_t>(5 + i * 211 % 20000);
        while (file.content.size() < size)
            file.content += file.rel + " " + std::to_string(file.content.size()) + "\n";
        file.content.resize(size);
        files.push_back(std::move(file));
    }
    return files;
}

void WriteAll(const Rig& rig, const std::string& folder, const std::vector<SourceFile>& files) {
    for (const SourceFile& file : files)
        rig.tree.Write(folder + "/" + file.rel, file.content);
}

bool WholeIn(const Rig& rig, const std::string& folder, const SourceFile& file) {
    const std::string rel = folder + "/" + file.rel;
    return rig.tree.Exists(rel) && rig.tree.Read(rel) == file.content;
}

// Drive a: (removable) over the folder "a", c: with the Windows directory over "c".
void AddDrives(Rig& rig) {
    rig.AddDrive('a', DriveKind::Removable, "a");
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.tree.Folder("c/WINDOWS");
}

// Opens Disk Copy, chooses the number of copies and presses Copy with an OK for every box it
// may show; returns the boxes it showed.
std::vector<std::string> CopyDisk(Rig& rig, int copies) {
    rig.Do([&] { rig.Main().Item("diskcopy").UserClick(); });
    Form3& dialog = rig.Whole().DiskCopy();
    rig.Do([&] { dialog.List2.UserSelect(copies - 1); });
    rig.Dialogs();
    for (int box = 0; box < copies + 6; ++box)
        rig.Answer("OK");
    rig.Click(dialog.Command1);
    std::vector<std::string> shown = rig.Dialogs();
    shown.erase(std::remove(shown.begin(), shown.end(), "unused answer OK"), shown.end());
    return shown;
}

// The boxes of a Disk Copy that stopped when it could not write or verify its only disk.
std::vector<std::string> FailedAfterErasure(const std::vector<std::string>& problem = {}) {
    std::vector<std::string> boxes = {kInsertSourceDisk, kInsertBlankDisk, kDiskCopyFailed};
    boxes.insert(boxes.end(), problem.begin(), problem.end());
    boxes.push_back(kTemporaryCopyKept);
    return boxes;
}

// Each disk lies in its own way, and the error path comes instead of "completed": the copy the
// program read from the source stays whole, and the user is told where it is. The flipped
// bytes are found only by a read that comes from the disk: the page cache holds the true ones.
TEST(DiskCopyOnALyingDisk, AWriteTheDiskDidNotKeepTakesTheErrorPath) {
    struct Case {
        const char* name;
        const char* mode;
        std::vector<std::string> problem;
    };
    const std::vector<Case> cases = {
        {"the first byte of every file flipped on the disk",
         "flip",
         {DiskCopyBox("a:\\file100.bin does not read back from the disk as it was written.",
                      "Disk Copy")}},
        {"the fifth write fails", "fail-write=5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        LyingDisk disk;
        // Whole pages, which the kernel keeps as they were written.
        const std::vector<SourceFile> files = SourceFiles(12, 2);
        WriteAll(rig, "surface", files);
        rig.tree.Folder("a");
        if (!disk.Mount(c.mode, rig.tree.Host("surface"), rig.tree.Host("a")))
            GTEST_SKIP() << disk.Refusal();
        AddDrives(rig);
        rig.Launch();

        EXPECT_EQ(CopyDisk(rig, 1), FailedAfterErasure(c.problem));
        EXPECT_TRUE(rig.Whole().DiskCopy().Loaded());
        for (const SourceFile& file : files)
            EXPECT_TRUE(WholeIn(rig, kTemporaryFolder, file)) << file.rel;
    }
}

// A fault layer that plays no fault, for a layer of a case's own over the service.
struct NoFaults {
    headless::FaultPlan plan;
    headless::Transcript transcript;
};

// The service as the program sees it while the disk in drive a: is pulled out just before the
// tenth file is written onto it: whatever still holds a handle of the disk goes on writing to a
// disk that is no longer in the drive.
class PulledOutAtTenthFile : private NoFaults, public headless::FaultLayer {
public:
    PulledOutAtTenthFile(FileSystem& inner, std::function<void()> pullOut)
        : FaultLayer(inner, plan, transcript), pullOut_(std::move(pullOut)) {}

    void FileCopy(const std::string& from, const std::string& to) override {
        Written(to);
        FaultLayer::FileCopy(from, to);
    }
    void Rename(const std::string& from, const std::string& to) override {
        Written(to);
        FaultLayer::Rename(from, to);
    }

private:
    void Written(const std::string& to) {
        if (to.rfind("a:", 0) == 0 && ++written_ == 10)
            pullOut_();
    }

    std::function<void()> pullOut_;
    int written_ = 0;
};

// A disk pulled out while it is written: the flush cannot reach it, so only reading the files
// back shows that the drive no longer holds them. The error path comes, and the copy the
// program read from the source, the only one left, is whole where the user is told.
TEST(DiskCopyOntoADiskPulledOut, TakesTheErrorPathAndKeepsTheTemporaryCopy) {
    Rig rig;
    if (!rig.MountTmpfs("a", "size=32m"))
        GTEST_SKIP() << rig.Refusal();
    const std::vector<SourceFile> files = SourceFiles(300);
    WriteAll(rig, "a", files);
    AddDrives(rig);
    rig.Launch([&](FileSystem& service) {
        return std::make_unique<PulledOutAtTenthFile>(service, [&] { rig.PullOut("a"); });
    });

    EXPECT_EQ(CopyDisk(rig, 1), FailedAfterErasure());
    for (const SourceFile& file : files)
        EXPECT_TRUE(WholeIn(rig, kTemporaryFolder, file)) << file.rel;
}

// A user who answers OK to everything and wants to know nothing else, for the program that
// runs in a child process.
class OkToEverything : public Dialogs {
public:
    Answer MessageBox(std::string_view prompt, MessageStyle, std::string_view) override {
        completed = completed || prompt == "Disk copying completed.";
        return Answer::Ok;
    }
    std::string InputBox(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
    void SetPointer(Pointer) override {}
    void Show(Form& form) override {
        if (!form.Loaded())
            form.RaiseLoad();
    }
    void Unload(Form& form) override { form.RaiseUnload(); }
    [[noreturn]] void End() override { throw ProgramEnded{}; }

    bool completed = false;
};

// A child process that runs the program over the rig's drives and makes `copies` copies of the
// disk in a:, then ends: 0 when it said "completed". It is forked before this process has made
// any service (and so any thread of one) of its own.
class DiskCopyChild {
public:
    DiskCopyChild(const LinuxFileSystemOptions& options, int copies) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            Run(options, copies, ready[1]);
        }
        ::close(ready[1]);
        ready_ = ready[0];
    }
    // A child that a failed case left running goes with it, before the case's folders do.
    ~DiskCopyChild() {
        if (ready_ >= 0)
            ::close(ready_);
        if (pid_ > 0 && !ended_) {
            Kill();
            Wait();
        }
    }
    DiskCopyChild(const DiskCopyChild&) = delete;
    DiskCopyChild& operator=(const DiskCopyChild&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits until the child has loaded the program and is about to press Copy.
    bool Pressing() {
        char byte = 0;
        return ::read(ready_, &byte, 1) == 1;
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The child's exit status, once it has ended.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return status;
    }

private:
    [[noreturn]] static void Run(const LinuxFileSystemOptions& options, int copies, int ready) {
        int status = 2;
        try {
            LinuxFileSystem fs(options);
            OkToEverything user;
            Program program(fs, user);
            program.Main().RaiseLoad();
            user.Show(program.DiskCopy());
            program.DiskCopy().List2.UserSelect(copies - 1);
            const char byte = 1;
            if (::write(ready, &byte, 1) == 1) {
                program.DiskCopy().Command1.UserClick();
                status = user.completed ? 0 : 1;
            }
        } catch (...) {
        }
        ::_exit(status);
    }

    pid_t pid_ = -1;
    int ready_ = -1;
    bool ended_ = false;
};

// The host folders named by "kept in FOLDER." in the boxes a Disk Copy showed.
std::vector<std::string> FoldersTold(const std::vector<std::string>& boxes) {
    static const std::regex kKeptIn(R"(kept in c:\\([^<"]*)\.(<CR>|"))");
    std::vector<std::string> folders;
    for (const std::string& box : boxes) {
        for (std::sregex_iterator it(box.begin(), box.end(), kKeptIn), end; it != end; ++it) {
            std::string rel = "c/" + (*it)[1].str();
            std::replace(rel.begin(), rel.end(), '\\', '/');
            folders.push_back(rel);
        }
    }
    return folders;
}

// The program is killed at points spread over a whole Disk Copy of two copies (reading the
// source, erasing, writing, verifying, cleaning up), and the user presses Copy again with the
// disk that is left in the drive. Every file of the source is then whole on that disk or in a
// folder that the second Disk Copy named.
TEST(DiskCopyKilled, EveryFileOfTheSourceStaysWholeWhereTheUserIsTold) {
    // The rounds that are not killed measure how long a whole Disk Copy takes, the first of them
    // with every cache still cold.
    constexpr int kMeasured = 2;
    constexpr int kKills = 40;
    const std::vector<SourceFile> files = SourceFiles(120);
    std::mt19937 random(20240611);
    std::chrono::duration<double> whole{};
    for (int round = 0; round < kMeasured + kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Rig rig;
        if (!rig.MountTmpfs("a", "size=32m"))
            GTEST_SKIP() << rig.Refusal();
        WriteAll(rig, "a", files);
        AddDrives(rig);

        DiskCopyChild child(rig.Options(), 2);
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.Pressing());
        const auto pressed = std::chrono::steady_clock::now();
        if (round < kMeasured) {
            const int status = child.Wait();
            whole = std::chrono::steady_clock::now() - pressed;
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        } else {
            // One kill in each of kKills equal slices of the whole, at a random point of it.
            const int slice = round - kMeasured;
            std::uniform_real_distribution<double> within(slice, slice + 1);
            std::this_thread::sleep_for(whole * within(random) / kKills);
            child.Kill();
            child.Wait();
        }

        rig.Launch();
        const std::vector<std::string> told = FoldersTold(CopyDisk(rig, 1));
        for (const SourceFile& file : files) {
            bool found = WholeIn(rig, "a", file);
            for (const std::string& folder : told)
                found = found || WholeIn(rig, folder, file);
            EXPECT_TRUE(found) << file.rel << " is whole nowhere the user was told of";
        }
    }
}

} // namespace
} // namespace tavix::test
