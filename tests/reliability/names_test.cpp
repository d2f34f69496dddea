// Names a Windows program never meets: bytes that are not UTF-8, a "\" (which the service shows
// as U+F05C), a newline, a leading dash, leading and trailing blanks, 255 bytes, and two names
// that differ only in letter case in one folder. Every one is listed, copied, moved, renamed and
// deleted by its exact name, as a file in a selection and as an open folder, while all the
// others sit beside it. Each file holds its own name, so that after every command the exact host
// bytes of every name, and what each file holds, show any name that was skipped, changed or
// mixed up with another.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include "controls/dir_list.h"
#include "runtime/headless/transcript.h"
#include "text/text.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tavix::test {
namespace {

using namespace std::chrono_literals;
using headless::Quoted;

constexpr auto kLimit = 60s;

std::string Repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The name as the program shows it: a "\" inside a host name is U+F05C.
std::string Shown(const std::string& host) {
    std::string shown;
    for (char c : host) {
        if (c == '\\')
            shown += "\xEF\x81\x9C";
        else
            shown += c;
    }
    return shown;
}

struct NameRow {
    const char* label;
    std::string host;    // the name on disk
    std::string renamed; // the name typed for it, on disk
    std::string series;  // its name after the series rename with root S from 1
    // The other name of the pair that differs only in case holds this name too, to a program
    // that compares names without regard to case, once this one has left it.
    bool twin = false;
};

const std::vector<NameRow>& Rows() {
    static const std::vector<NameRow> rows = {
        {"not valid UTF-8", "caf\xE9.txt", "caf\xE9 2.txt", "S1.txt"},
        {"a backslash", "back\\slash.txt", "back\\slash 2.txt", "S1.txt"},
        {"a newline", "new\nline.txt", "new\nline 2.txt", "S1.txt"},
        {"a leading dash", "-rf", "-rf 2", "S1"},
        {"a leading and a trailing blank", " a ", " a 2 ", "S1"},
        {"a trailing blank", "b ", "b 2 ", "S1"},
        {"255 bytes", std::string(251, 'n') + ".txt", std::string(250, 'n') + "m.txt", "S1.txt"},
        {"255 bytes of multibyte characters", Repeated("\xE2\x82\xAC", 83) + "\xC3\xA9.txt",
         Repeated("\xE2\x82\xAC", 83) + "\xC3\xA8.txt", "S1.txt"},
        {"a twin in mixed case", "Readme.txt", "Readme 2.txt", "S1.txt", true},
        {"a twin in upper case", "README.TXT", "README 2.TXT", "S1.TXT", true},
    };
    return rows;
}

using Entries = std::map<std::string, std::string>;

// Every entry of a folder by its exact host name, with what it holds: a file its bytes, a folder
// its own entries in turn.
Entries EntriesIn(const TempTree& tree, const std::string& rel) {
    Entries entries;
    for (const std::string& name : tree.Names(rel)) {
        const std::string below = rel + "/" + name;
        struct stat st;
        if (lstat(tree.Host(below).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string inside = "folder";
            for (const auto& [inner, content] : EntriesIn(tree, below))
                inside += " [" + inner + "=" + content + "]";
            entries[name] = inside;
        } else {
            entries[name] = tree.Read(below);
        }
    }
    return entries;
}

// A folder named `name` that holds a file of the same name, which holds that name.
std::string FolderHolding(const std::string& name) {
    return "folder [" + name + "=" + name + "]";
}

std::string RenameInput(const std::string& shown, const std::string& typed) {
    return "input \"Enter new name including extension\" " + Quoted("New name for " + shown) + " " +
           Quoted(shown) + " -> " + Quoted(typed);
}

std::string FolderRenameInput(const std::string& shown, const std::string& typed) {
    return "input \"Enter new folder name.\" \"Change folder name\" " + Quoted(shown) + " -> " +
           Quoted(typed);
}

std::string RenameFailure(const std::string& shown) {
    return "msgbox " +
           Quoted("Cannot rename " + shown +
                  ".  Make sure name doesn't already exist.  Press OK to skip or Cancel to "
                  "abort.") +
           " \"Error\" OKCancel+Information -> OK";
}

const std::vector<std::string> kSeriesInputs = {
    "input \"Enter the root name.  Do not include extension.  See notes menu before "
    "proceeding.\" \"Series\" \"Series\" -> \"S\"",
    "input \"Enter the starting number\" \"Series\" \"1\" -> \"1\"",
};

const std::string kFolderRenameRefused =
    "msgbox \"cannot rename this directory.\" \"Error\" OK+Information -> OK";

const std::vector<std::string> kNone;

// The entries of a directory list: the full paths of the open folder's subfolders.
std::vector<std::string> Subfolders(const DirList& dir) {
    std::vector<std::string> paths;
    for (int i = 0; i < dir.ListCount(); ++i)
        paths.push_back(dir.List(i));
    return paths;
}

// Both file lists read again, as after a change made behind the program's back.
void RefreshLists(Rig& rig) {
    rig.Do([&] {
        rig.Main().File1.Refresh();
        rig.Main().File2.Refresh();
    });
}

// Every name in turn, as a file selected alone among all the others: copied, the copy deleted,
// moved, renamed through the Rename button, moved back, renamed as a series, renamed back to
// its own name by typing it, and deleted.
TEST(Names, EachFileIsCopiedMovedRenamedAndDeletedByItsExactName) {
    Watchdog watchdog(kLimit, "Names.Files");
    Rig rig;
    Entries origin;
    for (const NameRow& row : Rows()) {
        rig.tree.Write("c/src/" + row.host, row.host);
        origin[row.host] = row.host;
    }
    rig.tree.Folder("c/dst");
    Entries destination;
    rig.Launch();
    Start& main = rig.Main();
    const auto check = [&](const char* step, const std::vector<std::string>& dialogs) {
        SCOPED_TRACE(step);
        EXPECT_EQ(rig.Dialogs(), dialogs);
        EXPECT_EQ(EntriesIn(rig.tree, "c/src"), origin);
        EXPECT_EQ(EntriesIn(rig.tree, "c/dst"), destination);
    };

    for (const NameRow& row : Rows()) {
        SCOPED_TRACE(row.label);
        const std::string shown = Shown(row.host);
        const std::string renamed = Shown(row.renamed);
        rig.Show(rig.Source(), "c:\\src");
        rig.Show(rig.Destination(), "c:\\dst");
        std::vector<std::string> listed;
        for (const NameRow& other : Rows())
            listed.push_back(Shown(other.host));
        SortForListing(listed);
        ASSERT_EQ(rig.Listed(rig.Source()), listed);

        rig.Select(rig.Source(), {shown});
        rig.Click(main.Command2);
        destination[row.host] = row.host;
        check("COPY", kNone);

        rig.Select(rig.Destination(), {shown});
        rig.Answer("OK");
        rig.Click(main.Command6);
        destination.erase(row.host);
        check("Delete** of the copy", {kDeleteQuestion});

        rig.Select(rig.Source(), {shown});
        rig.Click(main.Command1);
        origin.erase(row.host);
        destination[row.host] = row.host;
        check("MOVE", kNone);

        rig.Select(rig.Destination(), {shown});
        rig.Type(renamed);
        rig.Click(main.Command7);
        destination.erase(row.host);
        destination[row.renamed] = row.host;
        check("Rename", {RenameInput(shown, renamed)});

        rig.Select(rig.Destination(), {renamed});
        rig.Do([&] { main.Item("dmovefile").UserClick(); });
        destination.erase(row.renamed);
        origin[row.renamed] = row.host;
        check("move to source", kNone);

        rig.Select(rig.Source(), {renamed});
        rig.Type("S");
        rig.Type("1");
        rig.Do([&] { main.Item("srseries").UserClick(); });
        origin.erase(row.renamed);
        origin[row.series] = row.host;
        check("Series", kSeriesInputs);

        rig.Select(rig.Source(), {row.series});
        rig.Type(shown);
        if (row.twin) {
            // The name left behind is its twin's without regard to case, so it is taken: the
            // rename is refused, and the name is put back behind the program's back.
            rig.Answer("OK");
            rig.Click(main.Command5);
            check("Rename back onto the twin's name",
                  {RenameInput(row.series, shown), RenameFailure(row.series)});
            ASSERT_EQ(std::rename(rig.tree.Host("c/src/" + row.series).c_str(),
                                  rig.tree.Host("c/src/" + row.host).c_str()),
                      0);
            RefreshLists(rig);
        } else {
            rig.Click(main.Command5);
        }
        origin.erase(row.series);
        origin[row.host] = row.host;
        check("Rename back", row.twin ? kNone : std::vector{RenameInput(row.series, shown)});

        rig.Select(rig.Source(), {shown});
        rig.Answer("OK");
        rig.Click(main.Command4);
        origin.erase(row.host);
        check("Delete**", {kDeleteQuestion});

        // Made again for the names that follow, which must find it beside them.
        rig.tree.Write("c/src/" + row.host, row.host);
        origin[row.host] = row.host;
        RefreshLists(rig);
    }
}

// Every name in turn as the open folder, among folders of all the other names: copied, the
// copy deleted, moved, renamed, moved back, renamed back and deleted by the folder commands.
// Each folder holds a file of its own name, so the tree routines meet every name inside a
// folder of that name too.
TEST(Names, EachFolderIsCopiedMovedRenamedAndDeletedByItsExactName) {
    Watchdog watchdog(kLimit, "Names.Folders");
    Rig rig;
    Entries origin;
    for (const NameRow& row : Rows()) {
        rig.tree.Write("c/folders/" + row.host + "/" + row.host, row.host);
        origin[row.host] = FolderHolding(row.host);
    }
    rig.tree.Folder("c/dst");
    Entries destination;
    rig.Launch();
    Start& main = rig.Main();
    const auto check = [&](const char* step, const std::vector<std::string>& dialogs,
                           const std::string& sourceAt, const std::string& destinationAt) {
        SCOPED_TRACE(step);
        EXPECT_EQ(rig.Dialogs(), dialogs);
        EXPECT_EQ(EntriesIn(rig.tree, "c/folders"), origin);
        EXPECT_EQ(EntriesIn(rig.tree, "c/dst"), destination);
        EXPECT_EQ(rig.Source().dir.Path(), sourceAt);
        EXPECT_EQ(rig.Destination().dir.Path(), destinationAt);
    };
    const auto item = [&](const char* name) {
        return [&main, name] { main.Item(name).UserClick(); };
    };

    for (const NameRow& row : Rows()) {
        SCOPED_TRACE(row.label);
        const std::string shown = Shown(row.host);
        const std::string renamed = Shown(row.renamed);
        const std::string inOrigin = "c:\\folders\\" + shown;
        const std::string inDestination = "c:\\dst\\" + shown;
        const std::string renamedInDestination = "c:\\dst\\" + renamed;
        // The folder list shows every folder by a path that leads back to it; opening the
        // entry, as a double click does, opens this folder.
        rig.Show(rig.Source(), "c:\\folders");
        std::vector<std::string> folders;
        for (const NameRow& other : Rows())
            folders.push_back("c:\\folders\\" + Shown(other.host));
        SortForListing(folders);
        DirList& dir = rig.Source().dir;
        ASSERT_EQ(Subfolders(dir), folders);
        const auto entry = std::find(folders.begin(), folders.end(), inOrigin) - folders.begin();
        rig.Do([&] { dir.UserOpen(static_cast<int>(entry)); });
        ASSERT_EQ(dir.Path(), inOrigin);
        rig.Show(rig.Destination(), "c:\\dst");
        ASSERT_EQ(rig.Listed(rig.Source()), std::vector<std::string>{shown});

        rig.Do(item("scopyfolder"));
        destination[row.host] = FolderHolding(row.host);
        check("copy folder", kNone, inOrigin, inDestination);

        rig.Answer("Yes");
        rig.Do(item("ddeletefolder"));
        destination.erase(row.host);
        check("delete the copied folder", {DeleteFolderQuestion(inDestination)}, inOrigin,
              "c:\\dst");

        rig.Do(item("smovefolder"));
        origin.erase(row.host);
        destination[row.host] = FolderHolding(row.host);
        check("move folder", kNone, "c:\\folders", inDestination);

        // The Rename button with no file selected renames the open folder.
        rig.Type(renamed);
        rig.Click(main.Command7);
        destination.erase(row.host);
        destination[row.renamed] = FolderHolding(row.host);
        check("Rename of the open folder", {FolderRenameInput(shown, renamed)}, "c:\\folders",
              renamedInDestination);

        rig.Do(item("dmovefolder"));
        destination.erase(row.renamed);
        origin[row.renamed] = FolderHolding(row.host);
        check("move folder to source", kNone, "c:\\folders\\" + renamed, "c:\\dst");

        rig.Type(shown);
        if (row.twin) {
            // As for a file: the name left behind is its twin's without regard to case.
            rig.Answer("OK");
            rig.Do(item("srfolder"));
            check("Rename > Folder back onto the twin's name",
                  {FolderRenameInput(renamed, shown), kFolderRenameRefused},
                  "c:\\folders\\" + renamed, "c:\\dst");
            ASSERT_EQ(std::rename(rig.tree.Host("c/folders/" + row.renamed).c_str(),
                                  rig.tree.Host("c/folders/" + row.host).c_str()),
                      0);
            rig.Show(rig.Source(), inOrigin);
        } else {
            rig.Do(item("srfolder"));
        }
        origin.erase(row.renamed);
        origin[row.host] = FolderHolding(row.host);
        check("Rename > Folder back",
              row.twin ? kNone : std::vector{FolderRenameInput(renamed, shown)}, inOrigin,
              "c:\\dst");

        rig.Answer("Yes");
        rig.Do(item("sdeletefolder"));
        origin.erase(row.host);
        check("delete folder", {DeleteFolderQuestion(inOrigin)}, "c:\\folders", "c:\\dst");

        rig.tree.Write("c/folders/" + row.host + "/" + row.host, row.host);
        origin[row.host] = FolderHolding(row.host);
    }
}

// A tree holding every name, as a folder that holds a file of its name and as a file beside
// it in a folder of files, copied, moved and deleted whole by the folder commands. The tree
// routines list, make, copy, rename and delete by the names the lists give, so every name goes
// through them down to the host bytes. The twins have a case of their own, below.
TEST(Names, ATreeHoldingEveryNameIsCopiedMovedAndDeletedWhole) {
    struct Row {
        const char* label;
        const char* item;
        const char* answer; // "" for none
        bool originStays;
        bool copied;
    };
    const Row rows[] = {
        {"copy folder", "scopyfolder", "", true, true},
        {"move folder", "smovefolder", "", false, true},
        {"delete folder", "sdeletefolder", "Yes", false, false},
    };
    Watchdog watchdog(kLimit, "Names.Tree");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Rig rig;
        for (const NameRow& name : Rows()) {
            if (name.twin)
                continue;
            rig.tree.Write("c/src/tree/" + name.host + "/" + name.host, name.host);
            rig.tree.Write("c/src/tree/files/" + name.host, name.host);
        }
        rig.tree.Folder("c/dst");
        const Entries tree = EntriesIn(rig.tree, "c/src/tree");
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src\\tree");
        rig.Show(rig.Destination(), "c:\\dst");
        if (*row.answer != '\0')
            rig.Answer(row.answer);
        rig.Do([&] { rig.Main().Item(row.item).UserClick(); });

        EXPECT_EQ(rig.Dialogs(),
                  *row.answer == '\0' ? kNone : std::vector{DeleteFolderQuestion("c:\\src\\tree")});
        EXPECT_EQ(rig.tree.Names("c/src"),
                  row.originStays ? std::vector<std::string>{"tree"} : kNone);
        if (row.originStays) {
            EXPECT_EQ(EntriesIn(rig.tree, "c/src/tree"), tree);
        }
        EXPECT_EQ(rig.tree.Names("c/dst"), row.copied ? std::vector<std::string>{"tree"} : kNone);
        if (row.copied) {
            EXPECT_EQ(EntriesIn(rig.tree, "c/dst/tree"), tree);
        }
    }
}

// Between two file systems a move is a copy into a temporary file, placed under the name, and
// the deletion of the origin: every name but the twins (which to the program are one name, see
// below) is moved to a tmpfs drive and back, as files selected together and as a tree.
TEST(Names, EveryNameMovesToAnotherFileSystemAndBack) {
    Watchdog watchdog(kLimit, "Names.AnotherFileSystem");
    Rig rig;
    if (!rig.MountTmpfs("d", "size=16m"))
        GTEST_SKIP() << rig.Refusal();
    rig.AddDrive('c', DriveKind::Fixed, "c");
    rig.AddDrive('d', DriveKind::Fixed, "d");
    Entries files;
    Entries tree;
    for (const NameRow& row : Rows()) {
        if (row.twin)
            continue;
        rig.tree.Write("c/src/" + row.host, row.host);
        rig.tree.Write("c/src/tree/" + row.host + "/" + row.host, row.host);
        files[row.host] = row.host;
        tree[row.host] = FolderHolding(row.host);
    }
    Entries origin = files;
    origin["tree"] = "folder";
    for (const auto& [name, inside] : tree)
        origin["tree"] += " [" + name + "=" + inside + "]";
    rig.Launch();
    Start& main = rig.Main();
    const auto check = [&](const char* step, const Entries& onC, const Entries& onD) {
        SCOPED_TRACE(step);
        EXPECT_EQ(rig.Dialogs(), kNone);
        EXPECT_EQ(EntriesIn(rig.tree, "c/src"), onC);
        EXPECT_EQ(EntriesIn(rig.tree, "d"), onD);
    };

    rig.Show(rig.Source(), "c:\\src");
    rig.Show(rig.Destination(), "d:\\");
    rig.SelectAll(rig.Source());
    rig.Click(main.Command1);
    check("MOVE", {{"tree", origin.at("tree")}}, files);

    rig.SelectAll(rig.Destination());
    rig.Do([&] { main.Item("dmovefile").UserClick(); });
    check("move to source", origin, {});

    rig.Show(rig.Source(), "c:\\src\\tree");
    rig.Do([&] { main.Item("smovefolder").UserClick(); });
    check("move folder", files, {{"tree", origin.at("tree")}});

    rig.Do([&] { main.Item("dmovefolder").UserClick(); });
    check("move folder to source", origin, {});
}

// Twins in a tree: to the program the two names are one, so the copy of the second would land
// on the copy of the first. A tree copy or move, which asks nothing, stops there with its
// message; the first twin's copy keeps what it holds, the second is not lost, and what went
// through before stays. Twin folders stop it the same way, when the second is to be made.
TEST(Names, TwinsInATreeStopAFolderCommandInsteadOfOneLandingOnTheOther) {
    struct Row {
        const char* label;
        const char* item;
        std::vector<std::string> tree; // below c:\src\tree
        Entries origin;                // c:\src\tree afterwards
        Entries destination;           // c:\dst\tree afterwards
    };
    const std::vector<Row> rows = {
        {"copy of twin files",
         "scopyfolder",
         {"a.txt=a.txt", "README.TXT=README.TXT", "Readme.txt=Readme.txt"},
         {{"README.TXT", "README.TXT"}, {"Readme.txt", "Readme.txt"}, {"a.txt", "a.txt"}},
         {{"README.TXT", "README.TXT"}, {"a.txt", "a.txt"}}},
        {"move of twin files",
         "smovefolder",
         {"a.txt=a.txt", "README.TXT=README.TXT", "Readme.txt=Readme.txt"},
         {{"Readme.txt", "Readme.txt"}},
         {{"README.TXT", "README.TXT"}, {"a.txt", "a.txt"}}},
        {"copy of twin folders",
         "scopyfolder",
         {"SUB/upper.txt=upper.txt", "Sub/mixed.txt=mixed.txt"},
         {{"SUB", "folder [upper.txt=upper.txt]"}, {"Sub", "folder [mixed.txt=mixed.txt]"}},
         {{"SUB", "folder [upper.txt=upper.txt]"}}},
        {"move of twin folders",
         "smovefolder",
         {"SUB/upper.txt=upper.txt", "Sub/mixed.txt=mixed.txt"},
         {{"SUB", "folder"}, {"Sub", "folder [mixed.txt=mixed.txt]"}},
         {{"SUB", "folder [upper.txt=upper.txt]"}}},
    };
    Watchdog watchdog(kLimit, "Names.TwinsInATree");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Rig rig;
        for (const std::string& entry : row.tree) {
            const std::size_t eq = entry.find('=');
            rig.tree.Write("c/src/tree/" + entry.substr(0, eq), entry.substr(eq + 1));
        }
        rig.tree.Folder("c/dst");
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src\\tree");
        rig.Show(rig.Destination(), "c:\\dst");
        rig.Answer("OK");
        rig.Do([&] { rig.Main().Item(row.item).UserClick(); });
        EXPECT_EQ(rig.Dialogs(),
                  std::vector<std::string>{
                      "msgbox \"Could not complete task.\" \"Error\" OK+Information -> OK"});
        EXPECT_EQ(EntriesIn(rig.tree, "c/src/tree"), row.origin);
        EXPECT_EQ(EntriesIn(rig.tree, "c/dst/tree"), row.destination);
    }
}

