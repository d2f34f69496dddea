#include "fileops/transfer_files.h"

#include "app/start.h"
#include "services/error.h"
#include "services/file_system.h"
#include "services/work_progress.h"
#include "text/text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A transfer runs in three phases:
//   1. the space test, on the figures the status lines stored last (nothing is recomputed);
//   2. every selected entry of the working list, in list order, with the entry count read once:
//      the existence test, the replace question and the self test, then the copy or move;
//   3. the closing steps shared by the file commands (Start::CloseFileCommand).
// From phase 2 on a failing step is reported for its file and the command goes on with the next
// step; it never undoes a file that went through. Phase 2 reports its progress in bytes of the
// selection, and ends early only when the user asks it to stop: before the next file, or inside
// a copy, which then places nothing (a move keeps its origin). Phase 3 follows as after the last
// file, and the stop is no failure. A move whose origin waits for a removable disk's flush is
// reported at the end of phase 2 when it fails then.

namespace tavix {

namespace {

constexpr std::string_view kSpaceTitle = "Not enough memory";
constexpr std::string_view kReplaceQuestion = "File already exists. Replace?";
constexpr std::string_view kFailureTail =
    ".  Make sure destination is not write protected or that sourcefile is not in use.";

struct Wording {
    std::string_view noRoomInDestination; // the Source pane works: the room is the Destination's
    std::string_view noRoomInSource;      // the Destination pane works
    std::string_view ontoItself;
    std::string_view failureStart;
};

constexpr Wording kCopyWording{
    "Cannot copy selected files.  Not enough memory in destination.",
    "Cannot copy selected files.  Not enough memory.",
    "Cannot copy a file onto itself!",
    "Cannot copy file ",
};

constexpr Wording kMoveWording{
    "Cannot move selected files.  Not enough memory in destination.",
    "Cannot move selected files.  Not enough memory.",
    "Cannot move a file onto itself!",
    "Cannot move file ",
};

class TransferCommand {
public:
    TransferCommand(Start& start, Pane& working, Transfer transfer)
        : start_(start), fs_(start.Fs()), ui_(start.Ui()), working_(working),
          counterpart_(start.Counterpart(working)), progress_(fs_.Progress()), transfer_(transfer),
          wording_(transfer == Transfer::Copy ? kCopyWording : kMoveWording) {}

    void Run() {
        if (!RoomForSelection()) {
            ui_.MessageBox(working_.side == Side::Source ? wording_.noRoomInDestination
                                                         : wording_.noRoomInSource,
                           MessageStyle::OkInformation, kSpaceTitle);
            return;
        }
        WorkScope work(progress_,
                       transfer_ == Transfer::Copy ? Activity::Copying : Activity::Moving,
                       ProgressUnit::Bytes, static_cast<std::uint64_t>(working_.selectedBytes));
        {
            // Every entry the loop takes lies right inside one of the two pane folders, which
            // the service may then find once instead of again for each file.
            FolderScope scope(fs_, {working_.Folder(), counterpart_.Folder()},
                              ScopeLinks::Followed);
            const int count = working_.files.ListCount();
            if (transfer_ == Transfer::Copy)
                fs_.ExpectFileCopies(SelectedCopies(count));
            // Between two files is a safe point: the stop asked for during a file, or met by
            // its copy, ends the loop there.
            for (int i = 0; i < count && !progress_.StopRequested(); ++i) {
                if (!working_.files.Selected(i))
                    continue;
                name_ = working_.files.List(i);
                TransferOne();
            }
            if (transfer_ == Transfer::Move)
                ReportUnfinishedMoves();
        }
        // No file is current in the closing steps. Their failure message names the last file
        // the loop took, or nothing when none was selected: that is the name the command was
        // last working on, and it never names a file the command did not handle.
        start_.CloseFileCommand(working_, [this] { ReportFailure(); });
    }

private:
    // Every selected entry, from its origin to its target, in the order the loop takes them.
    std::vector<std::pair<std::string, std::string>> SelectedCopies(int count) const {
        std::vector<std::pair<std::string, std::string>> copies;
        for (int i = 0; i < count; ++i) {
            if (!working_.files.Selected(i))
                continue;
            const std::string name = working_.files.List(i);
            copies.emplace_back(working_.PathOf(name), counterpart_.PathOf(name));
        }
        return copies;
    }

