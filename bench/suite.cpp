#include "suite.h"

#include "generator.h"
#include "process.h"

#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The suite runs in three phases for every work:
//   1. a warm-up run of each side, each checked for doing the work (same files, same bytes);
//   2. the timed runs, Tavix and coreutils in turn, the order swapped at every round so that a
//      drift of the machine falls on both; fresh input and an empty target are prepared before
//      every run, outside the timed region;
//   3. the medians, their ratio and the peak memories, kept for the one table printed at the end.

namespace tavix::bench {

namespace {

namespace fs = std::filesystem;

// Totals of one folder tree, the root counted among the folders. Two trees are equal when all
// three totals agree; names and contents take no part.
struct TreeSummary {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
    bool operator==(const TreeSummary&) const = default;
};

// nftw passes no user pointer to its callback, so the totals travel through this global. Summarize
// points it at a local before each walk, and it is valid only during that walk, so two walks must
// not overlap.
TreeSummary* g_summary = nullptr;

int CountEntry(const char* /*path*/, const struct stat* st, int type, FTW* /*ftwbuf*/) {
    if (type == FTW_F && S_ISREG(st->st_mode)) {
        ++g_summary->files;
        g_summary->bytes += static_cast<std::uint64_t>(st->st_size);
    } else if (type == FTW_D) {
        ++g_summary->folders;
    }
    return 0;
}

// A missing path gives nullopt, not zero totals, so a target that was never made differs from an
// empty folder (0 files, 1 folder, 0 bytes).
std::optional<TreeSummary> Summarize(const std::string& path) {
    if (!fs::exists(path))
        return std::nullopt;
    TreeSummary summary;
    g_summary = &summary;
    // FTW_PHYS keeps the walk from following symbolic links, so nothing outside the tree is
    // counted. 64 limits the folders that nftw holds open at once.
    if (::nftw(path.c_str(), CountEntry, 64, FTW_PHYS) != 0)
        throw std::runtime_error("cannot walk " + path);
    return summary;
}

std::string Describe(const std::optional<TreeSummary>& s) {
    if (!s)
        return "nothing";
    return std::to_string(s->files) + " files, " + std::to_string(s->folders) + " folders, " +
           std::to_string(s->bytes) + " bytes";
}

using Args = std::vector<std::string>;

// Another program that does the same work, timed in the same rounds: a user's other choice.
struct Peer {
    std::string label; // as the table names it
    Args command;
    double ratioLimit = 0; // none when 0
    bool strictly = false; // the ratio must stay under the limit, not at it
};

struct Work {
    std::string name;
    Args tavix;          // the routine and its arguments
    Args coreutils;      // the whole command
    std::string against; // the coreutils command as the target names it
    double ratioLimit = 0;
    // Before every run of either side, outside the timed region.
    std::function<void()> prepare = [] {};
    // After the warm-up run of each side: empty when the run did the work, else what is wrong.
    std::function<std::string()> check = [] { return std::string(); };
    std::function<void()> cleanUp = [] {};
    std::string note;
    int runs = 0;
    double memoryLimitMB = 0; // the most the Tavix side's peak memory may be; 0: no limit
    std::vector<Peer> peers;
    std::string drive; // the host folder of c: for the Tavix side, when not the run's c:
};

struct Row {
    std::string work;
    std::string tavix;
    std::string coreutils;
    std::string ratio;
    std::string tavixMemory;
    std::string coreutilsMemory;
    std::string target;
    std::string met;
    std::string peers = {}; // the other peers' medians and ratios
};

// Takes its own copy because it sorts. The list must not be empty. An even count gives the mean of
// the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Fixed(double value, int decimals) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    return text.data();
}

// 0.25 gives "250.0 ms" and 1.5 gives "1.500 s".
std::string Seconds(double s) {
    return s < 1 ? Fixed(s * 1000, 1) + " ms" : Fixed(s, 3) + " s";
}
std::string Megabytes(std::int64_t kib) {
    return Fixed(static_cast<double>(kib) / 1024, 1) + " MB";
}

// With -f a missing path is no error, so this also serves before the first run. As in the two
// helpers below, `--` ends the options and a failure throws, which ends the whole suite without a
// table.
void Remove(const std::string& path) {
    RunChecked({"rm", "-rf", "--", path});
}
// The target must not exist yet: cp would otherwise put the copy inside it, one level too deep.
void Duplicate(const std::string& from, const std::string& to) {
    RunChecked({"cp", "-a", "--", from, to});
}
void MakeFolder(const std::string& path) {
    RunChecked({"mkdir", "-p", "--", path});
}

// The sorted names of a folder's files, as full paths: what `cp DIR/* TARGET/` would be given.
Args FilesOf(const std::string& dir) {
    Args files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // A directory iterator gives names in no fixed order; sorting gives cp the same command line
    // for the same folder.
    std::sort(files.begin(), files.end());
    return files;
}

// Builds a check that walks both trees when it is called, not now. It holds its own copies of the
// paths because it outlives the function that made them.
std::function<std::string()> SameTree(const std::string& copy, const std::string& original) {
    return [copy, original] {
        auto made = Summarize(copy);
        auto want = Summarize(original);
        if (made == want)
            return std::string();
        return copy + " holds " + Describe(made) + ", expected " + Describe(want);
    };
}

std::function<std::string()> Gone(const std::string& path) {
    return [path] { return fs::exists(path) ? path + " is still there" : std::string(); };
}

class Suite {
public:
    explicit Suite(const SuiteOptions& options) : o_(options) {}

