// Drives and files that take no change. A read-only drive (a folder bound onto itself read-only)
// as the destination of every command that writes there and as the origin of every command that
// removes or renames there: each reports its own message and changes nothing. An immutable file
// (chattr +i) in the middle of a selection and of a folder tree: the commands that go on after a
// failing file go on, those that stop, stop, each exactly where its procedure says.

#include "support/rig.h"

#include "controls/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavix::test {
namespace {

std::string Box(const std::string& prompt, const std::string& title, const std::string& style,
                const std::string& answer) {
    return "msgbox \"" + prompt + "\" \"" + title + "\" " + style + " -> " + answer;
}

std::string Input(const std::string& prompt, const std::string& title, const std::string& proposed,
                  const std::string& typed) {
    return "input \"" + prompt + "\" \"" + title + "\" \"" + proposed + "\" -> \"" + typed + "\"";
}

std::string Failed(const std::string& prompt) {
    return Box(prompt, "Error", "OK+Information", "OK");
}

std::string CannotTransfer(const std::string& verb, const std::string& name) {
    return Failed("Cannot " + verb + " file " + name +
                  ".  Make sure destination is not write protected or that sourcefile is not in "
                  "use.");
}

std::string Replace(const std::string& name) {
    return Box("File already exists. Replace?", name, "YesNo+Exclamation+DefaultNo", "Yes");
}

const std::string kConfirmDelete =
    Box("Delete selected files?  They will NOT be in the recycle bin.", "Confirm Delete",
        "OKCancel+Information+DefaultCancel", "OK");

std::string CannotDelete(const std::string& name) {
    return Failed("Cannot delete " + name + ".  Make sure file is not in use or write-protected.");
}

std::string CannotRename(const std::string& name) {
    return Box("Cannot rename " + name +
                   ".  Make sure name doesn't already exist.  Press OK to skip or Cancel to "
                   "abort.",
               "Error", "OKCancel+Information", "OK");
}

std::string AskNewName(const std::string& name, const std::string& typed) {
    return Input("Enter new name including extension", "New name for " + name, name, typed);
}

const std::vector<std::string> kSeriesQuestions = {
    Input("Enter the root name.  Do not include extension.  See notes menu before proceeding.",
          "Series", "Series", "Trip"),
    Input("Enter the starting number", "Series", "1", "1"),
};

const std::string kCouldNotComplete = Failed("Could not complete task.");

void ClickItem(Rig& rig, const char* item) {
    rig.Do([&] { rig.Main().Item(item).UserClick(); });
}

void PressDelete(Rig& rig, Pane& pane) {
    rig.Do([&] { pane.files.UserKeyDown(kKeyDelete, 0); });
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One gesture of a table: where the two panes stand, what the Source pane has selected, the
// gesture with its queued answers, and the dialogs it must show.
struct Gesture {
    const char* name;
    const char* sourceFolder;
    const char* destinationFolder;
    std::vector<std::string> selected;
    std::function<void(Rig&)> act;
    std::vector<std::string> dialogs;
};

// c: over a writable folder; d: over a folder with files and a tree, bound read-only.
bool ReadOnlyDrive(Rig& rig) {
    rig.tree.Make({"c/src/a.txt=alpha", "c/src/b.txt=bravo", "c/src/x.txt=new x",
                   "c/src/tree/one.txt=one", "c/src/tree/sub/two.txt=two", "c/dst/y.txt=y on c",
                   "d/x.txt=old x", "d/y.txt=old y", "d/tree/one.txt=d one",
                   "d/tree/sub/two.txt=d two"});
    if (!rig.BindReadOnly("d"))
        return false;
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.AddDrive('d', DriveKind::Fixed, "d");
    return true;
}

void RunGesture(Rig& rig, const Gesture& g) {
    rig.Launch();
    rig.Show(rig.Source(), g.sourceFolder);
    rig.Show(rig.Destination(), g.destinationFolder);
    rig.Select(rig.Source(), g.selected);
    rig.Dialogs();
    g.act(rig);
    EXPECT_EQ(rig.Dialogs(), g.dialogs);
}

// Every command that would write onto the read-only drive d: fails with its message, for every
// file it tries, and neither drive changes: not the read-only one, not the origin on c:.
TEST(WriteProtected, CommandsWritingOntoAReadOnlyDriveChangeNothing) {
    const std::vector<Gesture> gestures = {
        {"COPY",
         "c:\\src",
         "d:\\",
         {"a.txt", "b.txt"},
         [](Rig& rig) {
             rig.Answer("OK");
             rig.Answer("OK");
             rig.Click(rig.Main().Command2);
         },
         {CannotTransfer("copy", "a.txt"), CannotTransfer("copy", "b.txt")}},
        {"COPY over an existing file",
         "c:\\src",
         "d:\\",
         {"x.txt"},
         [](Rig& rig) {
             rig.Answer("Yes");
             rig.Answer("OK");
             rig.Click(rig.Main().Command2);
         },
         {Replace("x.txt"), CannotTransfer("copy", "x.txt")}},
        {"MOVE",
         "c:\\src",
         "d:\\",
         {"a.txt", "b.txt"},
         [](Rig& rig) {
             rig.Answer("OK");
             rig.Answer("OK");
             rig.Click(rig.Main().Command1);
         },
         {CannotTransfer("move", "a.txt"), CannotTransfer("move", "b.txt")}},
        {"MOVE over an existing file",
         "c:\\src",
         "d:\\",
         {"x.txt"},
         [](Rig& rig) {
             rig.Answer("Yes");
             rig.Answer("OK");
             rig.Click(rig.Main().Command1);
         },
         {Replace("x.txt"), CannotTransfer("move", "x.txt")}},
        {"Move to source, from c: onto d:",
         "d:\\",
         "c:\\src",
         {},
         [](Rig& rig) {
             rig.Select(rig.Destination(), {"x.txt"});
             rig.Answer("Yes");
             rig.Answer("OK");
             ClickItem(rig, "dmovefile");
         },
         {Replace("x.txt"), CannotTransfer("move", "x.txt")}},
        {"New Folder",
         "c:\\src",
         "d:\\",
         {},
         [](Rig& rig) {
             rig.Type("fresh");
             rig.Answer("OK");
             rig.Click(rig.Main().Command9);
         },
         {Input("Type in the new folder name", "New Folder", "New Folder", "fresh"),
          Failed("Cannot create new directory.  Make sure that name doesn't already exist.")}},
        {"folder copy",
         "c:\\src\\tree",
         "d:\\",
         {},
         [](Rig& rig) {
             rig.Answer("OK");
             ClickItem(rig, "scopyfolder");
         },
         {kCouldNotComplete}},
        {"folder move",
         "c:\\src\\tree",
         "d:\\",
         {},
         [](Rig& rig) {
             rig.Answer("OK");
             ClickItem(rig, "smovefolder");
         },
         {kCouldNotComplete}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Rig rig;
        if (!ReadOnlyDrive(rig))
            GTEST_SKIP() << rig.Refusal();
        const auto before = Snapshot(rig.tree.Root());
        RunGesture(rig, g);
        EXPECT_EQ(Snapshot(rig.tree.Root()), before);
    }
}

// Every command that would remove, rename or move away what lies on the read-only drive d:
// fails with its message and leaves both drives as they were. The file commands report each
// file and go on (the rename commands after OK); the Delete key stops silently.
TEST(WriteProtected, CommandsChangingAReadOnlyOriginChangeNothing) {
    const std::vector<Gesture> gestures = {
        {"MOVE",
         "d:\\",
         "c:\\dst",
         {"x.txt"},
         [](Rig& rig) {
             rig.Answer("OK");
             rig.Click(rig.Main().Command1);
         },
         {CannotTransfer("move", "x.txt")}},
        // The old file on c: must survive too: nothing may replace it before the origin is
        // known to be removable.
        {"MOVE over an existing file",
         "d:\\",
         "c:\\dst",
         {"y.txt"},
         [](Rig& rig) {
             rig.Answer("Yes");
             rig.Answer("OK");
             rig.Click(rig.Main().Command1);
         },
         {Replace("y.txt"), CannotTransfer("move", "y.txt")}},
        {"Delete**",
         "d:\\",
         "c:\\dst",
         {"x.txt", "y.txt"},
         [](Rig& rig) {
             rig.Answer("OK");
             rig.Answer("OK");
             rig.Answer("OK");
             rig.Click(rig.Main().Command4);
         },
         {kConfirmDelete, CannotDelete("x.txt"), CannotDelete("y.txt")}},
        {"Delete key",
         "d:\\",
         "c:\\dst",
         {"x.txt", "y.txt"},
         [](Rig& rig) {
             rig.Answer("OK");
             PressDelete(rig, rig.Source());
         },
         {kConfirmDelete}},
        {"Rename",
         "d:\\",
         "c:\\dst",
         {"x.txt", "y.txt"},
         [](Rig& rig) {
             rig.Type("x2.txt");
             rig.Answer("OK");
             rig.Type("y2.txt");
             rig.Answer("OK");
             rig.Click(rig.Main().Command5);
         },
         {AskNewName("x.txt", "x2.txt"), CannotRename("x.txt"), AskNewName("y.txt", "y2.txt"),
          CannotRename("y.txt")}},
        {"Series",
         "d:\\",
         "c:\\dst",
         {"x.txt", "y.txt"},
         [](Rig& rig) {
             rig.Type("Trip");
             rig.Type("1");
             rig.Answer("OK");
             rig.Answer("OK");
             ClickItem(rig, "srseries");
         },
         Joined(kSeriesQuestions, {CannotRename("x.txt"), CannotRename("y.txt")})},
        {"folder rename",
         "d:\\tree",
         "c:\\dst",
         {},
         [](Rig& rig) {
             rig.Type("renamed");
             rig.Answer("OK");
             ClickItem(rig, "srfolder");
         },
         {Input("Enter new folder name.", "Change folder name", "tree", "renamed"),
          Failed("cannot rename this directory.")}},
        {"Rename with no file selected",
         "d:\\tree",
         "c:\\dst",
         {},
         [](Rig& rig) {
             rig.Type("renamed");
             rig.Answer("OK");
             rig.Click(rig.Main().Command5);
         },
         {Input("Enter new folder name.", "Change folder name", "tree", "renamed"),
          Failed("cannot rename this directory.")}},
        {"folder delete",
         "d:\\tree",
         "c:\\dst",
         {},
         [](Rig& rig) {
             rig.Answer("Yes");
             rig.Answer("OK");
             ClickItem(rig, "sdeletefolder");
         },
         {Box("Are you sure you want to delete this directory?", "d:\\tree",
              "YesNo+Exclamation+DefaultNo", "Yes"),
          Failed("Cannot delete this directory.")}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Rig rig;
        if (!ReadOnlyDrive(rig))
            GTEST_SKIP() << rig.Refusal();
        const auto before = Snapshot(rig.tree.Root());
        RunGesture(rig, g);
        EXPECT_EQ(Snapshot(rig.tree.Root()), before);
    }
}

// A folder moved away from the read-only drive: the new folder is made in the target, then the
// first file cannot leave its origin, so the command ends with its message. The read-only tree
// is whole; the target keeps the folder that was made, empty, since the command undoes nothing
// it did.
TEST(WriteProtected, FolderMoveFromAReadOnlyDriveLeavesItWhole) {
    Rig rig;
    if (!ReadOnlyDrive(rig))
        GTEST_SKIP() << rig.Refusal();
    const auto origin = Snapshot(rig.tree.Host("d"));
    RunGesture(rig, {"folder move",
                     "d:\\tree",
                     "c:\\dst",
                     {},
                     [](Rig& r) {
                         r.Answer("OK");
                         ClickItem(r, "smovefolder");
                     },
                     {kCouldNotComplete}});
    EXPECT_EQ(Snapshot(rig.tree.Host("d")), origin);
    EXPECT_EQ(rig.tree.Names("c/dst"), (std::vector<std::string>{"tree", "y.txt"}));
    EXPECT_EQ(rig.tree.Names("c/dst/tree"), std::vector<std::string>{});
    EXPECT_EQ(rig.tree.Read("c/dst/y.txt"), "y on c");
}

// An immutable entry among ordinary ones. c: holds the originals, d: is another file system (a
// tmpfs) for the moves between drives; d:\b.txt is an old file that a move could replace.
struct Locked {
    Gesture gesture;
    const char* immutable;
    // The folders afterwards, each with the names it holds.
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
    // What the Source pane lists afterwards: the commands that stop refresh nothing.
    std::vector<std::string> sourceListed;
    // A copy leaves the same content in two places, rightly.
    bool copies = false;
};

const std::vector<std::string> kOriginals = {
    "c/src/a.txt=alpha",          "c/src/b.txt=bravo",       "c/src/c.txt=charlie",
    "c/src/tree/a.txt=tree a",    "c/src/tree/b.txt=tree b", "c/src/tree/c.txt=tree c",
    "c/src/tree/sub/d.txt=tree d"};

// Every file holds the content of one original (or d:\b.txt's old one) and none is there twice:
// nothing was mixed up, cut short or left in two places.
void ExpectEachContentOnce(Rig& rig) {
    std::vector<std::string> known = {"old b"};
    for (const std::string& entry : kOriginals)
        known.push_back(entry.substr(entry.find('=') + 1));
    std::vector<std::string> seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.tree.Root())) {
        if (!entry.is_regular_file())
            continue;
        const std::string rel = entry.path().string().substr(rig.tree.Root().size() + 1);
        const std::string content = rig.tree.Read(rel);
        EXPECT_NE(std::find(known.begin(), known.end(), content), known.end()) << rel;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), content), seen.end()) << rel;
        seen.push_back(content);
    }
}

