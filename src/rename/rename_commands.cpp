/*
 * Fills the Click handlers of the rename menu items and buttons, one set per pane, from two small
 * handler factories.
 */
#include "rename/rename_commands.h"

#include "app/start.h"
#include "rename/rename_files.h"
#include "rename/series_rename.h"

namespace tavix {

void BindRenameCommands(Start& start) {
    Pane& source = start.Source();
    Pane& destination = start.Destination();
    // The handler runs after this function has returned, so it copies whenNone, a parameter that
    // is gone by then, and refers to start and pane, which must still exist.
    const auto renameFiles = [&start](Pane& pane, WhenNoneSelected whenNone) {
        return [&start, &pane, whenNone] { RenameFiles(start, pane, whenNone); };
    };
    const auto renameSeries = [&start](Pane& pane) {
        return [&start, &pane] { RenameSeries(start, pane); };
    };
    start.Item("srfiles").Click = renameFiles(source, WhenNoneSelected::RefreshLists);
    start.Item("drfiles").Click = renameFiles(destination, WhenNoneSelected::RefreshLists);
    start.Command5.Click = renameFiles(source, WhenNoneSelected::RenameFolder);
    start.Command7.Click = renameFiles(destination, WhenNoneSelected::RenameFolder);
    start.Item("srseries").Click = renameSeries(source);
    start.Item("drseries").Click = renameSeries(destination);
}

} // namespace tavix
