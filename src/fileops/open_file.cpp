#include "fileops/open_file.h"

#include "app/start.h"
#include "services/error.h"

#include <string>

namespace tavix {

namespace {

constexpr int kShowNormal = 1;
// ShellExecuteA answers above this value when the file was opened.
constexpr int kShellFailedAtMost = 32;

// How a trigger hands its file to the shell.
enum class PointerDuringCall { Hourglass, Unchanged };

struct OpenRequest {
    const FileList& files;
    // The entry to open, counted from 0.
    int entry;
    std::string directory;
    PointerDuringCall pointer;
};

// Opens one entry of a pane's file list with the desktop's program for its type; a failure of
// the path, of the call or of the program leaves the default pointer and one message.
void OpenEntry(Start& start, const OpenRequest& request) {
    Dialogs& dialogs = start.Ui();
    const bool hourglass = request.pointer == PointerDuringCall::Hourglass;
    bool opened = false;
    try {
        const std::string path = JoinPath(request.files.Path(), request.files.List(request.entry));
        if (hourglass)
            dialogs.SetPointer(Pointer::Hourglass);
        opened = start.Fs().ShellExecute(path, request.directory, kShowNormal) > kShellFailedAtMost;
    } catch (const Error&) {
        // A path that cannot be formed is reported as a file that cannot be opened.
    }
    if (opened) {
        if (hourglass)
            dialogs.SetPointer(Pointer::Default);
        return;
    }
    dialogs.SetPointer(Pointer::Default);
    dialogs.MessageBox("Cannot open selected file.  Check file type.", MessageStyle::OkInformation,
                       kErrorTitle);
}

int FirstSelected(const FileList& files) {
    for (int i = 0; i < files.ListCount(); ++i)
        if (files.Selected(i))
            return i;
    return -1;
}

// The menu item: the one selected entry, with the pane's drive as the working directory.
void OpenSelected(Start& start, Pane& pane) {
    const int count = pane.files.SelectedCount();
    if (count == 0)
        return;
    if (count > 1) {
        start.Ui().MessageBox("Can't open more than one file at a time.",
                              MessageStyle::OkInformation, kErrorTitle);
        return;
    }
    OpenEntry(start, {pane.files, FirstSelected(pane.files), pane.drive.Drive(),
                      PointerDuringCall::Hourglass});
}

// A double click opens the entry it was made on, whatever else is selected.
void OpenFocused(Start& start, Pane& pane) {
    OpenEntry(start, {pane.files, pane.files.ListIndex(), pane.drive.Drive(),
                      PointerDuringCall::Hourglass});
}

// Enter opens the entry with the focus, working in the root of c: whatever the pane's drive.
// An empty list has no such entry, and Enter there opens nothing rather than the folder.
void OpenFocusedByKey(Start& start, Pane& pane, int charCode) {
    if (charCode != kKeyEnter || pane.files.ListIndex() < 0)
        return;
    OpenEntry(start, {pane.files, pane.files.ListIndex(), "c:\\", PointerDuringCall::Unchanged});
}

} // namespace

void BindOpenFile(Start& start) {
    for (Pane* pane : {&start.Source(), &start.Destination()}) {
        const bool source = pane->side == Side::Source;
        start.Item(source ? "sopen" : "dopen").Click = [&start, pane] {
            OpenSelected(start, *pane);
        };
        pane->files.DblClick = [&start, pane] { OpenFocused(start, *pane); };
        pane->files.KeyPress = [&start, pane](int charCode) {
            OpenFocusedByKey(start, *pane, charCode);
        };
    }
}

} // namespace tavix
