// Links: a tree holding links to a folder and a file outside it, to its own ancestors (the
// folder above it, the drive's root, itself), to itself in a loop and to nothing; a selection
// of links; destination files that are links to paths outside. The folder commands never follow
// a link below their start folder and never loop (a watchdog ends a run that does); the file
// commands treat a selected link to a file as the file the user sees, and a link in the
// destination as a name that a copy or move replaces, never as a way to write elsewhere.
// Outside what each command was asked to touch, nothing changes.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 60s;

// What an entry is: "file CONTENT", "folder", "link -> TARGET" (the target as written, with
// the case's root cut to "~"), or "missing".
std::string Entry(const Rig& rig, const std::string& rel) {
    const std::string host = rig.tree.Host(rel);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return "missing";
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISLNK(st.st_mode)) {
        std::string target(4096, '\0');
        const ssize_t n = readlink(host.c_str(), target.data(), target.size());
        target.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        if (target.rfind(rig.tree.Root(), 0) == 0)
            target.replace(0, rig.tree.Root().size(), "~");
        return "link -> " + target;
    }
    return "file " + rig.tree.Read(rel);
}

using Entries = std::map<std::string, std::string>;

// Every entry of a folder, by name.
Entries EntriesIn(const Rig& rig, const std::string& rel) {
    Entries entries;
    for (const std::string& name : rig.tree.Names(rel))
        entries[name] = Entry(rig, rel + "/" + name);
    return entries;
}

// A snapshot of the whole case's folder without the folders a command may change: what it
// shows must not change at all.
std::vector<std::string> SnapshotWithout(const Rig& rig,
                                         const std::vector<std::string>& mayChange) {
    std::vector<std::string> lines = Snapshot(rig.tree.Root());
    std::erase_if(lines, [&](const std::string& line) {
        return std::any_of(mayChange.begin(), mayChange.end(),
                           [&](const std::string& rel) { return line.rfind(rel + "/", 0) == 0; });
    });
    return lines;
}

// A tree whose links lead everywhere but into its own files: out of it to a folder and a file,
// up to the folder holding it, to the drive's root, to itself, by a relative path two levels
// up, round in a loop, and nowhere. Beside it, in the folder above, a file of its own.
void MakeTreeOfLinks(const Rig& rig) {
    rig.tree.Make({"outside/secret.txt=secret", "outside/inner/x.txt=x", "c/top/keep.txt=keep",
                   "c/top/tree/a.txt=a", "c/top/tree/sub/b.txt=b", "c/dst/"});
    rig.tree.Link("c/top/tree/sub/out", rig.tree.Host("outside"));
    rig.tree.Link("c/top/tree/sub/secret.txt", rig.tree.Host("outside/secret.txt"));
    rig.tree.Link("c/top/tree/sub/up", rig.tree.Host("c/top"));
    rig.tree.Link("c/top/tree/sub/root", rig.tree.Host("c"));
    rig.tree.Link("c/top/tree/sub/relative", "../..");
    rig.tree.Link("c/top/tree/self", rig.tree.Host("c/top/tree"));
    rig.tree.Link("c/top/tree/loop", "loop");
    rig.tree.Link("c/top/tree/dangling", rig.tree.Host("c/top/tree/missing"));
}

// The links of the tree, which stay where they are whatever the command does.
const Entries kTopLinks = {{"dangling", "link -> ~/c/top/tree/missing"},
                           {"loop", "link -> loop"},
                           {"self", "link -> ~/c/top/tree"}};
const Entries kSubLinks = {{"out", "link -> ~/outside"},
                           {"relative", "link -> ../.."},
                           {"root", "link -> ~/c"},
                           {"secret.txt", "link -> ~/outside/secret.txt"},
                           {"up", "link -> ~/c/top"}};

Entries With(Entries entries, const Entries& more) {
    entries.insert(more.begin(), more.end());
    return entries;
}

