#pragma once
// The function keys of two-pane file managers, on top of the menus' own keys. Each presses the
// button or menu item of its command for the pane that has the focus, so that it runs exactly
// what that button or item runs.

namespace tavix {

class Start;

// F5 copies and F6 moves the selected files of the focused pane into the other pane's folder,
// F8 deletes them, F2 renames them (or the open folder when none is selected), F7 makes a new
// folder in the Destination pane, the one pane the program makes folders in. With the focus on
// no pane (a button), the keys act on the Source pane, as COPY and MOVE do.
void BindCommandKeys(Start& start);

} // namespace tavix
