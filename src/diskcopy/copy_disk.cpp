// The Copy command of the Disk Copy dialog.
//
// Phases:
//   1. ask for the source disk; set aside a temporary folder that an earlier Disk Copy left
//      after its erasure had begun; read the source disk into a new temporary folder and list
//      what it holds;
//   2. for each copy: ask for a disk; check that the disk can hold the files (when it cannot,
//      say why and stop, leaving it as it is); mark the temporary folder before the first
//      erasure; erase the disk, copy the folder onto it, flush it and read every file back from
//      it, comparing each with the folder's;
//   3. take the mark away, remove the temporary folder and report the end.
//
// The user swaps the disks while the prompts are shown, and nothing tells us which disk is in
// the drive when the user presses OK. Once the first erasure has begun, the disk erased may be
// the source itself (a user who forgot to take it out), and the temporary folder may then hold
// the only copy of the source's files. So from that moment on the folder stays whole until the
// last disk has been read back (every disk is written by copying, none by moving), a failure
// keeps the folder instead of deleting it and tells the user where it is, and the folder
// carries a mark that keeps it also from the next Disk Copy, should this one never end (the
// program killed, the machine off). Before then the source disk has not been touched, and a
// failure removes the folder as usual.
//
// The progress counts the bytes copied, of a total known once the source is read: the source's
// files once for the reading and once for each copy. A stop the user asks for ends the work at the
// next safe point (before a folder or a file, inside the copy of a file, between two disks) as a
// failure would end it, but without the failure's message: before the first erasure the folder
// is removed, after it the folder is kept and the user told where, and the disk in the drive
// holds what was written to it so far.

#include "diskcopy/disk_checks.h"
#include "diskcopy/disk_copy_form.h"
#include "diskcopy/temporary_folder.h"
#include "diskcopy/tree_manifest.h"

#include "folders/tree_routines.h"
#include "services/error.h"
#include "services/work_progress.h"
#include "text/folder_paths.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

namespace {

constexpr std::string_view kEraseWarning = "\rWarning! All data on disk will be erased.";
constexpr std::string_view kInsertDiskTitle = "Insert Disk";
constexpr std::string_view kCopyFailed =
    "An error has occurred while trying to copy files.\rPlease make sure that the "
    "TVHandler000001 folder is removed from the windows directory.";
constexpr std::string_view kDialogTitle = "Disk Copy";

std::string KeptMessage(const std::string& folder) {
    return "The files read from the source disk are kept in " + folder +
           ".\rSave them before the next Disk Copy, which removes this folder.";
}
std::string SetAsideMessage(const std::string& folder) {
    return "An earlier Disk Copy did not finish.\rThe files it read from its source disk are "
           "kept in " +
           folder + ".";
}
std::string ReadBackMessage(const std::string& file) {
    return file + " does not read back from the disk as it was written.";
}
std::string TemporaryFolderOnDiskMessage(const std::string& drive) {
    return "The Windows directory, where Disk Copy keeps the files it reads, is on drive " + drive +
           " itself.\rNothing was copied.";
}

class DiskCopyCommand {
public:
    DiskCopyCommand(Form3& form, FileSystem& fs, Dialogs& ui, Start& start)
        : form_(form), fs_(fs), ui_(ui), start_(start), progress_(fs.Progress()),
          temp_(fs, GetWindowsDir(fs)) {}

    void Run() {
        const std::string drive = form_.List1.List(form_.List1.ListIndex());
        root_ = drive + "\\";
        copies_ = std::stoi(form_.List2.List(form_.List2.ListIndex()));
        // Erasing the disk would erase the temporary folder with it, and reading the disk would
        // read the folder into itself.
        if (IsSameOrInside(temp_.Path(), root_)) {
            ui_.MessageBox(TemporaryFolderOnDiskMessage(drive), MessageStyle::OkInformation,
                           kDialogTitle);
            return;
        }
        if (ui_.MessageBox("Please insert disk into drive " + drive,
                           MessageStyle::OkCancelInformation, "Insert Source Disk") != Answer::Ok)
            return;
        WorkScope work(progress_, Activity::CopyingDisk, ProgressUnit::Bytes);
        try {
            SetAsideLeftover();
            ReadSource();
            for (int disk = 1; disk <= copies_; ++disk) {
                progress_.SafePoint(root_);
                AskForDisk(disk);
                const std::optional<std::string> problem =
                    FirstThingTheDiskCannotHold(manifest_, fs_.GetDriveFormat(root_), root_);
                if (problem) {
                    ui_.MessageBox(*problem, MessageStyle::OkInformation, kDialogTitle);
                    CleanUp();
                    return;
                }
                WriteDisk();
            }
            Finish();
        } catch (const Error& error) {
            if (error.Kind() != ErrorKind::Stopped) {
                ui_.MessageBox(kCopyFailed, MessageStyle::OkPlain, {});
                if (readBackOtherwise_)
                    ui_.MessageBox(ReadBackMessage(*readBackOtherwise_),
                                   MessageStyle::OkInformation, kDialogTitle);
            }
            CleanUp();
        }
    }

private:
    // A folder left with the mark may hold the only copy of a disk: it is renamed aside, and
    // the user told where. One without the mark was left before any erasure; making the new
    // folder then fails, and the failure removes the old one.
    void SetAsideLeftover() {
        if (!temp_.Exists())
            return;
        keepOnFailure_ = true;
        if (!temp_.Marked()) {
            keepOnFailure_ = false;
            return;
        }
        const std::string aside = temp_.SetAside();
        keepOnFailure_ = false;
        ui_.MessageBox(SetAsideMessage(aside), MessageStyle::OkInformation, kDialogTitle);
    }

