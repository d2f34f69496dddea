#pragma once
// Deletion of the files selected in one pane, for good.

namespace tavix {

class Start;
struct Pane;

// The button and menu command: one confirmation, every selected file in list order (a failing
// file is reported and the rest still go), then the closing steps of Start::CloseFileCommand.
void DeleteSelectedFiles(Start& start, Pane& working);

// The key-down handler of a pane's file list: only the Delete key acts, whatever Shift, Ctrl
// and Alt are. It asks the same question but stops silently at the first failing file and
// refreshes the two lists, never the status lines.
void DeleteOnKey(Start& start, Pane& working, int keyCode);

} // namespace tavix
