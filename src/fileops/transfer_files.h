#pragma once
// Copy and move of the files selected in one pane into the other pane's open folder.

namespace tavix {

class Start;
struct Pane;

enum class Transfer { Copy, Move };

// The whole command over a working pane: the space test, every selected file in list order,
// then the closing steps of Start::CloseFileCommand.
void TransferSelectedFiles(Start& start, Pane& working, Transfer transfer);

} // namespace tavix
