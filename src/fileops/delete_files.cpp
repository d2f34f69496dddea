#include "fileops/delete_files.h"

#include "app/start.h"
#include "controls/file_list.h"
#include "services/error.h"
#include "services/work_progress.h"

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
    WorkProgress& progress = start.Fs().Progress();
    WorkScope work(progress, Activity::Deleting, ProgressUnit::Files,
                   working.files.SelectedCount());
    // The list is not refreshed inside the loop, so every index names the same file throughout.
    // A stop the user asks for ends the loop before the next file, and the closing steps follow
    // as after the last one.
    const int count = working.files.ListCount();
    for (int i = 0; i < count && !progress.StopRequested(); ++i) {
        if (!working.files.Selected(i))
            continue;
        name = working.files.List(i);
        const std::string path = working.PathOf(name);
        progress.BeginFile(path, {});
        try {
            ui.SetPointer(Pointer::Hourglass);
            start.Fs().Kill(path);
            progress.FileDone();
        } catch (const Error& error) {
            // The file stays; the next selected file still goes, unless the user asked to stop.
            if (error.Kind() != ErrorKind::Stopped)
                reportFailure();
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
    // deleted, nothing is refreshed, and the status lines are never touched. A stop the user asks
    // for ends it before the next file, and the two lists are refreshed as after the last one.
    WorkProgress& progress = start.Fs().Progress();
    WorkScope work(progress, Activity::Deleting, ProgressUnit::Files,
                   working.files.SelectedCount());
    try {
        RunUntilStopped([&] {
            const int count = working.files.ListCount();
            for (int i = 0; i < count && !progress.StopRequested(); ++i) {
                if (!working.files.Selected(i))
                    continue;
                const std::string path = working.PathOf(working.files.List(i));
                progress.BeginFile(path, {});
                start.Fs().Kill(path);
                progress.FileDone();
            }
        });
        working.files.Refresh();
        start.Counterpart(working).files.Refresh();
    } catch (const Error&) {
    }
}

} // namespace tavix