    int Run() {
        for (Work& work : Works())
            if (work.name.find(o_.only) != std::string::npos)
                Measure(work);
        for (Work& work : MillionWorks())
            if (work.name.find(o_.only) != std::string::npos)
                Measure(work);
        if (std::string("window").find(o_.only) != std::string::npos) {
            if (!o_.window.empty()) {
                MeasureWindow();
                MeasureMillionWindow();
                MeasureGaps();
            } else {
                std::vector<std::string> names = {
                    "window: first paint", "window: 100,000-file folder painted",
                    "window: peak memory", kMillionWindowRow, kMillionWindowMemoryRow};
                for (const GapWork& gap : GapWorks())
                    names.push_back(gap.name);
                for (const std::string& name : names)
                    rows_.push_back({name, "not measured", "", "", "", "", WindowTarget(name),
                                     o_.windowNote.empty() ? "not measured" : o_.windowNote});
            }
        }
        Print();
        return failed_ ? 1 : 0;
    }

private:
    std::string C(std::string_view rel) const { return o_.c + "/" + std::string(rel); }
    std::string D(std::string_view rel) const { return o_.d + "/" + std::string(rel); }

    std::vector<Work> Works() {
        const std::string flat = C(kFlatFolder);
        const std::string tree = C(kTreeFolder);
        const std::string sub = C(kSubfoldersFolder);
        std::vector<Work> works;
        auto add = [&](std::string name, Args tavix, Args coreutils, std::string against,
                       double limit) -> Work& {
            Work& w = works.emplace_back();
            w.name = std::move(name);
            w.tavix = std::move(tavix);
            w.coreutils = std::move(coreutils);
            w.against = std::move(against);
            w.ratioLimit = limit;
            w.runs = o_.runs;
            return w;
        };

        add("list + selection line, 100,000 files", {"list", flat}, {"ls", "-l", flat}, "ls -l",
            1.0);
        add("FolderSizeMB, 10,000-file tree", {"size", tree}, {"du", "-sb", tree}, "du -sb", 1.05);

        AddTreeCopy(add, "CopyTree, 10,000-file tree", tree, 1.3, 1.0, true);
        AddTreeCopy(add, "CopyTree, 5,000 subfolders", sub, 1.3, 1.0, true);
        AddTreeDelete(add, "DeleteTree, 10,000-file tree", tree, 1.1);
        AddTreeMove(add, "MoveTree across file systems, 10,000-file tree", tree, 1.2);

        // Disk Copy of a disk left in its drive against the same work by hand: the disk copied
        // into the temporary folder, its entries removed, the folder copied back, each copy
        // flushed, the disk compared with the folder, the folder removed.
        const std::string disk = C("work/disk");
        const std::string temporary = C("WINDOWS/TVHandler000001");
        Work& diskCopy = add("Disk Copy, 10,000-file tree", {"-a", disk, "diskcopy"},
                             {"sh", "-c",
                              "cp -r \"$1\" \"$2\" && sync -f \"$2\" && rm -rf \"$1\"/* && "
                              "cp -r \"$2\"/. \"$1\" && sync -f \"$1\" && diff -r \"$2\" "
                              "\"$1\" && rm -rf \"$2\"",
                              "sh", disk, temporary},
                             "cp -r, rm -rf, sync -f, diff -r", 1.2);
        diskCopy.prepare = [disk, temporary, tree] {
            Remove(disk);
            Remove(temporary);
            Duplicate(tree, disk);
        };
        diskCopy.check = [disk, temporary, tree] {
            std::string wrong = Gone(temporary)();
            return wrong.empty() ? SameTree(disk, tree)() : wrong;
        };
        diskCopy.cleanUp = [disk] { Remove(disk); };

        for (std::string_view folder : {kSelectionFolder, kBigFolder}) {
            const std::string source = C(folder);
            const std::string out = C("out/files");
            Args cp{"cp"};
            for (const std::string& file : FilesOf(source))
                cp.push_back(file);
            cp.push_back(out + "/");
            Work& copy = add(folder == kBigFolder ? "copy of the 1 GiB file"
                                                  : "copy of 2,000 selected files",
                             {"copyfiles", source, out}, cp, "cp", 1.1);
            Args cpa = cp;
            cpa.insert(cpa.begin() + 1, "-a");
            copy.peers = {{"cp -a", cpa, 0, false}};
            copy.prepare = [out] {
                Remove(out);
                MakeFolder(out);
            };
            copy.check = SameTree(out, source);
            copy.cleanUp = [out] { Remove(out); };
        }
        AddShapeWorks(add);
        AddReflinkWorks(add);
        return works;
    }

