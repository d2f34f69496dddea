#include "folders/transfer_folder.h"

#include "app/start.h"
#include "folders/tree_routines.h"
#include "services/error.h"
#include "services/work_progress.h"
#include "text/folder_paths.h"
#include "text/text.h"

#include <cstdint>

namespace tavix {

namespace {
constexpr std::string_view kCouldNotComplete = "Could not complete task.";
} // namespace

// Copying or moving a folder runs in these phases:
//   1. the refusals: too little room in the target (a copy always, a move only between two
//      drives), the root of a drive that is not removable, a target that lies inside the
//      folder itself;
//   2. the new folder of the same name in the target pane's open folder (none for the root of
//      a removable disk, whose contents go straight into the open folder);
//   3. the tree routine;
//   4. where the panes go: the target opens the new folder, the origin of a move its parent;
//   5. the status lines of both panes.
// A failure anywhere after the pointer became the hourglass ends the command with one message;
// what was done stays done. The progress counts the bytes that the room test measured (a move
// within one drive measures nothing, and its total stays unknown). A stop the user asks for is no
// failure: during the measure it ends the command with nothing made; during the routine it ends
// the routine, and phases 4 and 5 follow as after its last file.
void TransferOpenFolder(Start& start, Pane& origin, FolderTransfer kind) {
    FileSystem& fs = start.Fs();
    Dialogs& ui = start.Ui();
    Pane& target = start.Counterpart(origin);
    WorkProgress& progress = fs.Progress();
    WorkScope work(progress, kind == FolderTransfer::Copy ? Activity::Copying : Activity::Moving,
                   ProgressUnit::Bytes);
    // These commands show their message while the hourglass still shows and set the default
    // pointer after it.
    auto stop = [&ui](std::string_view message, std::string_view title) {
        ui.MessageBox(message, MessageStyle::OkInformation, title);
        ui.SetPointer(Pointer::Default);
    };

    ui.SetPointer(Pointer::Hourglass);
    try {
        const std::string folder = origin.Folder();
        const std::string into = target.Folder();
        bool betweenDrives = !EqualsNoCase(folder.substr(0, 2), into.substr(0, 2));
        if (kind == FolderTransfer::Copy || betweenDrives) {
            const double sizeMB = FolderSizeMB(fs, folder, start.Dir3, start.File3);
            // The megabytes are the bytes divided by a power of two, which loses nothing.
            progress.SetTotal(static_cast<std::uint64_t>(sizeMB * 1024 * 1024));
            if (target.freeMB < sizeMB) {
                stop("Not enough disk space to copy/move files to.", "Insufficient Memory");
                return;
            }
        }
        bool diskRoot = origin.AtRoot();
        if (diskRoot && fs.GetDriveType(folder) != kDriveRemovable) {
            stop("Cannot copy this directory.", kErrorTitle);
            return;
        }
        // A folder copied into itself would grow while it is walked, and a move would remove
        // what it has just made: refused before anything is created.
        if (IsSameOrInside(into, folder)) {
            stop(kCouldNotComplete, kErrorTitle);
            return;
        }

        // The parent is taken from the open folder's own path: it is the directory list's
        // entry List(-2) while both lists show the same folder, and stays right when a folder
        // whose files could not be listed has left the two lists apart.
        const std::string parent = ParentFolder(folder);
        // The new folder is made in the routine's scope, as the folders below it are: the
        // service then knows its names from the names it is asked to make there.
        FolderScope scope(fs);
        std::string newFolder;
        if (!diskRoot) {
            newFolder = JoinOneSeparator(into, folder.substr(parent.size()));
            fs.MkDir(newFolder);
            target.files.SetPath(newFolder);
        }

        RunUntilStopped([&] {
            if (kind == FolderTransfer::Copy)
                CopyTree(fs, folder, target.Folder(), start.Dir3, start.File3);
            else
                MoveTree(fs, folder, target.Folder(), start.Dir3, start.File3, start.List1);
        });

        // A disk's root makes no new folder, and a root has no parent to go to: the target
        // stays at its open folder and the origin of a move at the root, each showing what is
        // there now, its directory list back in the folder its files show.
        if (diskRoot) {
            target.dir.SetPath(into);
            target.dir.Refresh();
        } else {
            target.dir.SetPath(newFolder);
        }
        target.files.Refresh();
        if (kind == FolderTransfer::Move) {
            if (diskRoot) {
                origin.dir.SetPath(folder);
                origin.dir.Refresh();
            } else {
                origin.dir.SetPath(parent);
            }
            origin.files.Refresh();
        }
        start.RefreshStatusLines();
        ui.SetPointer(Pointer::Default);
    } catch (const Error& error) {
        // Only the measure lets a stop through: nothing was made yet, and nothing is to be said.
        if (error.Kind() == ErrorKind::Stopped)
            ui.SetPointer(Pointer::Default);
        else
            stop(kCouldNotComplete, kErrorTitle);
    }
}

} // namespace tavix
