/*
 * Builds the transcript lines a case expects, in the form msgbox "prompt" "title" STYLE -> ANSWER,
 * for comparison with what Rig::Dialogs() returns. Functions take the part that varies, such as a
 * name, a folder or a disk number, and constants hold the fixed lines. The answer is part of the
 * text, so a line matches only if the case queued that same answer.
 */
#pragma once
// The dialog lines of the commands, as the rig's Dialogs() shows them, for the cases that expect
// them: the texts are the program's own, the answers the ones the cases give.

#include "runtime/headless/transcript.h"

#include <string>

namespace tavix::test {

inline std::string ErrorBox(const std::string& prompt) {
    return "msgbox " + headless::Quoted(prompt) + " \"Error\" OK+Information -> OK";
}

// CopyFailure("a.txt") yields the prompt "Cannot copy file a.txt.  Make sure ..."; the two spaces
// after the full stop belong to the compared text.
inline std::string CopyFailure(const std::string& name) {
    return ErrorBox("Cannot copy file " + name +
                    ".  Make sure destination is not write protected or that sourcefile is not "
                    "in use.");
}

inline std::string MoveFailure(const std::string& name) {
    return ErrorBox("Cannot move file " + name +
                    ".  Make sure destination is not write protected or that sourcefile is not "
                    "in use.");
}

// The prompt is fixed and the name stands in the title's place. The style makes No the default, so
// a case has to queue Yes to get this line.
inline std::string ReplaceQuestion(const std::string& name) {
    return "msgbox \"File already exists. Replace?\" " + headless::Quoted(name) +
           " YesNo+Exclamation+DefaultNo -> Yes";
}

inline const std::string kDeleteQuestion =
    "msgbox \"Delete selected files?  They will NOT be in the recycle bin.\" \"Confirm Delete\" "
    "OKCancel+Information+DefaultCancel -> OK";
inline const std::string kCouldNotComplete = ErrorBox("Could not complete task.");
inline const std::string kCannotDeleteFolder = ErrorBox("Cannot delete this directory.");

inline std::string DeleteFolderQuestion(const std::string& folder) {
    return "msgbox \"Are you sure you want to delete this directory?\" " +
           headless::Quoted(folder) + " YesNo+Exclamation+DefaultNo -> Yes";
}

// Disk Copy's boxes, each answered with OK; the drive is a:, the Windows directory c:\WINDOWS.
inline std::string DiskCopyBox(const std::string& prompt, const std::string& title) {
    return "msgbox " + headless::Quoted(prompt) + " " + headless::Quoted(title) +
           " OK+Information -> OK";
}

// Written out in full because its style is OKCancel, which DiskCopyBox cannot produce.
inline const std::string kInsertSourceDisk = "msgbox \"Please insert disk into drive a:\" "
                                             "\"Insert Source Disk\" OKCancel+Information -> OK";
// Begins with a carriage return because it is appended to a prompt. It must stay above
// kInsertBlankDisk, whose initialiser reads it.
inline const std::string kDiskErasedWarning = "\rWarning! All data on disk will be erased.";
inline const std::string kInsertBlankDisk = DiskCopyBox(
    "Please remove source disk and insert blank disk." + kDiskErasedWarning, "Insert Disk");
inline std::string InsertDisk(int number) {
    return DiskCopyBox("Please insert disk " + std::to_string(number) + "." + kDiskErasedWarning,
                       "Insert Disk");
}
// Bypasses Quoted, so the line break is spelled <CR> here, whereas the neighbouring texts pass a
// \r to Quoted.
inline const std::string kDiskCopyFailed =
    "msgbox \"An error has occurred while trying to copy files.<CR>Please make sure that the "
    "TVHandler000001 folder is removed from the windows directory.\" \"Tavix\" OK -> OK";
inline const std::string kTemporaryCopyKept = DiskCopyBox(
    "The files read from the source disk are kept in c:\\WINDOWS\\TVHandler000001.\rSave them "
    "before the next Disk Copy, which removes this folder.",
    "Disk Copy");
inline const std::string kDiskCopyCompleted = DiskCopyBox("Disk copying completed.", "Finish");

} // namespace tavix::test