    using AddWork = std::function<Work&(std::string, Args, Args, std::string, double)>;

    // CopyTree of `from` into a new folder against cp -r, with the peers of TreeCopyPeers.
    Work& AddTreeCopy(const AddWork& add, const std::string& name, const std::string& from,
                      double limit, double cpaLimit, bool rsync) {
        const std::string out = C("out/copy");
        Work& w = add(name, {"copytree", from, out}, {"cp", "-r", from, out}, "cp -r", limit);
        w.peers = TreeCopyPeers(from, out, cpaLimit, rsync);
        w.prepare = [out] { Remove(out); };
        w.check = SameTree(out, from);
        w.cleanUp = w.prepare;
        return w;
    }

    // DeleteTree of a fresh copy of `from` against rm -rf.
    Work& AddTreeDelete(const AddWork& add, const std::string& name, const std::string& from,
                        double limit) {
        const std::string victim = C("work/delete");
        Work& del = add(name, {"deletetree", victim}, {"rm", "-rf", victim}, "rm -rf", limit);
        del.prepare = [victim, from] {
            Remove(victim);
            Duplicate(from, victim);
        };
        del.check = Gone(victim);
        del.cleanUp = [victim] { Remove(victim); };
        return del;
    }

    // MoveTree of a fresh copy of `from` onto d: against mv.
    Work& AddTreeMove(const AddWork& add, const std::string& name, const std::string& from,
                      double limit) {
        const std::string origin = C("work/move");
        const std::string target = D("move");
        Work& move = add(name, {"movetree", origin, target}, {"mv", origin, target}, "mv", limit);
        move.prepare = [origin, target, from] {
            Remove(origin);
            Remove(target);
            Duplicate(from, origin);
        };
        move.check = [origin, target, from] {
            std::string wrong = Gone(origin)();
            return wrong.empty() ? SameTree(target, from)() : wrong;
        };
        move.cleanUp = [origin, target] {
            Remove(origin);
            Remove(target);
        };
        move.note = o_.crossNote;
        return move;
    }

