#include "fileops/file_commands.h"

#include "app/start.h"

namespace tavix {
void BindFileCommands(Start&) {}
} // namespace tavix