// The folder commands on that tree, open in the Source pane, with the Destination pane at
// c:\dst. Copy copies its two files and none of its links; move moves them and then cannot
// remove the folders the links keep; delete deletes them and cannot remove those folders either.
TEST(Links, FolderCommandsNeverFollowALinkInTheTreeNorLoop) {
    struct Row {
        const char* label;
        const char* item;
        std::vector<std::string> answers;
        std::vector<std::string> dialogs;
        bool originKept;
        bool copied;
    };
    const std::vector<Row> rows = {
        {"copy folder", "scopyfolder", {}, {}, true, true},
        {"move folder", "smovefolder", {"OK"}, {kCouldNotComplete}, false, true},
        {"delete folder",
         "sdeletefolder",
         {"Yes", "OK"},
         {DeleteFolderQuestion("c:\\top\\tree"), kCannotDeleteFolder},
         false,
         false},
    };
    Watchdog watchdog(kLimit, "Links.FolderCommands");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Rig rig;
        MakeTreeOfLinks(rig);
        const std::vector<std::string> untouched = SnapshotWithout(rig, {"c/top/tree", "c/dst"});
        const std::vector<std::string> treeBefore = Snapshot(rig.tree.Host("c/top/tree"));
        rig.Launch();
        rig.Show(rig.Source(), "c:\\top\\tree");
        rig.Show(rig.Destination(), "c:\\dst");
        for (const std::string& answer : row.answers)
            rig.Answer(answer);
        rig.Do([&] { rig.Main().Item(row.item).UserClick(); });

        EXPECT_EQ(rig.Dialogs(), row.dialogs);
        EXPECT_EQ(SnapshotWithout(rig, {"c/top/tree", "c/dst"}), untouched);
        if (row.originKept) {
            EXPECT_EQ(Snapshot(rig.tree.Host("c/top/tree")), treeBefore);
        } else {
            EXPECT_EQ(EntriesIn(rig, "c/top/tree"), With(kTopLinks, {{"sub", "folder"}}));
            EXPECT_EQ(EntriesIn(rig, "c/top/tree/sub"), kSubLinks);
        }
        if (row.copied) {
            EXPECT_EQ(EntriesIn(rig, "c/dst"), (Entries{{"tree", "folder"}}));
            EXPECT_EQ(EntriesIn(rig, "c/dst/tree"),
                      (Entries{{"a.txt", "file a"}, {"sub", "folder"}}));
            EXPECT_EQ(EntriesIn(rig, "c/dst/tree/sub"), (Entries{{"b.txt", "file b"}}));
        } else {
            EXPECT_EQ(EntriesIn(rig, "c/dst"), Entries());
        }
    }
}