    // The peers of a tree copy into `out`: cp -a keeps times and modes as Tavix does, and so
    // does rsync -a, where it is installed.
    static std::vector<Peer> TreeCopyPeers(const std::string& from, const std::string& out,
                                           double cpaLimit, bool rsync) {
        std::vector<Peer> peers{{"cp -a", {"cp", "-a", from, out}, cpaLimit, true}};
        if (rsync && Installed("rsync"))
            peers.push_back({"rsync -a", {"rsync", "-a", from + "/", out}, 0, false});
        return peers;
    }

    static bool Installed(const std::string& program) {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
        std::string folder;
        while (std::getline(folders, folder, ':'))
            if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
                return true;
        return false;
    }

    // The rows of breadth and depth: 50,000 folders side by side, and a chain as deep as the
    // walk goes, for each routine. The 50,000-folder rows take seconds a run, and their input
    // as long to prepare: they run the fewest times a median takes, so that the whole run stays
    // under ten minutes.
    void AddShapeWorks(const AddWork& add) {
        constexpr int kWideRuns = 5;
        const std::string wide = C(kWideFolder);
        const std::string chain = C(kChainFolder);
        Work& wideCopy = AddTreeCopy(add, "CopyTree, 50,000 subfolders", wide, 1.5, 0, false);
        wideCopy.runs = std::min(wideCopy.runs, kWideRuns);
        AddTreeCopy(add, "CopyTree, chain 200 deep", chain, 1.5, 0, false);
        AddTreeDelete(add, "DeleteTree, 5,000 subfolders", C(kSubfoldersFolder), 1.1);
        Work& wideDelete = AddTreeDelete(add, "DeleteTree, 50,000 subfolders", wide, 1.2);
        wideDelete.runs = std::min(wideDelete.runs, kWideRuns);
        AddTreeDelete(add, "DeleteTree, chain 200 deep", chain, 1.5);
        add("FolderSizeMB, chain 200 deep", {"size", chain}, {"du", "-sb", chain}, "du -sb", 1.5);
        AddTreeMove(add, "MoveTree across file systems, chain 200 deep", chain, 1.5);
    }

    // One small file copied on a file system that clones it: a copy of selected files and a
    // folder copy against cp's own clone, run on the XFS image that run.sh mounts.
    void AddReflinkWorks(const AddWork& add) {
        const std::string names[] = {"copy of one small file, XFS with reflinks",
                                     "CopyTree of one small file, XFS with reflinks"};
        if (o_.reflink.empty()) {
            for (const std::string& name : names)
                if (name.find(o_.only) != std::string::npos)
                    rows_.push_back({name, "not measured", "", "", "", "",
                                     "ratio at most 1.2 (against `cp --reflink=auto`)",
                                     o_.reflinkNote});
            return;
        }
        const std::string source = o_.reflink + "/one";
        const std::string out = o_.reflink + "/out";
        Work& files = add(names[0], {"copyfiles", source, out},
                          {"cp", "--reflink=auto", source + "/small.txt", out + "/"},
                          "cp --reflink=auto", 1.2);
        files.drive = o_.reflink;
        files.prepare = [out] {
            Remove(out);
            MakeFolder(out);
        };
        files.check = SameTree(out, source);
        files.cleanUp = [out] { Remove(out); };
        Work& tree = add(names[1], {"copytree", source, out},
                         {"cp", "-a", "--reflink=auto", source, out}, "cp -a --reflink=auto", 1.2);
        tree.drive = o_.reflink;
        tree.prepare = [out] { Remove(out); };
        tree.check = SameTree(out, source);
        tree.cleanUp = tree.prepare;
    }

    Args TavixCommand(const Work& work) const {
        const Args& routine = work.tavix;
        Args argv{o_.self, "-c", work.drive.empty() ? o_.c : work.drive, "-d", o_.d};
        argv.insert(argv.end(), routine.begin(), routine.end());
        return argv;
    }