// Answers that cannot become the name asked for. A Windows name holds no "\" (the program's
// separator), and an input box asks for a name, not a path: a typed "\", "/" or ".." would
// carry the file or folder into another folder, which the rename must never do, so it is
// refused with the command's own message. A name one byte over the limit, or the exact name of
// the file's twin, is refused as the file system refuses it. The default name accepted unchanged
// changes nothing. A newline, which Linux names may hold, is taken as typed. Nothing else in the
// folder changes.
TEST(Names, AnAnswerThatCannotBeTheNameIsRefusedAndHarmsNothing) {
    const std::string longName = std::string(251, 'n') + ".txt";
    struct Row {
        const char* label;
        std::string selected; // "" renames the open folder c:\src\box
        std::string typed;    // "" accepts the default
        std::vector<std::string> dialogs;
        Entries changes; // entries of c:\src that differ afterwards; "" for one that is gone
    };
    const std::vector<Row> rows = {
        {"a typed backslash",
         "a.txt",
         "sub\\x.txt",
         {RenameInput("a.txt", "sub\\x.txt"), RenameFailure("a.txt")},
         {}},
        {"a typed slash",
         "a.txt",
         "sub/x.txt",
         {RenameInput("a.txt", "sub/x.txt"), RenameFailure("a.txt")},
         {}},
        {"a typed way up",
         "a.txt",
         "..\\a.txt",
         {RenameInput("a.txt", "..\\a.txt"), RenameFailure("a.txt")},
         {}},
        {"one byte too long",
         longName,
         longName + "x",
         {RenameInput(longName, longName + "x"), RenameFailure(longName)},
         {}},
        {"the twin's exact name",
         "Readme.txt",
         "README.TXT",
         {RenameInput("Readme.txt", "README.TXT"), RenameFailure("Readme.txt")},
         {}},
        {"the default accepted", "README.TXT", "", {RenameInput("README.TXT", "README.TXT")}, {}},
        {"a typed newline",
         "a.txt",
         "a\nb.txt",
         {RenameInput("a.txt", "a\nb.txt")},
         {{"a.txt", ""}, {"a\nb.txt", "a.txt"}}},
        {"a folder given a typed backslash",
         "",
         "sub\\x",
         {FolderRenameInput("box", "sub\\x"), kFolderRenameRefused},
         {}},
        {"a folder given a typed way up",
         "",
         "..\\box",
         {FolderRenameInput("box", "..\\box"), kFolderRenameRefused},
         {}},
    };
    Watchdog watchdog(kLimit, "Names.Refused");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Rig rig;
        rig.tree.Make({"c/top.txt=top.txt", "c/src/a.txt=a.txt", "c/src/Readme.txt=Readme.txt",
                       "c/src/README.TXT=README.TXT", "c/src/sub/keep.txt=keep.txt",
                       "c/src/box/in.txt=in.txt"});
        rig.tree.Write("c/src/" + longName, longName);
        const Entries top = EntriesIn(rig.tree, "c");
        Entries expected = EntriesIn(rig.tree, "c/src");
        for (const auto& [name, content] : row.changes) {
            if (content.empty())
                expected.erase(name);
            else
                expected[name] = content;
        }

        rig.Launch();
        rig.Show(rig.Source(), row.selected.empty() ? "c:\\src\\box" : "c:\\src");
        if (!row.selected.empty())
            rig.Select(rig.Source(), {row.selected});
        if (row.typed.empty())
            rig.Answer("OK");
        else
            rig.Type(row.typed);
        if (row.dialogs.size() > 1)
            rig.Answer("OK");
        rig.Click(rig.Main().Command5);

        EXPECT_EQ(rig.Dialogs(), row.dialogs);
        EXPECT_EQ(EntriesIn(rig.tree, "c/src"), expected);
        Entries outside = EntriesIn(rig.tree, "c");
        outside.erase("src");
        Entries topOutside = top;
        topOutside.erase("src");
        EXPECT_EQ(outside, topOutside);
    }

    // The series asks for a root name without a period; one holding a "\" would number the
    // files into another folder, so each rename is refused with its message and skipped.
    {
        SCOPED_TRACE("a series root with a backslash");
        Rig rig;
        rig.tree.Make({"c/src/a.txt=a.txt", "c/src/b.txt=b.txt", "c/src/sub/"});
        const Entries before = EntriesIn(rig.tree, "c/src");
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src");
        rig.Select(rig.Source(), {"a.txt", "b.txt"});
        rig.Type("sub\\S");
        rig.Type("1");
        rig.Answer("OK");
        rig.Answer("OK");
        rig.Do([&] { rig.Main().Item("srseries").UserClick(); });
        EXPECT_EQ(rig.Dialogs(),
                  (std::vector<std::string>{
                      "input \"Enter the root name.  Do not include extension.  See notes menu "
                      "before proceeding.\" \"Series\" \"Series\" -> \"sub\\S\"",
                      "input \"Enter the starting number\" \"Series\" \"1\" -> \"1\"",
                      RenameFailure("a.txt"), RenameFailure("b.txt")}));
        EXPECT_EQ(EntriesIn(rig.tree, "c/src"), before);
    }
}

