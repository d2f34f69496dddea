#pragma once

namespace tavix {
class Start;
struct Pane;
// Renames a pane's open folder after asking for the new name; reports its own failure.
void RenameOpenFolder(Start& start, Pane& pane);
} // namespace tavix