// The file commands on a selection of links and onto destination files that are links, with
// System Files on so that the link to nothing is listed too. The selection, in list order:
//   dangling.txt  a link to nothing
//   dir.txt       a file; in the destination a link to a folder outside
//   new.txt       a file; in the destination a link to a path outside where nothing is
//   plain.txt     a file; in the destination a link to a file outside
//   todst.txt     a link to the destination's own todst.txt
//   tofile.txt    a link to a file outside
// A copy or move never writes through a destination link: one to a file is replaced by the
// file, one to a folder or to nothing refuses the file. A selected link to a file is copied as
// that file; moved within a file system it is the link that moves, to another one the file's
// content; deleted, only the link goes. A link to nothing is no file to copy or move. Moving
// the link onto the very file it points to leaves that file, and only the link goes.
TEST(Links, FileCommandsOnLinksNeverWriteOrDeleteThroughThem) {
    enum class Command { Copy, Move, Delete };
    struct Row {
        const char* label;
        Command command;
        bool acrossFileSystems;
        std::vector<std::string> dialogs;
        Entries source;      // what stays in c:\src
        Entries destination; // what the destination folder holds afterwards
    };
    const Entries sourceBefore = {
        {"dangling.txt", "link -> ~/c/src/missing"},
        {"dir.txt", "file dir"},
        {"new.txt", "file new"},
        {"plain.txt", "file plain"},
        {"tofile.txt", "link -> ~/outside/secret.txt"},
    };
    const auto destinationBefore = [](const std::string& rel) {
        return Entries{{"dir.txt", "link -> ~/outside/inner"},
                       {"new.txt", "link -> ~/outside/nothing"},
                       {"plain.txt", "link -> ~/outside/victim.txt"},
                       {"todst.txt", "file theirs " + rel}};
    };
    const std::vector<Row> rows = {
        {"copy",
         Command::Copy,
         false,
         {CopyFailure("dangling.txt"), CopyFailure("dir.txt"), CopyFailure("new.txt"),
          ReplaceQuestion("plain.txt"), ReplaceQuestion("todst.txt")},
         With(sourceBefore, {{"todst.txt", "link -> ~/c/dst/todst.txt"}}),
         With({{"plain.txt", "file plain"}, {"tofile.txt", "file secret"}},
              destinationBefore("c/dst"))},
        {"move within a file system",
         Command::Move,
         false,
         {MoveFailure("dangling.txt"), MoveFailure("dir.txt"), MoveFailure("new.txt"),
          ReplaceQuestion("plain.txt"), ReplaceQuestion("todst.txt")},
         {{"dangling.txt", "link -> ~/c/src/missing"},
          {"dir.txt", "file dir"},
          {"new.txt", "file new"}},
         With({{"plain.txt", "file plain"}, {"tofile.txt", "link -> ~/outside/secret.txt"}},
              destinationBefore("c/dst"))},
        {"move to another file system",
         Command::Move,
         true,
         {MoveFailure("dangling.txt"), MoveFailure("dir.txt"), MoveFailure("new.txt"),
          ReplaceQuestion("plain.txt"), ReplaceQuestion("todst.txt")},
         {{"dangling.txt", "link -> ~/c/src/missing"},
          {"dir.txt", "file dir"},
          {"new.txt", "file new"}},
         With({{"plain.txt", "file plain"}, {"tofile.txt", "file secret"}},
              destinationBefore("d/dst"))},
        {"delete", Command::Delete, false, {kDeleteQuestion}, {}, destinationBefore("c/dst")},
    };
    Watchdog watchdog(kLimit, "Links.FileCommands");
    std::string refusal;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Rig rig;
        std::string dst = "c/dst";
        if (row.acrossFileSystems) {
            if (!rig.MountTmpfs("d", "size=1m")) {
                refusal = rig.Refusal();
                continue;
            }
            rig.AddDrive('c', DriveKind::Fixed, "c");
            rig.AddDrive('d', DriveKind::Fixed, "d");
            dst = "d/dst";
        }
        rig.tree.Make({"outside/secret.txt=secret", "outside/victim.txt=victim", "outside/inner/",
                       "c/src/dir.txt=dir", "c/src/new.txt=new", "c/src/plain.txt=plain"});
        rig.tree.Write(dst + "/todst.txt", "theirs " + dst);
        rig.tree.Link("c/src/dangling.txt", rig.tree.Host("c/src/missing"));
        rig.tree.Link("c/src/todst.txt", rig.tree.Host(dst + "/todst.txt"));
        rig.tree.Link("c/src/tofile.txt", rig.tree.Host("outside/secret.txt"));
        rig.tree.Link(dst + "/dir.txt", rig.tree.Host("outside/inner"));
        rig.tree.Link(dst + "/new.txt", rig.tree.Host("outside/nothing"));
        rig.tree.Link(dst + "/plain.txt", rig.tree.Host("outside/victim.txt"));
        const std::vector<std::string> outside = Snapshot(rig.tree.Host("outside"));

        rig.Launch();
        if (!rig.Main().Item("hidden").Checked())
            rig.Do([&] { rig.Main().Item("hidden").UserClick(); });
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), std::string(1, dst[0]) + ":\\dst");
        EXPECT_EQ(rig.Listed(rig.Source()),
                  (std::vector<std::string>{"dangling.txt", "dir.txt", "new.txt", "plain.txt",
                                            "todst.txt", "tofile.txt"}));
        rig.SelectAll(rig.Source());
        switch (row.command) {
        case Command::Copy:
        case Command::Move:
            for (const std::string& line : row.dialogs)
                rig.Answer(line.substr(line.rfind(' ') + 1));
            rig.Click(row.command == Command::Copy ? rig.Main().Command2 : rig.Main().Command1);
            break;
        case Command::Delete:
            rig.Answer("OK");
            rig.Click(rig.Main().Command4);
            break;
        }

        EXPECT_EQ(rig.Dialogs(), row.dialogs);
        EXPECT_EQ(EntriesIn(rig, "c/src"), row.source);
        EXPECT_EQ(EntriesIn(rig, dst), row.destination);
        EXPECT_EQ(Snapshot(rig.tree.Host("outside")), outside);
    }
    if (!refusal.empty())
        GTEST_SKIP() << "the move to another file system was left out: " << refusal;
}

} // namespace
} // namespace tavix::test
