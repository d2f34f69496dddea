#pragma once

namespace tavix {
class Start;
// Binds the folder commands (copy, move, new, rename, delete the open folder) to Start's menu
// items and the New Folder button.
void BindFolderCommands(Start& start);
} // namespace tavix
