#pragma once

namespace tavix {
class Start;
struct Pane;

enum class FolderTransfer { Copy, Move };

// Copies or moves the origin pane's open folder, with everything the tree routines see in it,
// into the other pane's open folder, and opens the result there.
void TransferOpenFolder(Start& start, Pane& origin, FolderTransfer kind);
} // namespace tavix
