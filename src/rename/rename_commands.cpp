#include "rename/rename_commands.h"

#include "app/start.h"

namespace tavix {
void BindRenameCommands(Start&) {}
} // namespace tavix
