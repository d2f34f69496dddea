#pragma once
// The loop that both rename commands run over a pane's file list, and their shared answer to a
// rename that failed.

#include "controls/file_list.h"
#include "services/dialogs.h"

#include <functional>
#include <string>
#include <string_view>

namespace tavix {

// What the loop does after one entry.
enum class LoopStep {
    Next,   // go on with the next selected entry
    Finish, // take no further entry, but let the command close as after the last one
    Abort,  // end the command at once, without its closing steps
};

enum class LoopEnd { Completed, Aborted };

// Visits the selected entries of a file list in list order, with each entry's name. The number
// of entries is read once and the list is never re-read inside the loop, so every index keeps
// naming the file it named when the loop began, also after earlier files were renamed.
LoopEnd ForEachSelectedEntry(const FileList& list,
                             const std::function<LoopStep(const std::string& name)>& visit);

// Tells the user that the file listed as `name` could not be renamed and asks whether to skip
// it (OK, the default: Next) or to stop renaming (Cancel: Abort).
LoopStep AskAfterFailedRename(Dialogs& ui, std::string_view name);

} // namespace tavix
