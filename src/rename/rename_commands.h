#pragma once

namespace tavix {
class Start;
// Binds the file rename and series rename commands to Start's menu items and Rename buttons.
void BindRenameCommands(Start& start);
} // namespace tavix
