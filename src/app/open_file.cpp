/*
 * Provides BindOpenFile, which accepts the main window and leaves it unchanged.
 */
#include "app/open_file.h"

#include "app/start.h"

namespace tavix {
void BindOpenFile(Start&) {}
} // namespace tavix
