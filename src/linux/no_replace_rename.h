#pragma once
// The rename that never replaces, which Rename and the placing of a copy that must not replace
// are built on: it fails with Exists when anything is at the new name, in one step where the file
// system can (renameat2 with RENAME_NOREPLACE) or, for a file, by way of a hard link.

#include <string>

namespace tavix {

// Renames `from` to `to` (host paths) unless something is at `to`; `folder` says that `from` is
// a folder, `windowsPath` names the entry in errors. Returns false when `to` is on another file
// system.
bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& windowsPath, bool folder);
// The same with each name relative to a folder's handle (or AT_FDCWD), as the *at calls take it.
bool RenameWithoutReplacingAt(int fromFd, const char* from, int toFd, const char* to,
                              const std::string& windowsPath, bool folder);

} // namespace tavix
