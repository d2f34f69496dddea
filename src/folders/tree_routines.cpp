#include "folders/tree_routines.h"

#include "folders/walker.h"
#include "services/error.h"
#include "services/work_progress.h"
#include "text/folder_paths.h"
#include "text/text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

// What a tree routine may touch. The directory list and file list the callers pass are Tree
// lists: they show neither links nor anything that is not a plain file or folder. So a routine
// never follows a link below its start folder (only the start folder itself may be reached
// through one), never reads a FIFO, socket or device node, and never changes anything outside
// the tree. Whatever such a list leaves out stays in its folder, like a hidden file, and keeps
// that folder from being removed. The lists show what was there when they read it; the scope
// each routine opens over its start folders makes the service find every folder below them
// from its parent, never through a link, so that a folder swapped for a link after it was
// listed is refused rather than followed.

namespace {

// A routine's walks trust the lister's readings of the tree for as long as the routine runs
// (DirList::HoldReadings): none of the routines changes a folder of the tree it walks before its
// walks are over, and the callers never give a target inside the tree.
class ReadingsHeld {
public:
    explicit ReadingsHeld(DirList& dirs) : dirs_(dirs) { dirs_.HoldReadings(); }
    ~ReadingsHeld() { dirs_.ReleaseReadings(); }
    ReadingsHeld(const ReadingsHeld&) = delete;
    ReadingsHeld& operator=(const ReadingsHeld&) = delete;

private:
    DirList& dirs_;
};

// A folder's path with its separator, to which one name after another is appended, so that a
// folder of many files builds each file's path in one buffer; one buffer for the whole walk,
// whose paths grow long in a deep tree.
class NamesIn {
public:
    // Starts again in `dir`.
    void In(std::string_view dir) {
        text_.assign(dir);
        if (text_.empty() || text_.back() != '\\')
            text_ += '\\';
        base_ = text_.size();
    }
    const std::string& Of(std::string_view name) {
        text_.resize(base_);
        text_ += name;
        return text_;
    }

private:
    std::string text_;
    std::size_t base_ = 0;
};

// Visits every folder of the tree in pre-order, the start folder first under the path given. The
// turn of each folder is a safe point.
template <typename Visit>
void ForEachFolder(FileSystem& fs, const std::string& start, DirList& dirs, Visit visit) {
    const WorkProgress& progress = fs.Progress();
    std::string dir = start;
    WalkBegin(dir, dirs);
    do {
        progress.SafePoint(dir);
        visit(dir);
    } while (WalkNext(dir));
}

// One file of a routine: a safe point, the report of its turn, `act` on it, the report of its end.
template <typename Act>
void OneFile(WorkProgress& progress, const std::string& file, const std::string& folder, Act act) {
    progress.SafePoint(file);
    progress.BeginFile(file, folder);
    act();
    progress.FileDone();
}

// Whether the transfer of a tree is made of FileCopy calls, which the service may make ahead.
enum class FileCalls { Copies, Renames };

// Makes each folder of the walk in the target (the start folder is the target root, which
// exists), then hands each listed file's origin and target path to transfer.
template <typename Transfer>
void ForEachFileMapped(FileSystem& fs, const std::string& sourceRoot, const std::string& targetRoot,
                       DirList& dirs, FileList& files, FileCalls calls, Transfer transfer) {
    WorkProgress& progress = fs.Progress();
    NamesIn from;
    NamesIn to;
    ForEachFolder(fs, sourceRoot, dirs, [&](const std::string& dir) {
        std::optional<std::string> made = TreeTargetOf(sourceRoot, targetRoot, dir);
        if (made)
            fs.MkDir(*made);
        files.SetPath(dir);
        const std::string& targetFolder = made ? *made : targetRoot;
        from.In(dir);
        to.In(targetFolder);
        // The names as the list holds them: a copy of each would cost an allocation per file.
        const SharedNameList listed = files.Names();
        const NameList& names = *listed;
        if (calls == FileCalls::Copies) {
            std::vector<std::pair<std::string, std::string>> copies;
            for (std::string_view name : names)
                copies.emplace_back(from.Of(name), to.Of(name));
            fs.ExpectFileCopies(copies);
        }
        // The list puts names that differ only in letter case side by side. To the service two
        // such names are one, so the second would land on what the first has just become, a
        // copy overwritten without a word: the routine stops there, as at a name that is taken.
        std::string previous; // the name before, folded
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string_view name = names[i];
            std::string folded = FoldCase(name);
            if (i > 0 && folded == previous)
                throw Error(ErrorKind::Exists, to.Of(name), "differs from another only in case");
            previous = std::move(folded);
            const std::string& origin = from.Of(name);
            OneFile(progress, origin, targetFolder, [&] { transfer(origin, to.Of(name)); });
        }
    });
}