// A selection a.txt, b.txt, c.txt whose middle file is immutable. The button and menu commands
// report it and go on with c.txt (the rename commands after OK); the Delete key stops at it,
// silently, and refreshes nothing; a move to another drive leaves no copy of it behind and
// replaces nothing there.
TEST(WriteProtected, ImmutableFileInTheMiddleOfASelection) {
    const std::vector<std::string> all = {"a.txt", "b.txt", "c.txt"};
    const std::vector<Locked> cases = {
        {{"Delete**",
          "c:\\src",
          "c:\\dst",
          all,
          [](Rig& rig) {
              rig.Answer("OK");
              rig.Answer("OK");
              rig.Click(rig.Main().Command4);
          },
          {kConfirmDelete, CannotDelete("b.txt")}},
         "c/src/b.txt",
         {{"c/src", {"b.txt", "tree"}}},
         {"b.txt"}},
        {{"Delete key",
          "c:\\src",
          "c:\\dst",
          all,
          [](Rig& rig) {
              rig.Answer("OK");
              PressDelete(rig, rig.Source());
          },
          {kConfirmDelete}},
         "c/src/b.txt",
         {{"c/src", {"b.txt", "c.txt", "tree"}}},
         all},
        {{"MOVE within the drive",
          "c:\\src",
          "c:\\dst",
          all,
          [](Rig& rig) {
              rig.Answer("OK");
              rig.Click(rig.Main().Command1);
          },
          {CannotTransfer("move", "b.txt")}},
         "c/src/b.txt",
         {{"c/src", {"b.txt", "tree"}}, {"c/dst", {"a.txt", "c.txt"}}},
         {"b.txt"}},
        {{"MOVE to another drive",
          "c:\\src",
          "d:\\empty",
          all,
          [](Rig& rig) {
              rig.Answer("OK");
              rig.Click(rig.Main().Command1);
          },
          {CannotTransfer("move", "b.txt")}},
         "c/src/b.txt",
         {{"c/src", {"b.txt", "tree"}}, {"d/empty", {"a.txt", "c.txt"}}},
         {"b.txt"}},
        {{"MOVE over an existing file on another drive",
          "c:\\src",
          "d:\\",
          all,
          [](Rig& rig) {
              rig.Answer("Yes");
              rig.Answer("OK");
              rig.Click(rig.Main().Command1);
          },
          {Replace("b.txt"), CannotTransfer("move", "b.txt")}},
         "c/src/b.txt",
         {{"c/src", {"b.txt", "tree"}}, {"d", {"a.txt", "b.txt", "c.txt", "empty"}}},
         {"b.txt"}},
        // The immutable file is the target: it keeps its content, and a move keeps its origin.
        {{"MOVE onto an immutable file on another drive",
          "c:\\src",
          "d:\\",
          all,
          [](Rig& rig) {
              rig.Answer("Yes");
              rig.Answer("OK");
              rig.Click(rig.Main().Command1);
          },
          {Replace("b.txt"), CannotTransfer("move", "b.txt")}},
         "d/b.txt",
         {{"c/src", {"b.txt", "tree"}}, {"d", {"a.txt", "b.txt", "c.txt", "empty"}}},
         {"b.txt"}},
        {{"COPY onto an immutable file",
          "c:\\src",
          "d:\\",
          all,
          [](Rig& rig) {
              rig.Answer("Yes");
              rig.Answer("OK");
              rig.Click(rig.Main().Command2);
          },
          {Replace("b.txt"), CannotTransfer("copy", "b.txt")}},
         "d/b.txt",
         {{"c/src", {"a.txt", "b.txt", "c.txt", "tree"}},
          {"d", {"a.txt", "b.txt", "c.txt", "empty"}}},
         all,
         true},
        {{"Rename",
          "c:\\src",
          "c:\\dst",
          all,
          [](Rig& rig) {
              rig.Type("a1.txt");
              rig.Type("b1.txt");
              rig.Answer("OK");
              rig.Type("c1.txt");
              rig.Click(rig.Main().Command5);
          },
          {AskNewName("a.txt", "a1.txt"), AskNewName("b.txt", "b1.txt"), CannotRename("b.txt"),
           AskNewName("c.txt", "c1.txt")}},
         "c/src/b.txt",
         {{"c/src", {"a1.txt", "b.txt", "c1.txt", "tree"}}},
         {"a1.txt", "b.txt", "c1.txt"}},
        // The number of a failed rename stays used up.
        {{"Series", "c:\\src", "c:\\dst", all,
          [](Rig& rig) {
              rig.Type("Trip");
              rig.Type("1");
              rig.Answer("OK");
              ClickItem(rig, "srseries");
          },
          Joined(kSeriesQuestions, {CannotRename("b.txt")})},
         "c/src/b.txt",
         {{"c/src", {"Trip1.txt", "Trip3.txt", "b.txt", "tree"}}},
         {"b.txt", "Trip1.txt", "Trip3.txt"}},
    };
    for (const Locked& c : cases) {
        SCOPED_TRACE(c.gesture.name);
        Rig rig;
        if (!rig.MountTmpfs("d", "size=16m"))
            GTEST_SKIP() << rig.Refusal();
        for (const std::string& entry : kOriginals)
            rig.tree.Make({entry});
        rig.tree.Make({"c/dst/", "d/b.txt=old b", "d/empty/"});
        if (!rig.SetImmutable(c.immutable))
            GTEST_SKIP() << rig.Refusal();
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.AddDrive('d', DriveKind::Fixed, "d");
        RunGesture(rig, c.gesture);
        for (const auto& [folder, names] : c.folders)
            EXPECT_EQ(rig.tree.Names(folder), names) << folder;
        EXPECT_EQ(rig.Listed(rig.Source()), c.sourceListed);
        EXPECT_EQ(rig.tree.Read("d/b.txt"), "old b");
        EXPECT_EQ(rig.tree.Read("c/src/b.txt"), "bravo");
        if (!c.copies)
            ExpectEachContentOnce(rig);
    }
}

