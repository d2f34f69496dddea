#pragma once
// The origin of a copy or a move across file systems, opened for reading: a regular file, or the
// regular file a link points to. Anything else (a folder, a FIFO, socket or device, a link that
// leads nowhere) is refused with NotAFile before it is opened: opening a FIFO can block, and
// opening a device can act on it.

#include "linux/resolved_path.h"
#include "linux/unique_fd.h"

#include <sys/stat.h>

namespace tavix {

struct OpenedFile {
    UniqueFd fd;
    struct stat st {};
};

// The stat of the regular file `source` is, or that its link points to, with the refusals of
// OpenRegularFile, without opening it.
struct stat RegularFileStat(const ResolvedPath& source);
// Opens the regular file `source` for reading. `checked` is RegularFileStat's answer when the
// caller has just asked for it.
OpenedFile OpenRegularFile(const ResolvedPath& source, const struct stat* checked = nullptr);
// The open of a file to read that OpenRegularFile and the copies ahead both make, with its
// guards; invalid, with errno set, when it fails. The caller still checks that what it opened is
// a regular file.
UniqueFd OpenForReading(int folderFd, const char* at, bool followLink);

} // namespace tavix