    // One run of one side: prepared, timed, and checked when asked.
    std::optional<Measured> RunOnce(const Work& work, const Args& argv, bool check) {
        work.prepare();
        Measured m = Spawn(argv);
        // A routine that showed any message exits with 1, so it fails here even if its files came
        // out right.
        if (m.status != 0) {
            std::fprintf(stderr, "  %s failed with status %d\n", argv[0].c_str(), m.status);
            return std::nullopt;
        }
        if (check) {
            std::string wrong = work.check();
            if (!wrong.empty()) {
                std::fprintf(stderr, "  %s did not do the work: %s\n", argv[0].c_str(),
                             wrong.c_str());
                return std::nullopt;
            }
        }
        return m;
    }

    void Measure(const Work& work) {
        std::fprintf(stderr, "%s: %d runs of each side\n", work.name.c_str(), work.runs);
        // Side 0 is Tavix, side 1 the coreutils command of the target, then the other peers.
        std::vector<Args> sides{TavixCommand(work), work.coreutils};
        for (const Peer& peer : work.peers)
            sides.push_back(peer.command);
        std::vector<std::vector<double>> seconds(sides.size());
        std::vector<std::int64_t> peaks(sides.size(), 0);
        bool ok = true;
        for (const Args& side : sides)
            ok = ok && RunOnce(work, side, true);
        // The sides take turns, the first of a round moving on at every round, so that a drift
        // of the machine falls on all of them.
        for (int round = 0; ok && round < work.runs; ++round) {
            for (std::size_t turn = 0; ok && turn < sides.size(); ++turn) {
                const std::size_t side = (turn + static_cast<std::size_t>(round)) % sides.size();
                auto m = RunOnce(work, sides[side], false);
                if (!m) {
                    ok = false;
                    break;
                }
                seconds[side].push_back(m->seconds);
                peaks[side] = std::max(peaks[side], m->peakKiB);
            }
        }
        work.cleanUp();
        std::string target =
            "ratio at most " + Fixed(work.ratioLimit, 2) + " (against `" + work.against + "`)";
        for (const Peer& peer : work.peers)
            if (peer.ratioLimit > 0)
                target += std::string(peer.strictly ? ", under " : ", at most ") +
                          Fixed(peer.ratioLimit, 2) + " against `" + peer.label + "`";
        if (work.memoryLimitMB > 0)
            target += ", peak memory under " + Fixed(work.memoryLimitMB, 0) + " MB";
        if (!work.note.empty())
            target += "; " + work.note;
        if (!ok) {
            failed_ = true;
            rows_.push_back({work.name, "failed", "", "", "", "", target, "failed", ""});
            return;
        }
        const double t = Median(seconds[0]), c = Median(seconds[1]);
        const double ratio = t / c;
        bool met = ratio <= work.ratioLimit;
        if (work.memoryLimitMB > 0)
            met = met && static_cast<double>(peaks[0]) / 1024 < work.memoryLimitMB;
        std::string others;
        for (std::size_t k = 0; k < work.peers.size(); ++k) {
            const Peer& peer = work.peers[k];
            const double p = Median(seconds[k + 2]);
            const double r = t / p;
            if (peer.ratioLimit > 0)
                met = met && (peer.strictly ? r < peer.ratioLimit : r <= peer.ratioLimit);
            others += (others.empty() ? "" : "; ") + std::string("`") + peer.label + "` " +
                      Seconds(p) + ", ratio " + Fixed(r, 2);
        }
        rows_.push_back({work.name, Seconds(t), Seconds(c), Fixed(ratio, 2), Megabytes(peaks[0]),
                         Megabytes(peaks[1]), target, met ? "yes" : "no", others});
        if (work.name == kMillionListRow)
            millionLsSeconds_ = c;
    }