// A tree c:\src\tree holding a.txt, b.txt, c.txt and sub\d.txt, once with b.txt immutable, once
// with the folder sub (whose file can then be neither removed nor moved out). The folder commands
// end at the first file that fails, with their one message: the files before it in walk order
// (the start folder's files in list order, then each subfolder's) are deleted or moved, that file
// and the ones after it stay, no folder that still holds one is removed, nothing is refreshed.
TEST(WriteProtected, ImmutableEntryInTheMiddleOfATree) {
    const auto deleteFolder = [](Rig& rig) {
        rig.Answer("Yes");
        rig.Answer("OK");
        ClickItem(rig, "sdeletefolder");
    };
    const auto moveFolder = [](Rig& rig) {
        rig.Answer("OK");
        ClickItem(rig, "smovefolder");
    };
    const std::vector<std::string> asked = {Box("Are you sure you want to delete this directory?",
                                                "c:\\src\\tree", "YesNo+Exclamation+DefaultNo",
                                                "Yes"),
                                            Failed("Cannot delete this directory.")};
    const std::vector<std::string> listed = {"a.txt", "b.txt", "c.txt"};
    const std::vector<Locked> cases = {
        {{"folder delete, a file", "c:\\src\\tree", "c:\\dst", {}, deleteFolder, asked},
         "c/src/tree/b.txt",
         {{"c/src/tree", {"b.txt", "c.txt", "sub"}}, {"c/src/tree/sub", {"d.txt"}}},
         listed},
        {{"folder move within the drive, a file",
          "c:\\src\\tree",
          "c:\\dst",
          {},
          moveFolder,
          {kCouldNotComplete}},
         "c/src/tree/b.txt",
         {{"c/src/tree", {"b.txt", "c.txt", "sub"}},
          {"c/src/tree/sub", {"d.txt"}},
          {"c/dst", {"tree"}},
          {"c/dst/tree", {"a.txt"}}},
         listed},
        {{"folder move to another drive, a file",
          "c:\\src\\tree",
          "d:\\empty",
          {},
          moveFolder,
          {kCouldNotComplete}},
         "c/src/tree/b.txt",
         {{"c/src/tree", {"b.txt", "c.txt", "sub"}},
          {"c/src/tree/sub", {"d.txt"}},
          {"d/empty", {"tree"}},
          {"d/empty/tree", {"a.txt"}}},
         listed},
        {{"folder delete, a subfolder", "c:\\src\\tree", "c:\\dst", {}, deleteFolder, asked},
         "c/src/tree/sub",
         {{"c/src/tree", {"sub"}}, {"c/src/tree/sub", {"d.txt"}}},
         listed},
        {{"folder move within the drive, a subfolder",
          "c:\\src\\tree",
          "c:\\dst",
          {},
          moveFolder,
          {kCouldNotComplete}},
         "c/src/tree/sub",
         {{"c/src/tree", {"sub"}},
          {"c/src/tree/sub", {"d.txt"}},
          {"c/dst/tree", {"a.txt", "b.txt", "c.txt", "sub"}},
          {"c/dst/tree/sub", {}}},
         listed},
        {{"folder move to another drive, a subfolder",
          "c:\\src\\tree",
          "d:\\empty",
          {},
          moveFolder,
          {kCouldNotComplete}},
         "c/src/tree/sub",
         {{"c/src/tree", {"sub"}},
          {"c/src/tree/sub", {"d.txt"}},
          {"d/empty/tree", {"a.txt", "b.txt", "c.txt", "sub"}},
          {"d/empty/tree/sub", {}}},
         listed},
    };
    for (const Locked& c : cases) {
        SCOPED_TRACE(c.gesture.name);
        Rig rig;
        if (!rig.MountTmpfs("d", "size=16m"))
            GTEST_SKIP() << rig.Refusal();
        for (const std::string& entry : kOriginals)
            rig.tree.Make({entry});
        rig.tree.Make({"c/dst/", "d/b.txt=old b", "d/empty/"});
        if (!rig.SetImmutable(c.immutable))
            GTEST_SKIP() << rig.Refusal();
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.AddDrive('d', DriveKind::Fixed, "d");
        RunGesture(rig, c.gesture);
        for (const auto& [folder, names] : c.folders)
            EXPECT_EQ(rig.tree.Names(folder), names) << folder;
        EXPECT_EQ(rig.Listed(rig.Source()), c.sourceListed);
        EXPECT_EQ(rig.Source().dir.Path(), "c:\\src\\tree");
        ExpectEachContentOnce(rig);
    }
}

} // namespace
} // namespace tavix::test
