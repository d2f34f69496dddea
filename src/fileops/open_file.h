#pragma once

namespace tavix {
class Start;
// Binds opening the selected file (menu, double click, Enter) for both panes.
void BindOpenFile(Start& start);
} // namespace tavix