    static std::string WindowTarget(const std::string& name) {
        if (name == kMillionWindowRow)
            return kMillionWindowTarget;
        if (name == kMillionWindowMemoryRow)
            return kMillionMemoryTarget;
        if (name.find("unpainted") != std::string::npos)
            return kGapTarget;
        if (name.find("first") != std::string::npos)
            return "under 0.3 s";
        if (name.find("folder") != std::string::npos)
            return "under 1 s";
        return "under 150 MB";
    }

    // The window rows: the program started with TAVIX_BENCH_PAINT naming the 100,000-file
    // folder reports, on standard error, the monotonic time of its first paint, of the moment it
    // opens the folder and of the first paint of the folder's list, then quits.
    void MeasureWindow() {
        std::fprintf(stderr, "window: %d runs\n", o_.runs);
        const std::string log = C("work/window.log");
        MakeFolder(C("work"));
        std::vector<double> first, list;
        std::int64_t peak = 0;
        std::string failure;
        // Counts from 0 to runs inclusive, one start more than asked for, because run 0 is the
        // warm-up. A warm-up without paint times still fails the measurement.
        for (int run = 0; run <= o_.runs && failure.empty(); ++run) {
            // A window that never reports is stopped rather than waited for.
            // It starts in the data drive's root, whose few folders the panes show first.
            Measured m = Spawn({"timeout", "-k", "5", "60", o_.window}, log,
                               {"TAVIX_BENCH_PAINT=" + C(kFlatFolder)}, o_.c);
            // Spawn empties the log at each start, so this reads the lines of the current run
            // only.
            std::ifstream in(log);
            std::string word, event;
            std::int64_t ns = 0;
            std::optional<std::int64_t> firstNs, openNs, listNs;
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                // Other output on standard error is skipped. A line counts only as the marker
                // word, an event and a number, and a repeated event keeps its last time.
                if (!(fields >> word >> event >> ns) || word != "tavix-bench-paint")
                    continue;
                if (event == "first")
                    firstNs = ns;
                if (event == "open")
                    openNs = ns;
                if (event == "list")
                    listNs = ns;
            }
            // When the time limit strikes, timeout itself returns a non-zero status, so a stopped
            // window ends up here even if it had reported some events.
            if (m.status != 0 || !firstNs || !openNs || !listNs) {
                failure = "the window reported no paint times (status " + std::to_string(m.status) +
                          ", see " + log + ")";
                break;
            }
            if (run == 0)
                continue; // the warm-up
            // The monotonic clock is shared by all processes, so the window's time can be set
            // against the parent's: a start at 5,000,000,000 and a paint at 5,250,000,000 give
            // 0.25 s. This span includes the start of timeout; the list's span below lies wholly
            // inside the window program.
            first.push_back(static_cast<double>(*firstNs - m.startNs) / 1e9);
            list.push_back(static_cast<double>(*listNs - *openNs) / 1e9);
            // The kernel's figure also covers processes that the child itself waited for, so it
            // includes the window although timeout stands between.
            peak = std::max(peak, m.peakKiB);
        }
        if (!failure.empty()) {
            failed_ = true;
            std::fprintf(stderr, "  %s\n", failure.c_str());
            for (const char* name : {"window: first paint", "window: 100,000-file folder painted",
                                     "window: peak memory"})
                rows_.push_back({name, "failed", "", "", "", "", WindowTarget(name), "failed"});
            return;
        }
        double f = Median(first), l = Median(list);
        double mb = static_cast<double>(peak) / 1024;
        rows_.push_back({"window: first paint", Seconds(f), "", "", Megabytes(peak), "",
                         "under 0.3 s", f < 0.3 ? "yes" : "no"});
        rows_.push_back({"window: 100,000-file folder painted", Seconds(l), "", "", Megabytes(peak),
                         "", "under 1 s", l < 1 ? "yes" : "no"});
        rows_.push_back({"window: peak memory", Megabytes(peak), "", "", Megabytes(peak), "",
                         "under 150 MB", mb < 150 ? "yes" : "no"});
    }

