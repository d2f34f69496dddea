#include "fileops/delete_files.h"

#include "app/start.h"
#include "controls/file_list.h"
#include "services/error.h"

#include <string>
#include <string_view>

namespace tavix {

namespace {

constexpr std::string_view kConfirmPrompt =
    "Delete selected files?  They will NOT be in the recycle bin.";
constexpr std::string_view kConfirmTitle = "Confirm Delete";
constexpr std::string_view kFailureStart = "Cannot delete ";
constexpr std::string_view kFailureTail = ".  Make sure file is not in use or write-protected.";

// Asked before the selection is looked at, so also when nothing is selected; Cancel is the
// default button, so Enter alone deletes nothing.
bool Confirmed(Dialogs& ui) {
    return ui.MessageBox(kConfirmPrompt, MessageStyle::OkCancelInformationDefaultCancel,
                         kConfirmTitle) == Answer::Ok;
}

} // namespace

void DeleteSelectedFiles(Start& start, Pane& working) {
    Dialogs& ui = start.Ui();
    if (!Confirmed(ui))
        return;

    // The entry being deleted. It stays set after the loop: a failing closing step names the
    // last file the loop took, or nothing when none was selected, since no file is current then.
    std::string name;
    auto reportFailure = [&] {
        ui.SetPointer(Pointer::Default);
        ui.MessageBox(std::string(kFailureStart) + name + std::string(kFailureTail),
                      MessageStyle::OkInformation, kErrorTitle);
    };
    // The list is not refreshed inside the loop, so every index names the same file throughout.
    const int count = working.files.ListCount();
    for (int i = 0; i < count; ++i) {
        if (!working.files.Selected(i))
            continue;
        name = working.files.List(i);
        const std::string path = working.PathOf(name);
        try {
            ui.SetPointer(Pointer::Hourglass);
            start.Fs().Kill(path);
        } catch (const Error&) {
            reportFailure(); // the file stays; the next selected file still goes
        }
    }
    start.CloseFileCommand(working, reportFailure);
}

void DeleteOnKey(Start& start, Pane& working, int keyCode) {
    if (keyCode != kKeyDelete)
        return;
    if (!Confirmed(start.Ui()))
        return;

    // The key's own procedure ends silently at the first failure: the files before it stay
    // deleted, nothing is refreshed, and the status lines are never touched.
    try {
        const int count = working.files.ListCount();
        for (int i = 0; i < count; ++i) {
            if (!working.files.Selected(i))
                continue;
            start.Fs().Kill(working.PathOf(working.files.List(i)));
        }
        working.files.Refresh();
        start.Counterpart(working).files.Refresh();
    } catch (const Error&) {
    }
}

} // namespace tavix