    void ReadSource() {
        fs_.MkDir(temp_.Path());
        ui_.SetPointer(Pointer::Hourglass);
        CopyTree(fs_, root_, temp_.Path(), form_.Dir1, form_.File1);
        manifest_ = ListTree(fs_, temp_.Path(), form_.Dir1, form_.File1);
        progress_.SetTotal(FileBytes(manifest_) * static_cast<std::uint64_t>(copies_ + 1));
    }

    // The boxes have OK alone: once the source is read, the sequence cannot be stopped.
    void AskForDisk(int disk) {
        const std::string prompt = copies_ == 1
                                       ? std::string("Please remove source disk and insert blank "
                                                     "disk.")
                                       : "Please insert disk " + std::to_string(disk) + ".";
        ui_.MessageBox(prompt + std::string(kEraseWarning), MessageStyle::OkInformation,
                       kInsertDiskTitle);
    }

    // Every disk is compared with the digests of the temporary folder's files, which are read
    // once, before the first erasure. The folder is marked before that erasure and stays marked
    // until every disk has been read back.
    void BeginErasures() {
        TakeDigests(fs_, temp_.Path(), manifest_);
        keepOnFailure_ = true;
        temp_.Mark();
        erasureBegun_ = true;
    }

    void WriteDisk() {
        if (!erasureBegun_)
            BeginErasures();
        DeleteTree(fs_, ui_, root_, form_.Dir1, form_.File1, form_.List3);
        CopyTree(fs_, temp_.Path(), root_, form_.Dir1, form_.File1);
        // The user takes this disk out at the next prompt, and what is read back must come from
        // the disk itself.
        fs_.FlushDrive(root_);
        readBackOtherwise_ = FirstFileReadBackOtherwise(fs_, root_, manifest_);
        if (readBackOtherwise_)
            throw Error(ErrorKind::Io, *readBackOtherwise_, "read back otherwise than written");
    }

    void Finish() {
        progress_.BeginClosingSteps();
        temp_.Unmark();
        DeleteTree(fs_, ui_, temp_.Path(), form_.Dir1, form_.File1, form_.List3);
        ui_.SetPointer(Pointer::Default);
        ui_.MessageBox("Disk copying completed.", MessageStyle::OkInformation, "Finish");
        ui_.Show(start_);
        ui_.Unload(form_);
    }

    // After a failure or a stop: the folder goes, unless it may hold the only copy of the source's
    // files. The removal runs whole, whatever the user asks meanwhile.
    void CleanUp() {
        progress_.BeginClosingSteps();
        if (!keepOnFailure_) {
            try {
                DeleteTree(fs_, ui_, temp_.Path(), form_.Dir1, form_.File1, form_.List3);
            } catch (const Error&) {
                // The folder could not be made or emptied; the message above has already asked
                // the user to remove it.
            }
        } else if (temp_.Exists()) {
            ui_.MessageBox(KeptMessage(temp_.Path()), MessageStyle::OkInformation, kDialogTitle);
        }
        ui_.SetPointer(Pointer::Default);
    }

    Form3& form_;
    FileSystem& fs_;
    Dialogs& ui_;
    Start& start_;
    WorkProgress& progress_;
    TemporaryFolder temp_;
    std::string root_;
    int copies_ = 1;
    TreeManifest manifest_;
    bool erasureBegun_ = false;
    // Whether the temporary folder may hold the only copy of a source disk's files.
    bool keepOnFailure_ = false;
    std::optional<std::string> readBackOtherwise_;
};

} // namespace

void Form3::CopyDisk() {
    // Without a chosen drive the disk's root would be a bare "\", the root of the current
    // drive: nothing may be read, erased or made, not even the Windows directory.
    if (List1.ListIndex() < 0) {
        dialogs_.MessageBox("Please select a removable drive.", MessageStyle::OkInformation,
                            kDialogTitle);
        return;
    }
    DiskCopyCommand(*this, fs_, dialogs_, start_).Run();
}

} // namespace tavix