    // The folder of a million files, made on c: for the run (bench/run.sh), listed headless and
    // in the window. Each run takes seconds, `ls -l` several, so these rows take fewer rounds.
    static constexpr const char* kMillionListRow = "list + selection line, 1,000,000 files";
    static constexpr const char* kMillionWindowRow =
        "window: 1,000,000-file folder listed and painted";
    static constexpr const char* kMillionWindowMemoryRow =
        "window: peak memory, 1,000,000-file folder";
    static constexpr const char* kMillionWindowTarget = "under 2 s";
    static constexpr const char* kMillionMemoryTarget = "under 200 MB";
    static constexpr double kMillionSeconds = 2;
    static constexpr double kMillionMegabytes = 200;
    static constexpr int kMillionRuns = 5;

    std::vector<Work> MillionWorks() const {
        const std::string folder = C(kMillionFolder);
        Work list;
        list.name = kMillionListRow;
        list.tavix = {"list", folder};
        list.coreutils = {"ls", "-l", folder};
        list.against = "ls -l";
        list.ratioLimit = 1.0;
        list.memoryLimitMB = kMillionMegabytes;
        list.runs = kMillionRuns;
        return {list};
    }

    // The window opens the folder: from the open to the moment its list is painted and the
    // opening is through, with its status lines shown, whichever comes later. The coreutils
    // column is the median of `ls -l` of the same folder in the headless row, for scale.
    void MeasureMillionWindow() {
        std::fprintf(stderr, "%s: %d runs\n", kMillionWindowRow, kMillionRuns);
        const std::string log = C("work/window-million.log");
        MakeFolder(C("work"));
        std::vector<double> opened;
        std::int64_t peak = 0;
        std::string failure;
        for (int run = 0; run <= kMillionRuns && failure.empty(); ++run) {
            Measured m = Spawn({"timeout", "-k", "5", "60", o_.window}, log,
                               {"TAVIX_BENCH_PAINT=" + C(kMillionFolder)}, o_.c);
            const std::map<std::string, std::int64_t> at = PaintEvents(log);
            if (m.status != 0 || !at.contains("open") || !at.contains("list") ||
                !at.contains("done")) {
                failure = "the window reported no paint times (status " + std::to_string(m.status) +
                          ", see " + log + ")";
                break;
            }
            if (run == 0)
                continue; // the warm-up
            const std::int64_t through = std::max(at.at("list"), at.at("done"));
            opened.push_back(static_cast<double>(through - at.at("open")) / 1e9);
            peak = std::max(peak, m.peakKiB);
        }
        if (!failure.empty()) {
            failed_ = true;
            std::fprintf(stderr, "  %s\n", failure.c_str());
            rows_.push_back(
                {kMillionWindowRow, "failed", "", "", "", "", kMillionWindowTarget, "failed"});
            rows_.push_back({kMillionWindowMemoryRow, "failed", "", "", "", "",
                             kMillionMemoryTarget, "failed"});
            return;
        }
        const double o = Median(opened);
        const double mb = static_cast<double>(peak) / 1024;
        const bool withLs = millionLsSeconds_ > 0;
        rows_.push_back({kMillionWindowRow, Seconds(o), withLs ? Seconds(millionLsSeconds_) : "",
                         withLs ? Fixed(o / millionLsSeconds_, 2) : "", Megabytes(peak), "",
                         kMillionWindowTarget, o < kMillionSeconds ? "yes" : "no"});
        rows_.push_back({kMillionWindowMemoryRow, Megabytes(peak), "", "", Megabytes(peak), "",
                         kMillionMemoryTarget, mb < kMillionMegabytes ? "yes" : "no"});
    }

