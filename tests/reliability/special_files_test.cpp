// Special files: FIFOs, sockets, device nodes and links to them, in a folder tree, in a selection
// and in the way of a copy. Opening one for reading may block for good (a FIFO) or never end (a
// device that gives zeros), so none may ever be opened: inotify tells whether anything was, and
// a watchdog ends the run should anything block. Beyond that each gets exactly what its command
// does to it: the tree routines leave what their lists do not show in its folder, which then
// stays; a selected one is refused with the command's own message where its content would have
// to be read, and deleted or renamed like any file where only its name is concerned.

#include "support/dialog_lines.h"
#include "support/rig.h"

#include "controls/file_list.h"
#include "folders/tree_routines.h"
#include "text/text.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

// What an entry is, without opening anything that is not a plain file: the kind of a special
// file with its device numbers, the target of a link, the size of a file.
std::string KindOf(const std::string& host) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return std::string("missing: ") + std::strerror(errno);
    const auto numbers = [&st] {
        return std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
    };
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISSOCK(st.st_mode))
        return "socket";
    if (S_ISCHR(st.st_mode))
        return "char device " + numbers();
    if (S_ISBLK(st.st_mode))
        return "block device " + numbers();
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISLNK(st.st_mode)) {
        std::string target(4096, '\0');
        const ssize_t n = readlink(host.c_str(), target.data(), target.size());
        target.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return "link -> " + target;
    }
    return "file " + std::to_string(st.st_size);
}

using Kinds = std::map<std::string, std::string>;

// Every entry of a folder with its kind.
Kinds KindsIn(const TempTree& tree, const std::string& rel) {
    Kinds kinds;
    for (const std::string& name : tree.Names(rel))
        kinds[name] = KindOf(tree.Host(rel + "/" + name));
    return kinds;
}

// Whether this machine lets us make device nodes: "" when it does, else why not.
std::string DeviceRefusal(const TempTree& tree) {
    const std::string probe = tree.Host("probe-device");
    if (mknod(probe.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
        return std::string("mknod refused (") + std::strerror(errno) +
               "): the device nodes were left out";
    unlink(probe.c_str());
    return {};
}

void MakeDevice(const TempTree& tree, const std::string& rel, mode_t type, unsigned major,
                unsigned minor) {
    const std::string host = tree.Host(rel);
    ASSERT_EQ(mknod(host.c_str(), type | 0644, makedev(major, minor)), 0)
        << host << ": " << std::strerror(errno);
}

// The special entries one folder of a case holds, and the nodes outside every drive that its
// links point to. A character device with /dev/null's numbers ends at once when read; one with
// /dev/zero's numbers never does; the block device has a loop device's numbers.
struct Specials {
    std::vector<std::string> names;   // in the folder, sorted as the lists sort them
    std::vector<std::string> watched; // host paths of every node the case must never open
    std::string refusal;              // why the device nodes are missing, or ""

    bool Devices() const { return refusal.empty(); }
};

// Makes the outside nodes once per tree: "outside/fifo" and, where allowed, "outside/zero".
Specials MakeOutside(const TempTree& tree) {
    Specials s;
    s.refusal = DeviceRefusal(tree);
    tree.Fifo("outside/fifo");
    s.watched.push_back(tree.Host("outside/fifo"));
    if (s.Devices()) {
        MakeDevice(tree, "outside/zero", S_IFCHR, 1, 5);
        s.watched.push_back(tree.Host("outside/zero"));
    }
    return s;
}

// The link target that gives zeros for ever: our own node where we may make one (so that
// inotify can watch it), else the machine's.
std::string ZeroTarget(const TempTree& tree, const Specials& s) {
    return s.Devices() ? tree.Host("outside/zero") : "/dev/zero";
}

// Fills `folder` with one entry of every special kind.
Specials MakeSpecials(const TempTree& tree, const std::string& folder) {
    Specials s = MakeOutside(tree);
    const auto at = [&](const std::string& name) { return folder + "/" + name; };
    tree.Fifo(at("fifo"));
    tree.Socket(at("sock"));
    tree.Link(at("to-fifo"), tree.Host("outside/fifo"));
    tree.Link(at("to-zero"), ZeroTarget(tree, s));
    for (const char* name : {"fifo", "sock"})
        s.watched.push_back(tree.Host(at(name)));
    if (s.Devices()) {
        MakeDevice(tree, at("null"), S_IFCHR, 1, 3);
        MakeDevice(tree, at("zero"), S_IFCHR, 1, 5);
        MakeDevice(tree, at("disk"), S_IFBLK, 7, 0);
        for (const char* name : {"null", "zero", "disk"})
            s.watched.push_back(tree.Host(at(name)));
        s.names = {"disk", "fifo", "null", "sock", "to-fifo", "to-zero", "zero"};
    } else {
        s.names = {"fifo", "sock", "to-fifo", "to-zero"};
    }
    return s;
}

// Tells which of the watched nodes anything opened or read. Watches stay with the node when it
// is renamed; a node that is deleted only ends its watch.
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<std::string>& hosts)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0) {
            ADD_FAILURE() << "inotify: " << std::strerror(errno);
            return;
        }
        for (const std::string& host : hosts) {
            const int watch =
                inotify_add_watch(fd_, host.c_str(), IN_OPEN | IN_ACCESS | IN_DONT_FOLLOW);
            if (watch < 0)
                ADD_FAILURE() << "cannot watch " << host << ": " << std::strerror(errno);
            else
                hosts_[watch] = host;
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The nodes opened or read since the last call, as they were named when watched.
    std::vector<std::string> Opened() {
        std::vector<std::string> opened;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if ((event->mask & (IN_OPEN | IN_ACCESS)) != 0)
                    opened.push_back(hosts_[event->wd]);
            }
        }
        return opened;
    }

