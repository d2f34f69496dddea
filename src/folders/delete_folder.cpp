#include "folders/delete_folder.h"

#include "app/start.h"
#include "folders/tree_routines.h"
#include "services/error.h"
#include "services/work_progress.h"
#include "text/folder_paths.h"

namespace tavix {

namespace {

constexpr std::string_view kCannotDelete = "Cannot delete this directory.";

// The other pane may have had the deleted folder, or a folder inside it, open. Re-reading a
// folder that is gone fails, so that pane goes to the nearest folder that is still there, the
// deleted folder's parent, as a user would go there by hand.
void FollowDeletion(Pane& other, const std::string& deleted) {
    try {
        other.dir.Refresh();
    } catch (const Error&) {
        if (!IsSameOrInside(other.dir.Path(), deleted))
            throw;
        other.dir.SetPath(ParentFolder(deleted));
    }
}

} // namespace

void DeleteOpenFolder(Start& start, Pane& pane) {
    Dialogs& ui = start.Ui();
    // The message shows while the hourglass still shows; the default pointer comes after it.
    auto fail = [&ui] {
        ui.MessageBox(kCannotDelete, MessageStyle::OkInformation, kErrorTitle);
        ui.SetPointer(Pointer::Default);
    };

    ui.SetPointer(Pointer::Hourglass);
    // The folder to delete is the one whose files the pane lists; the root of a drive is never
    // emptied from here.
    const std::string folder = pane.Folder();
    if (pane.AtRoot()) {
        fail();
        return;
    }
    try {
        // The question is asked with the hourglass showing; No sets the default pointer back.
        if (ui.MessageBox("Are you sure you want to delete this directory?",
                          MessageStyle::YesNoExclamationDefaultNo, folder) != Answer::Yes) {
            ui.SetPointer(Pointer::Default);
            return;
        }
        // The files are counted as they go, of a total that nobody measured. A stop the user
        // asks for ends the routine before the next file, the folder stays with what it still
        // holds, and the panes follow as after the last file.
        WorkScope work(start.Fs().Progress(), Activity::Deleting, ProgressUnit::Files);
        RunUntilStopped(
            [&] { DeleteTree(start.Fs(), ui, folder, start.Dir3, start.File3, start.List1); });
        Pane& other = start.Counterpart(pane);
        pane.dir.SetPath(ParentFolder(folder));
        FollowDeletion(other, folder);
        other.files.Refresh();
        pane.files.Refresh();
        start.RefreshStatusLines();
        ui.SetPointer(Pointer::Default);
    } catch (const Error&) {
        fail();
    }
}

} // namespace tavix
