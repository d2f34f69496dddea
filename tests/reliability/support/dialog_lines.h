#pragma once
// The dialog lines of the commands, as the rig's Dialogs() shows them, for the cases that expect
// them: the texts are the program's own, the answers the ones the cases give.

#include "runtime/headless/transcript.h"

#include <string>

namespace tavix::test {

inline std::string ErrorBox(const std::string& prompt) {
    return "msgbox " + headless::Quoted(prompt) + " \"Error\" OK+Information -> OK";
}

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

} // namespace tavix::test