private:
    int fd_;
    std::map<int, std::string> hosts_;
};

// Clicks every entry of the Source file list, where each click toggles one, as a user selects
// them one by one: the selection line and the stored size follow as they do for a user.
void ClickAll(Rig& rig) {
    FileList& files = rig.Main().File1;
    for (int i = 0; i < files.ListCount(); ++i)
        rig.Do([&] { files.UserClick(i); });
}

void SetSystemFiles(Rig& rig, bool on) {
    if (rig.Main().Item("hidden").Checked() != on)
        rig.Do([&] { rig.Main().Item("hidden").UserClick(); });
}

// Marks a case whose checks ran without the device nodes, which this machine would not make,
// as skipped with the reason, so that the output tells what was left out.
void SkipWhereDevicesWereRefused(const std::string& refusal) {
    if (!refusal.empty())
        GTEST_SKIP() << refusal;
}

// A tree holding every special kind next to plain files, beside a folder the walk comes to
// after it. The folder commands copy, move and delete the plain files, never read the special
// ones, and leave those where they are, so that the folders holding them remain.
TEST(SpecialFiles, InATreeTheFolderCommandsLeaveThemUnreadWhereTheyAre) {
    struct Row {
        const char* label;
        const char* item;
        std::vector<std::string> answers;
        std::vector<std::string> dialogs;
        bool originKept; // the plain files stay in the origin
        bool copied;     // the plain files are in the destination
    };
    const std::vector<Row> rows = {
        {"copy folder", "scopyfolder", {}, {}, true, true},
        {"move folder", "smovefolder", {"OK"}, {kCouldNotComplete}, false, true},
        {"delete folder",
         "sdeletefolder",
         {"Yes", "OK"},
         {DeleteFolderQuestion("c:\\src\\tree"), kCannotDeleteFolder},
         false,
         false},
    };
    Watchdog watchdog(kLimit, "SpecialFiles.InATree");
    std::string refusal;
    for (const bool systemFiles : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (systemFiles ? ", System Files on" : ""));
            Rig rig;
            rig.tree.Make({"c/dst/"});
            rig.tree.File("c/src/tree/a.txt", 1 << 20);
            rig.tree.File("c/src/tree/sub/b.txt", 1 << 19);
            rig.tree.File("c/src/tree/zz/c.txt", 1 << 19);
            rig.tree.Fifo("c/src/tree/fifo");
            const Specials specials = MakeSpecials(rig.tree, "c/src/tree/sub");
            refusal = specials.refusal;
            std::vector<std::string> watched = specials.watched;
            watched.push_back(rig.tree.Host("c/src/tree/fifo"));
            OpenWatch watch(watched);
            const Kinds specialsBefore = KindsIn(rig.tree, "c/src/tree/sub");
            const std::vector<std::string> originBefore = Snapshot(rig.tree.Host("c/src"));

            rig.Launch();
            SetSystemFiles(rig, systemFiles);
            rig.Show(rig.Source(), "c:\\src\\tree");
            rig.Show(rig.Destination(), "c:\\dst");
            // Only the plain files count: 1 MB and two halves of one.
            EXPECT_EQ(FolderSizeMB(rig.Fs(), "c:\\src\\tree", rig.Main().Dir3, rig.Main().File3),
                      2.0);
            for (const std::string& answer : row.answers)
                rig.Answer(answer);
            rig.Do([&] { rig.Main().Item(row.item).UserClick(); });

            EXPECT_EQ(rig.Dialogs(), row.dialogs);
            EXPECT_EQ(watch.Opened(), std::vector<std::string>());
            if (row.originKept) {
                EXPECT_EQ(Snapshot(rig.tree.Host("c/src")), originBefore);
            } else {
                // The walk comes to zz after sub, so its removal, bottom-up, comes first; the
                // folders that hold what the lists leave out stay, with only that in them.
                EXPECT_EQ(rig.tree.Names("c/src/tree"), (std::vector<std::string>{"fifo", "sub"}));
                EXPECT_EQ(KindOf(rig.tree.Host("c/src/tree/fifo")), "fifo");
                Kinds expected = specialsBefore;
                expected.erase("b.txt");
                EXPECT_EQ(KindsIn(rig.tree, "c/src/tree/sub"), expected);
            }
            if (row.copied) {
                EXPECT_EQ(KindsIn(rig.tree, "c/dst/tree"),
                          (Kinds{{"a.txt", "file 1048576"}, {"sub", "folder"}, {"zz", "folder"}}));
                EXPECT_EQ(KindsIn(rig.tree, "c/dst/tree/sub"), (Kinds{{"b.txt", "file 524288"}}));
                EXPECT_EQ(KindsIn(rig.tree, "c/dst/tree/zz"), (Kinds{{"c.txt", "file 524288"}}));
            } else {
                EXPECT_EQ(rig.tree.Names("c/dst"), std::vector<std::string>());
            }
        }
    }
    SkipWhereDevicesWereRefused(refusal);
}

