#pragma once

namespace tavix {
class Start;
struct Pane;
// Deletes a pane's open folder with every file the tree routines see in it, after asking, and
// opens its parent.
void DeleteOpenFolder(Start& start, Pane& pane);
} // namespace tavix
