/*
 * Walks a file list's selected entries and lets the visitor's answer steer the loop; the failure
 * prompt supplies such an answer.
 */
#include "rename/rename_loop.h"

namespace tavix {

LoopEnd ForEachSelectedEntry(const FileList& list,
                             const std::function<LoopStep(const std::string& name)>& visit) {
    const int count = list.ListCount();
    for (int i = 0; i < count; ++i) {
        if (!list.Selected(i))
            continue;
        switch (visit(list.List(i))) {
        case LoopStep::Next:
            break;
        // Finish counts as Completed, so the rename commands still refresh both lists; Abort makes
        // them return before that.
        case LoopStep::Finish:
            return LoopEnd::Completed;
        case LoopStep::Abort:
            return LoopEnd::Aborted;
        }
    }
    // An empty list or one without a selection also ends here, with no visit made.
    return LoopEnd::Completed;
}

LoopStep AskAfterFailedRename(Dialogs& ui, std::string_view name) {
    const std::string prompt = "Cannot rename " + std::string(name) +
                               ".  Make sure name doesn't already exist.  Press OK to skip or "
                               "Cancel to abort.";
    const Answer answer = ui.MessageBox(prompt, MessageStyle::OkCancelInformation, kErrorTitle);
    return answer == Answer::Cancel ? LoopStep::Abort : LoopStep::Next;
}

} // namespace tavix
