#include "fileops/file_commands.h"

#include "app/start.h"
#include "fileops/delete_files.h"
#include "fileops/transfer_files.h"

namespace tavix {

void BindFileCommands(Start& start) {
    Pane& source = start.Source();
    Pane& destination = start.Destination();

    auto transfer = [&start](Pane& working, Transfer kind) {
        return [&start, &working, kind] { TransferSelectedFiles(start, working, kind); };
    };
    start.Command2.Click = transfer(source, Transfer::Copy);
    start.Item("scopyfile").Click = transfer(source, Transfer::Copy);
    start.Command1.Click = transfer(source, Transfer::Move);
    start.Item("smovefile").Click = transfer(source, Transfer::Move);
    start.Item("dcopyfile").Click = transfer(destination, Transfer::Copy);
    start.Item("dmovefile").Click = transfer(destination, Transfer::Move);

    auto remove = [&start](Pane& working) {
        return [&start, &working] { DeleteSelectedFiles(start, working); };
    };
    start.Command4.Click = remove(source);
    start.Item("sdelete").Click = remove(source);
    start.Command6.Click = remove(destination);
    start.Item("ddelete").Click = remove(destination);

    // The modifier keys are not looked at: Shift+Delete deletes as Delete does.
    for (Pane* pane : {&source, &destination})
        pane->files.KeyDown = [&start, pane](int keyCode, int /*shift*/) {
            DeleteOnKey(start, *pane, keyCode);
        };
}

} // namespace tavix