    // The events a paint probe reported in its log, each at its monotonic time.
    static std::map<std::string, std::int64_t> PaintEvents(const std::string& log) {
        std::map<std::string, std::int64_t> at;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word, event;
            std::int64_t ns = 0;
            if (fields >> word >> event >> ns && word == "tavix-bench-paint")
                at[event] = ns;
        }
        return at;
    }

    // The repaint rows: the longest the main window goes unpainted while the program works, with
    // a repaint asked for every 10 ms (bench/window/gap_probe.h).
    struct GapWork {
        std::string name;
        std::string probe; // the work as the probe names it
        std::string from;
        std::string to;
    };
    static constexpr const char* kGapTarget = "under 100 ms";
    static constexpr double kGapLimitSeconds = 0.1;

    std::vector<GapWork> GapWorks() const {
        return {
            {"window: longest unpainted, COPY of a 2 GiB file", "copy", C("work/gap-big/big.bin"),
             C("out/gap")},
            {"window: longest unpainted, folder copy of the 10,000-file tree", "copytree",
             C(kTreeFolder), C("out/gap")},
            {"window: longest unpainted, opening the 100,000-file folder", "open", C(kFlatFolder),
             ""},
        };
    }

    void MeasureGaps() {
        // The 2 GiB file is the 1 GiB one twice, made in the scratch folder once for all runs.
        const std::string big = C(std::string(kBigFolder) + "/big.bin");
        MakeFolder(C("work/gap-big"));
        RunChecked({"sh", "-c", "cat \"$0\" \"$0\" > \"$1\"", big, C("work/gap-big/big.bin")});
        const std::string log = C("work/gap.log");
        for (const GapWork& gap : GapWorks()) {
            std::fprintf(stderr, "%s: %d runs\n", gap.name.c_str(), o_.runs);
            double longest = 0;
            std::string failure;
            for (int run = 0; run <= o_.runs && failure.empty(); ++run) {
                Remove(C("out/gap"));
                MakeFolder(C("out/gap"));
                Measured m = Spawn({"timeout", "-k", "5", "300", o_.window}, log,
                                   {"TAVIX_BENCH_GAP=" + gap.probe, "TAVIX_BENCH_FROM=" + gap.from,
                                    "TAVIX_BENCH_TO=" + gap.to},
                                   o_.c);
                std::optional<double> seconds = GapOf(log);
                if (m.status != 0 || !seconds) {
                    failure = "the window reported no gap (status " + std::to_string(m.status) +
                              ", see " + log + ")";
                    break;
                }
                if (run > 0) // the first run warms the caches
                    longest = std::max(longest, *seconds);
            }
            Remove(C("out/gap"));
            if (!failure.empty()) {
                failed_ = true;
                std::fprintf(stderr, "  %s\n", failure.c_str());
                rows_.push_back({gap.name, "failed", "", "", "", "", kGapTarget, "failed"});
                continue;
            }
            rows_.push_back({gap.name, Seconds(longest), "", "", "", "", kGapTarget,
                             longest < kGapLimitSeconds ? "yes" : "no"});
        }
        Remove(C("work/gap-big"));
    }

    static std::optional<double> GapOf(const std::string& log) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word;
            std::int64_t ns = 0;
            if (fields >> word >> ns && word == "tavix-bench-gap")
                return static_cast<double>(ns) / 1e9;
        }
        return std::nullopt;
    }

    void Print() const {
        std::printf("| work | Tavix median | coreutils median | ratio | other peers | Tavix peak "
                    "memory | coreutils peak memory | target | met |\n");
        std::printf("|---|---:|---:|---:|---|---:|---:|---|---|\n");
        for (const Row& r : rows_)
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", r.work.c_str(),
                        r.tavix.c_str(), r.coreutils.c_str(), r.ratio.c_str(), r.peers.c_str(),
                        r.tavixMemory.c_str(), r.coreutilsMemory.c_str(), r.target.c_str(),
                        r.met.c_str());
    }

    const SuiteOptions& o_;
    std::vector<Row> rows_;
    bool failed_ = false;
    double millionLsSeconds_ = 0; // `ls -l` of the million files, once measured
};

} // namespace

// The works place their copies inside these two folders and rely on them being there. The folder
// for d: is not made here and must already exist.
int RunSuite(const SuiteOptions& options) {
    MakeFolder(options.c + "/out");
    MakeFolder(options.c + "/work");
    return Suite(options).Run();
}

} // namespace tavix::bench
