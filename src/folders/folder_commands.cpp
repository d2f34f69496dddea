#include "folders/folder_commands.h"

#include "app/start.h"

namespace tavix {
void BindFolderCommands(Start&) {}
} // namespace tavix
