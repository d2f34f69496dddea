#pragma once
// Renames the files selected in one pane, one after the other, each under a name the user types.

namespace tavix {

class Start;
struct Pane;

// What the command does when no file of its pane was selected.
enum class WhenNoneSelected {
    RefreshLists, // the menu items: refresh both file lists, as after renaming
    RenameFolder, // the Rename buttons: rename the pane's open folder instead
};

void RenameFiles(Start& start, Pane& pane, WhenNoneSelected whenNone);

} // namespace tavix
