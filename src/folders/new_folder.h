#pragma once

namespace tavix {
class Start;
// Makes a folder of a name the user types in the Destination pane's open folder and opens it.
void MakeNewFolder(Start& start);
} // namespace tavix
