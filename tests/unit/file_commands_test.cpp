// What a scenario file cannot make: a FIFO, and a link to a device, standing under the name of a
// listed file. Copying or moving either must report the file and go on, without opening it (a
// FIFO would block the program for good, /dev/zero would fill the disk) and without carrying
// it off by a rename.

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/headless/scripted_dialogs.h"
#include "runtime/headless/transcript.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tavix {
namespace {

std::vector<std::string> Lines(const headless::Transcript& transcript) {
    std::vector<std::string> lines;
    for (const headless::OutputLine& line : transcript.Lines())
        lines.push_back(line.text);
    return lines;
}

bool IsFifo(const std::string& host) {
    struct stat st;
    return lstat(host.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsLink(const std::string& host) {
    struct stat st;
    return lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(FileCommands, AnEntryThatIsNoFileIsReportedUnreadAndStaysWhereItIs) {
    struct Entry {
        const char* name;
        std::function<void(const test::TempTree&)> make; // replaces c:\src\x behind the lists
        std::function<bool(const std::string&)> stillThere;
    };
    const Entry entries[] = {
        {"a FIFO", [](const test::TempTree& d) { d.Fifo("src/x"); }, IsFifo},
        {"a link to a device", [](const test::TempTree& d) { d.Link("src/x", "/dev/zero"); },
         IsLink},
    };
    struct Command {
        const char* button;
        const char* failure;
    };
    const Command commands[] = {
        {"Command2", "Cannot copy file x."},
        {"Command1", "Cannot move file x."},
    };
    for (const Entry& entry : entries) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.button) + " on " + entry.name);
            test::TempTree drive;
            drive.Make({"src/x=x", "dst/"});
            LinuxFileSystem fs(drive.Options());
            headless::Transcript transcript;
            headless::ScriptedDialogs dialogs(transcript);
            Program program(fs, dialogs);
            Start& start = program.Main();
            start.RaiseLoad();
            start.Dir1.SetPath("c:\\src");
            start.Dir2.SetPath("c:\\dst");
            ASSERT_EQ(start.File1.ListCount(), 1);

            std::filesystem::remove(drive.Host("src/x"));
            entry.make(drive);
            start.File1.SetSelected(0, true);
            dialogs.Queue({0, false, "OK"});
            Button& button =
                command.button == std::string("Command2") ? start.Command2 : start.Command1;
            button.UserClick();

            const std::vector<std::string> expected = {
                "pointer hourglass",
                "pointer default",
                "msgbox \"" + std::string(command.failure) +
                    "  Make sure destination is not write protected or that sourcefile is not "
                    "in use.\" \"Error\" OK+Information -> OK",
            };
            EXPECT_EQ(Lines(transcript), expected);
            EXPECT_TRUE(entry.stillThere(drive.Host("src/x")));
            EXPECT_FALSE(drive.Exists("dst/x"));
            // A system file is not listed with System Files off: the list no longer shows it.
            EXPECT_EQ(start.File1.ListCount(), 0);
        }
    }
}

} // namespace
} // namespace tavix