// With System Files on, the panes list the special entries; the status lines count them as
// holding nothing, through the clicks that select them as through the listing.
TEST(SpecialFiles, ListedWithSystemFilesOnTheyCountNothingInTheStatusLine) {
    Watchdog watchdog(kLimit, "SpecialFiles.StatusLine");
    Rig rig;
    rig.tree.File("c/src/a.txt", 1 << 19);
    const Specials specials = MakeSpecials(rig.tree, "c/src");
    OpenWatch watch(specials.watched);
    rig.Launch();
    rig.Show(rig.Source(), "c:\\src");
    EXPECT_EQ(rig.Listed(rig.Source()), std::vector<std::string>{"a.txt"});

    SetSystemFiles(rig, true);
    std::vector<std::string> listed = specials.names;
    listed.insert(listed.begin(), "a.txt");
    EXPECT_EQ(rig.Listed(rig.Source()), listed);
    const std::string count = std::to_string(listed.size());
    EXPECT_EQ(rig.Source().selectionLine.Caption(), "0 of " + count + " files selected  (512. KB)");
    ClickAll(rig);
    EXPECT_EQ(rig.Source().selectionLine.Caption(),
              count + " of " + count + " files selected  (512. KB)");
    EXPECT_EQ(rig.Main().smem, 524288);
    EXPECT_EQ(rig.Dialogs(), std::vector<std::string>());
    EXPECT_EQ(watch.Opened(), std::vector<std::string>());
    SkipWhereDevicesWereRefused(specials.refusal);
}