    // The room test compares megabytes in floating point; equal figures pass.
    bool RoomForSelection() const {
        return !(counterpart_.freeMB < working_.selectedBytes / 1024 / 1024);
    }

    void TransferOne() {
        const std::string origin = working_.PathOf(name_);
        const std::string target = counterpart_.PathOf(name_);
        progress_.BeginFile(origin, counterpart_.Folder());
        const bool exists = TargetExists(target);
        if (exists) {
            ui_.SetPointer(Pointer::Default);
            const Answer answer =
                ui_.MessageBox(kReplaceQuestion, MessageStyle::YesNoExclamationDefaultNo, name_);
            if (answer != Answer::Yes)
                return;
            // Only after Yes: a file whose target is itself is first announced as existing.
            if (EqualsNoCase(target, origin)) {
                ui_.MessageBox(wording_.ontoItself, MessageStyle::OkInformation, origin);
                return;
            }
        }
        ui_.SetPointer(Pointer::Hourglass);
        try {
            if (transfer_ == Transfer::Copy) {
                // The service copies regular files only; anything else is refused unread.
                fs_.FileCopy(origin, target);
            } else {
                RequireFile(origin);
                if (exists)
                    // The user agreed to lose the old target, never the moved file: one file is
                    // left, at the target, and none at the origin.
                    fs_.MoveReplacing(origin, target);
                else
                    // A plain move refuses to land on anything that appeared at the target since
                    // the test, so nothing is replaced without a question.
                    fs_.Rename(origin, target);
            }
            progress_.FileDone();
        } catch (const Error& error) {
            // A stop ends the loop, and is no failure of the file.
            if (error.Kind() != ErrorKind::Stopped)
                ReportFailure();
        }
    }

    // The target exists when the query finds a file whose name equals the entry's without
    // regard to case. A failing query is reported; the transfer is then still tried and reports
    // its own failure.
    bool TargetExists(const std::string& target) {
        bool answered = false;
        try {
            if (EqualsNoCase(fs_.DirQuery(target, QueryAttr::Normal), name_))
                return true;
            answered = true;
        } catch (const Error&) {
            ReportFailure();
        }
        // The query never shows a hidden file, and a failed one shows nothing, yet the transfer
        // would replace such a file without a word: a file found at the target by its length
        // gets the question too. Hidden is a property of the name, so only a hidden entry, which
        // the list shows with System Files on alone, can have a hidden target; with the option
        // off the search is spared, which keeps a large copy from reading the folder once more
        // for every file.
        if (answered && !working_.files.Hidden())
            return false;
        try {
            fs_.FileLen(target);
            return true;
        } catch (const Error&) {
            return false; // nothing there, or a folder that the transfer will refuse
        }
    }

    // Only a file is moved. A folder, or a link to one, that took a listed file's name since
    // the list was read, and a FIFO, socket or device node listed among the system files, have
    // no length: they are reported as failing, as their copy is, instead of being carried off
    // by a rename that the user never saw coming.
    void RequireFile(const std::string& origin) { fs_.FileLen(origin); }

    // A move onto a removable disk may leave its origin until the disk is flushed for many files
    // at once (FileSystem::FinishMoves): each that failed then is reported as failing, as its own
    // step would have been, after the others.
    void ReportUnfinishedMoves() {
        for (const std::string& origin : fs_.FinishMoves())
            ReportFailureOf(origin.substr(origin.rfind('\\') + 1));
    }

    void ReportFailure() { ReportFailureOf(name_); }

    void ReportFailureOf(const std::string& name) {
        ui_.SetPointer(Pointer::Default);
        ui_.MessageBox(std::string(wording_.failureStart) + name + std::string(kFailureTail),
                       MessageStyle::OkInformation, kErrorTitle);
    }

    Start& start_;
    FileSystem& fs_;
    Dialogs& ui_;
    Pane& working_;
    Pane& counterpart_;
    WorkProgress& progress_;
    Transfer transfer_;
    const Wording& wording_;
    std::string name_; // the entry being handled, kept after the loop for the closing steps
};

} // namespace

void TransferSelectedFiles(Start& start, Pane& working, Transfer transfer) {
    TransferCommand(start, working, transfer).Run();
}

} // namespace tavix
