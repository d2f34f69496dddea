#pragma once

namespace tavix {
class Start;
// Binds the copy, move and delete commands of the selected files to Start's buttons, menu
// items and file-list keys.
void BindFileCommands(Start& start);
} // namespace tavix
