/*
 * Each command becomes a Click handler that captures Start and, where needed, a pane by reference,
 * so the open folder is looked up only when the handler runs.
 */
#include "folders/folder_commands.h"

#include "app/start.h"
#include "folders/delete_folder.h"
#include "folders/new_folder.h"
#include "folders/rename_open_folder.h"
#include "folders/transfer_folder.h"

namespace tavix {

void BindFolderCommands(Start& start) {
    Pane& source = start.Source();
    Pane& destination = start.Destination();
    // The handler copies kind and refers to the pane itself, so it may outlive this call but not
    // start or its panes.
    auto transfer = [&start](Pane& origin, FolderTransfer kind) {
        return [&start, &origin, kind] { TransferOpenFolder(start, origin, kind); };
    };
    start.Item("scopyfolder").Click = transfer(source, FolderTransfer::Copy);
    start.Item("dcopyfolder").Click = transfer(destination, FolderTransfer::Copy);
    start.Item("smovefolder").Click = transfer(source, FolderTransfer::Move);
    start.Item("dmovefolder").Click = transfer(destination, FolderTransfer::Move);

    // MakeNewFolder picks the Destination pane itself, so neither handler passes one.
    start.Command9.Click = [&start] { MakeNewFolder(start); };
    start.Item("dnew").Click = [&start] { MakeNewFolder(start); };

    start.Item("srfolder").Click = [&start, &source] { RenameOpenFolder(start, source); };
    start.Item("drfolder").Click = [&start, &destination] { RenameOpenFolder(start, destination); };

    start.Item("sdeletefolder").Click = [&start, &source] { DeleteOpenFolder(start, source); };
    start.Item("ddeletefolder").Click = [&start, &destination] {
        DeleteOpenFolder(start, destination);
    };
}

} // namespace tavix