// The two twins selected together and copied into an empty folder. The copy of the first one
// listed is there when the second comes, and to the program a name in another case is the same
// name: the replace question comes, and No leaves the first copy whole, with what it holds.
TEST(Names, TwinsCopiedTogetherAskBeforeOneReplacesTheOther) {
    Watchdog watchdog(kLimit, "Names.Twins");
    Rig rig;
    rig.tree.Make({"c/src/Readme.txt=Readme.txt", "c/src/README.TXT=README.TXT", "c/dst/"});
    const Entries before = EntriesIn(rig.tree, "c/src");
    rig.Launch();
    rig.Show(rig.Source(), "c:\\src");
    rig.Show(rig.Destination(), "c:\\dst");
    ASSERT_EQ(rig.Listed(rig.Source()), (std::vector<std::string>{"README.TXT", "Readme.txt"}));
    rig.SelectAll(rig.Source());
    rig.Answer("No");
    rig.Click(rig.Main().Command2);
    EXPECT_EQ(rig.Dialogs(),
              std::vector<std::string>{"msgbox \"File already exists. Replace?\" \"Readme.txt\" "
                                       "YesNo+Exclamation+DefaultNo -> No"});
    EXPECT_EQ(EntriesIn(rig.tree, "c/src"), before);
    EXPECT_EQ(EntriesIn(rig.tree, "c/dst"), (Entries{{"README.TXT", "README.TXT"}}));
}

} // namespace
} // namespace tavix::test
