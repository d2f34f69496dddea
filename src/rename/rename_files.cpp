#include "rename/rename_files.h"

#include "app/start.h"
#include "folders/rename_open_folder.h"
#include "rename/rename_loop.h"
#include "services/error.h"
#include "text/folder_paths.h"

namespace tavix {

void RenameFiles(Start& start, Pane& pane, WhenNoneSelected whenNone) {
    Dialogs& ui = start.Ui();
    int selectedSeen = 0;
    const LoopEnd end = ForEachSelectedEntry(pane.files, [&](const std::string& name) {
        ++selectedSeen;
        const std::string answer =
            ui.InputBox("Enter new name including extension", "New name for " + name, name);
        // An empty answer (also Cancel) keeps this file's name and goes straight to the next.
        if (answer.empty())
            return LoopStep::Next;
        // The answer is taken as typed: a name the file system cannot hold, or one that would
        // lead out of the file's folder, fails like an existing name does.
        try {
            start.Fs().Rename(pane.PathOf(name), PathInFolder(pane.Folder(), answer));
        } catch (const Error&) {
            return AskAfterFailedRename(ui, name);
        }
        return LoopStep::Next;
    });
    // Cancel in the error box leaves the lists as they were, showing the former names.
    if (end == LoopEnd::Aborted)
        return;
    if (selectedSeen == 0 && whenNone == WhenNoneSelected::RenameFolder) {
        RenameOpenFolder(start, pane);
        return;
    }
    start.File1.Refresh();
    start.File2.Refresh();
}

} // namespace tavix