// Removes the tree's folders bottom-up: pre-order puts every folder after its parent, so the
// reverse of the walk removes children first. A drive root stays.
void RemoveFolders(FileSystem& fs, const std::string& start, DirList& dirs, ListBox& scratch) {
    scratch.Clear();
    ForEachFolder(fs, start, dirs, [&](const std::string& dir) { scratch.AddItem(dir); });
    for (int i = scratch.ListCount() - 1; i >= 0; --i) {
        const std::string& dir = scratch.List(i);
        if (!dir.empty() && dir.back() != '\\')
            fs.RmDir(dir);
    }
    scratch.Clear();
}

// Moves onto a removable disk may wait for its flush; one that fails then fails the routine.
void FinishMoves(FileSystem& fs) {
    const std::vector<std::string> unfinished = fs.FinishMoves();
    if (!unfinished.empty())
        throw Error(ErrorKind::Other, unfinished.front(), "the move could not be finished");
}

} // namespace

double FolderSizeMB(FileSystem& fs, const std::string& path, DirList& dirs, FileList& files) {
    FolderScope scope(fs, {path});
    ReadingsHeld held(dirs);
    std::uint64_t total = 0;
    NamesIn paths;
    ForEachFolder(fs, path, dirs, [&](const std::string& dir) {
        files.SetPath(dir);
        paths.In(files.Path());
        const SharedNameList listed = files.Names();
        for (std::string_view name : *listed)
            total += fs.FileLen(paths.Of(name));
    });
    return static_cast<double>(total) / 1024 / 1024;
}

void CopyTree(FileSystem& fs, const std::string& sourceRoot, const std::string& targetRoot,
              DirList& dirs, FileList& files) {
    FolderScope scope(fs, {sourceRoot, targetRoot});
    ReadingsHeld held(dirs);
    ForEachFileMapped(
        fs, sourceRoot, targetRoot, dirs, files, FileCalls::Copies,
        [&](const std::string& from, const std::string& to) { fs.FileCopy(from, to); });
}

// Moving goes file by file, never as a rename of the folder: the files a Tree list leaves out
// (hidden, system, links) must stay where they are, and a folder renamed whole would take them
// along.
void MoveTree(FileSystem& fs, const std::string& sourceRoot, const std::string& targetRoot,
              DirList& dirs, FileList& files, ListBox& scratch) {
    FolderScope scope(fs, {sourceRoot, targetRoot});
    ReadingsHeld held(dirs);
    try {
        ForEachFileMapped(
            fs, sourceRoot, targetRoot, dirs, files, FileCalls::Renames,
            [&](const std::string& from, const std::string& to) { fs.Rename(from, to); });
    } catch (const Error& error) {
        // A stop ends the walk, not the moves made before it: they are finished first, and
        // the source folders stay.
        if (error.Kind() == ErrorKind::Stopped)
            FinishMoves(fs);
        throw;
    }
    FinishMoves(fs);
    RemoveFolders(fs, sourceRoot, dirs, scratch);
}

void DeleteTree(FileSystem& fs, Dialogs& dialogs, const std::string& path, DirList& dirs,
                FileList& files, ListBox& scratch) {
    std::string windows = GetWindowsDir(fs);
    windows.pop_back();
    if (EqualsNoCase(path, windows)) {
        dialogs.MessageBox("Cannot delete WINDOWS directory.", MessageStyle::OkInformation,
                           kErrorTitle);
        return;
    }
    FolderScope scope(fs, {path});
    ReadingsHeld held(dirs);
    WorkProgress& progress = fs.Progress();
    NamesIn paths;
    ForEachFolder(fs, path, dirs, [&](const std::string& dir) {
        files.SetPath(dir);
        paths.In(dir);
        const SharedNameList listed = files.Names();
        for (std::string_view name : *listed) {
            const std::string& file = paths.Of(name);
            OneFile(progress, file, {}, [&] { fs.Kill(file); });
        }
    });
    RemoveFolders(fs, path, dirs, scratch);
}

std::string GetWindowsDir(FileSystem& fs) {
    // The answer as a buffer of 255 characters holds it: at most 255 characters, up to the
    // first NUL, without the blanks around it.
    constexpr std::size_t kBufferSize = 255;
    std::string dir = fs.GetWindowsDirectory();
    if (dir.size() > kBufferSize)
        dir.resize(kBufferSize);
    if (std::size_t nul = dir.find('\0'); nul != std::string::npos)
        dir.resize(nul);
    std::size_t first = dir.find_first_not_of(' ');
    if (first == std::string::npos)
        return "\\";
    dir = dir.substr(first, dir.find_last_not_of(' ') - first + 1);
    return dir + "\\";
}

} // namespace tavix
