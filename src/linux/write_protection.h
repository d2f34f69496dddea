#pragma once
// The one rule for a file that is about to be deleted or replaced, by a delete, a copy or move
// onto it, or a move that takes it away from its folder. On Linux only the folder's permission
// decides whether a name may go; Windows keeps a read-only file until its attribute is cleared,
// and the user expects the same here.

#include <sys/stat.h>

#include <string>

namespace tavix {

// Refuses (access denied) a regular file, `st` being its lstat, that has no write permission
// bit, for every user including root, or that the user may not write. Links, folders and other
// entries are not judged: a link gives way itself and the file it points to is never touched.
void RefuseWriteProtected(int atFd, const char* atPath, const struct stat& st,
                          const std::string& windowsPath);

} // namespace tavix