// Every file command over a whole selection that holds special entries among plain files. With
// System Files off they are not listed, so not selected, and nothing touches them. With it on,
// a copy or move of one is refused with the command's failure message, as its content cannot
// be read, and the command goes on with the next; a delete removes the entry itself and a
// rename renames it, as neither needs its content; a link goes as a link, and what it points to
// stays.
TEST(SpecialFiles, ASelectionOfThemGetsEachCommandsOwnMessageOrEffect) {
    enum class Effect { Copy, Move, Delete, Rename, Series };
    struct Row {
        const char* label;
        Effect effect;
        std::function<void(Rig&)> gesture;
    };
    const std::vector<Row> rows = {
        {"COPY", Effect::Copy, [](Rig& rig) { rig.Click(rig.Main().Command2); }},
        {"MOVE", Effect::Move, [](Rig& rig) { rig.Click(rig.Main().Command1); }},
        {"Delete**", Effect::Delete, [](Rig& rig) { rig.Click(rig.Main().Command4); }},
        {"the Delete key", Effect::Delete,
         [](Rig& rig) { rig.Do([&] { rig.Main().File1.UserKeyDown(kKeyDelete, 0); }); }},
        {"Rename", Effect::Rename, [](Rig& rig) { rig.Click(rig.Main().Command5); }},
        {"Series", Effect::Series,
         [](Rig& rig) { rig.Do([&] { rig.Main().Item("srseries").UserClick(); }); }},
    };
    Watchdog watchdog(kLimit, "SpecialFiles.ASelection");
    std::string refusal;
    for (const bool systemFiles : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (systemFiles ? ", System Files on" : ""));
            Rig rig;
            rig.tree.Make({"c/src/a.txt=a", "c/src/z.txt=z", "c/dst/"});
            const Specials specials = MakeSpecials(rig.tree, "c/src");
            refusal = specials.refusal;
            OpenWatch watch(specials.watched);
            const Kinds before = KindsIn(rig.tree, "c/src");
            const std::vector<std::string> outsideBefore = Snapshot(rig.tree.Host("outside"));

            rig.Launch();
            SetSystemFiles(rig, systemFiles);
            rig.Show(rig.Source(), "c:\\src");
            rig.Show(rig.Destination(), "c:\\dst");
            std::vector<std::string> listed{"a.txt", "z.txt"};
            if (systemFiles) {
                listed.insert(listed.end(), specials.names.begin(), specials.names.end());
                SortForListing(listed);
            }
            ASSERT_EQ(rig.Listed(rig.Source()), listed);
            ClickAll(rig);
            const auto special = [&](const std::string& name) {
                return name != "a.txt" && name != "z.txt";
            };

            // What the command must show and leave, written out entry by entry.
            std::vector<std::string> dialogs;
            Kinds origin = before;
            Kinds destination;
            int number = 1;
            if (row.effect == Effect::Delete) {
                rig.Answer("OK");
                dialogs.push_back(kDeleteQuestion);
            } else if (row.effect == Effect::Series) {
                rig.Type("S");
                rig.Type("1");
                dialogs.push_back("input \"Enter the root name.  Do not include extension.  See "
                                  "notes menu before proceeding.\" \"Series\" \"Series\" -> \"S\"");
                dialogs.push_back("input \"Enter the starting number\" \"Series\" \"1\" -> \"1\"");
            }
            for (const std::string& name : listed) {
                switch (row.effect) {
                case Effect::Copy:
                    if (special(name)) {
                        rig.Answer("OK");
                        dialogs.push_back(CopyFailure(name));
                    } else {
                        destination[name] = before.at(name);
                    }
                    break;
                case Effect::Move:
                    if (special(name)) {
                        rig.Answer("OK");
                        dialogs.push_back(MoveFailure(name));
                    } else {
                        destination[name] = before.at(name);
                        origin.erase(name);
                    }
                    break;
                case Effect::Delete:
                    origin.erase(name);
                    break;
                case Effect::Rename:
                    rig.Type("new-" + name);
                    dialogs.push_back("input \"Enter new name including extension\" \"New name "
                                      "for " +
                                      name + "\" \"" + name + "\" -> \"new-" + name + "\"");
                    origin.erase(name);
                    origin["new-" + name] = before.at(name);
                    break;
                case Effect::Series: {
                    const std::string renamed =
                        "S" + std::to_string(number++) + (special(name) ? "" : ".txt");
                    origin.erase(name);
                    origin[renamed] = before.at(name);
                    break;
                }
                }
            }
            row.gesture(rig);

            EXPECT_EQ(rig.Dialogs(), dialogs);
            EXPECT_EQ(watch.Opened(), std::vector<std::string>());
            EXPECT_EQ(KindsIn(rig.tree, "c/src"), origin);
            EXPECT_EQ(KindsIn(rig.tree, "c/dst"), destination);
            EXPECT_EQ(Snapshot(rig.tree.Host("outside")), outsideBefore);
        }
    }
    SkipWhereDevicesWereRefused(refusal);
}

