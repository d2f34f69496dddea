// The Copy command of the Disk Copy dialog.
//
// Phases: ask for the source disk; read it into the temporary folder; for each copy but the
// last, ask for a disk, erase it and copy the folder onto it; for the last copy, ask for a
// disk, erase it and move the folder onto it, which removes the folder; flush the disk and
// report the end.
//
// The user swaps the disks while the prompts are shown, and nothing tells us which disk is in
// the drive when the user presses OK. Once the first erasure has begun, the disk erased may be
// the source itself (a user who forgot to take it out), and the temporary folder may then hold
// the only copy of the source's files. So from that moment on a failure keeps the temporary
// folder instead of deleting it, and tells the user where it is. Before then the source disk
// has not been touched, and the failure removes the folder as usual.

#include "diskcopy/disk_copy_form.h"

#include "folders/tree_routines.h"
#include "services/error.h"

#include <string>
#include <string_view>

namespace tavix {

namespace {

constexpr std::string_view kTempFolderName = "TVHandler000001";
constexpr std::string_view kEraseWarning = "\rWarning! All data on disk will be erased.";
constexpr std::string_view kInsertDiskTitle = "Insert Disk";
constexpr std::string_view kCopyFailed =
    "An error has occurred while trying to copy files.\rPlease make sure that the "
    "TVHandler000001 folder is removed from the windows directory.";
constexpr std::string_view kDialogTitle = "Disk Copy";

bool FolderExists(FileSystem& fs, const std::string& path) {
    try {
        return !fs.DirQuery(path, QueryAttr::Directory).empty();
    } catch (const Error&) {
        return false;
    }
}

} // namespace

void Form3::CopyDisk() {
    // Without a chosen drive the disk's root would be a bare "\", the root of the current
    // drive: nothing may be read, erased or made, not even the Windows directory.
    if (List1.ListIndex() < 0) {
        dialogs_.MessageBox("Please select a removable drive.", MessageStyle::OkInformation,
                            kDialogTitle);
        return;
    }
    const std::string tempdir = GetWindowsDir(fs_) + std::string(kTempFolderName);
    bool erasing = false;
    try {
        const std::string diskdrive = List1.List(List1.ListIndex());
        const std::string diskroot = diskdrive + "\\";
        const int copies = std::stoi(List2.List(List2.ListIndex()));

        if (dialogs_.MessageBox("Please insert disk into drive " + diskdrive,
                                MessageStyle::OkCancelInformation,
                                "Insert Source Disk") != Answer::Ok)
            return;
        fs_.MkDir(tempdir);
        dialogs_.SetPointer(Pointer::Hourglass);
        CopyTree(fs_, diskroot, tempdir, Dir1, File1);

        const auto eraseDisk = [&](const std::string& prompt) {
            // The boxes have OK alone: once the source is read, the sequence cannot be stopped.
            dialogs_.MessageBox(prompt + std::string(kEraseWarning), MessageStyle::OkInformation,
                                kInsertDiskTitle);
            erasing = true;
            DeleteTree(fs_, dialogs_, diskroot, Dir1, File1, List3);
        };
        if (copies == 1) {
            eraseDisk("Please remove source disk and insert blank disk.");
        } else {
            for (int k = 1; k < copies; ++k) {
                eraseDisk("Please insert disk " + std::to_string(k) + ".");
                CopyTree(fs_, tempdir, diskroot, Dir1, File1);
                // The user takes this disk out at the next prompt.
                fs_.FlushDrive(diskroot);
            }
            eraseDisk("Please insert disk " + std::to_string(copies) + ".");
        }
        MoveTree(fs_, tempdir, diskroot, Dir1, File1, List3);
        fs_.FlushDrive(diskroot);
        dialogs_.SetPointer(Pointer::Default);
        dialogs_.MessageBox("Disk copying completed.", MessageStyle::OkInformation, "Finish");
        dialogs_.Show(start_);
        dialogs_.Unload(*this);
    } catch (const Error&) {
        dialogs_.MessageBox(kCopyFailed, MessageStyle::OkPlain, {});
        if (!erasing) {
            try {
                DeleteTree(fs_, dialogs_, tempdir, Dir1, File1, List3);
            } catch (const Error&) {
                // The folder could not be made or emptied; the message above has already asked
                // the user to remove it.
            }
        } else if (FolderExists(fs_, tempdir)) {
            // A move that failed half-way leaves in the folder only what it had not yet moved;
            // the rest is on the disk in the drive.
            dialogs_.MessageBox("The files read from the source disk are kept in " + tempdir +
                                    ".\rSave them before the next Disk Copy, which removes "
                                    "this folder.",
                                MessageStyle::OkInformation, kDialogTitle);
        }
        dialogs_.SetPointer(Pointer::Default);
    }
}

} // namespace tavix