// A special entry, or a link to one, in the destination under the name of a file being copied
// or moved there. The existence query does not show a system file, so no replace question
// comes; the copy or move is refused with its failure message and the entry is neither opened
// nor replaced, whether System Files is on or off. A folder command whose new folder or whose
// file would land on such an entry fails with its message and leaves it too.
TEST(SpecialFiles, OneInTheDestinationUnderACopiedNameIsNeitherOpenedNorReplaced) {
    Watchdog watchdog(kLimit, "SpecialFiles.InTheDestination");
    std::string refusal;
    for (const bool systemFiles : {false, true}) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(move ? "MOVE" : "COPY") +
                         (systemFiles ? ", System Files on" : ""));
            Rig rig;
            const Specials outside = MakeOutside(rig.tree);
            refusal = outside.refusal;
            std::vector<std::string> names = {"a.txt", "b.txt", "d.txt", "e.txt", "f.txt"};
            rig.tree.Fifo("c/dst/a.txt");
            rig.tree.Socket("c/dst/b.txt");
            rig.tree.Link("c/dst/d.txt", rig.tree.Host("outside/fifo"));
            rig.tree.Link("c/dst/e.txt", ZeroTarget(rig.tree, outside));
            std::vector<std::string> watched = outside.watched;
            watched.push_back(rig.tree.Host("c/dst/a.txt"));
            if (outside.Devices()) {
                names.push_back("c.txt");
                std::sort(names.begin(), names.end());
                MakeDevice(rig.tree, "c/dst/c.txt", S_IFCHR, 1, 5);
                watched.push_back(rig.tree.Host("c/dst/c.txt"));
            }
            for (const std::string& name : names)
                rig.tree.Write("c/src/" + name, name);
            OpenWatch watch(watched);
            const Kinds originBefore = KindsIn(rig.tree, "c/src");
            const Kinds destinationBefore = KindsIn(rig.tree, "c/dst");

            rig.Launch();
            SetSystemFiles(rig, systemFiles);
            rig.Show(rig.Source(), "c:\\src");
            rig.Show(rig.Destination(), "c:\\dst");
            ClickAll(rig);
            std::vector<std::string> dialogs;
            for (const std::string& name : names) {
                if (name == "f.txt")
                    continue;
                rig.Answer("OK");
                dialogs.push_back(move ? MoveFailure(name) : CopyFailure(name));
            }
            rig.Click(move ? rig.Main().Command1 : rig.Main().Command2);

            EXPECT_EQ(rig.Dialogs(), dialogs);
            EXPECT_EQ(watch.Opened(), std::vector<std::string>());
            Kinds destination = destinationBefore;
            destination["f.txt"] = originBefore.at("f.txt");
            EXPECT_EQ(KindsIn(rig.tree, "c/dst"), destination);
            Kinds origin = originBefore;
            if (move)
                origin.erase("f.txt");
            EXPECT_EQ(KindsIn(rig.tree, "c/src"), origin);
        }
    }

    // The folder commands: a FIFO where the new folder would be made, and a FIFO in the open
    // folder that the root of a removable disk is copied into, under the name of its second file.
    for (const char* item : {"scopyfolder", "smovefolder"}) {
        SCOPED_TRACE(std::string(item) + " onto a FIFO named like the folder");
        Rig rig;
        rig.tree.Make({"c/src/tree/x.txt=x.txt"});
        rig.tree.Fifo("c/dst/tree");
        OpenWatch watch({rig.tree.Host("c/dst/tree")});
        const std::vector<std::string> before = Snapshot(rig.tree.Root());
        rig.Launch();
        rig.Show(rig.Source(), "c:\\src\\tree");
        rig.Show(rig.Destination(), "c:\\dst");
        rig.Answer("OK");
        rig.Do([&] { rig.Main().Item(item).UserClick(); });
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{kCouldNotComplete});
        EXPECT_EQ(watch.Opened(), std::vector<std::string>());
        EXPECT_EQ(Snapshot(rig.tree.Root()), before);
    }
    {
        SCOPED_TRACE("a removable disk's root copied onto a FIFO named like its second file");
        Rig rig;
        rig.AddDrive('a', DriveKind::Removable, "a");
        rig.AddDrive('c', DriveKind::Fixed, "c");
        rig.tree.Make({"a/x.txt=x.txt", "a/y.txt=y.txt"});
        rig.tree.Fifo("c/dst/y.txt");
        OpenWatch watch({rig.tree.Host("c/dst/y.txt")});
        const std::vector<std::string> disk = Snapshot(rig.tree.Host("a"));
        rig.Launch();
        rig.Show(rig.Source(), "a:\\");
        rig.Show(rig.Destination(), "c:\\dst");
        rig.Answer("OK");
        rig.Do([&] { rig.Main().Item("scopyfolder").UserClick(); });
        EXPECT_EQ(rig.Dialogs(), std::vector<std::string>{kCouldNotComplete});
        EXPECT_EQ(watch.Opened(), std::vector<std::string>());
        // The file before it went through and stays; the FIFO is neither read nor replaced.
        EXPECT_EQ(KindsIn(rig.tree, "c/dst"), (Kinds{{"x.txt", "file 5"}, {"y.txt", "fifo"}}));
        EXPECT_EQ(rig.tree.Read("c/dst/x.txt"), "x.txt");
        EXPECT_EQ(Snapshot(rig.tree.Host("a")), disk);
    }
    SkipWhereDevicesWereRefused(refusal);
}

} // namespace
} // namespace tavix::test
