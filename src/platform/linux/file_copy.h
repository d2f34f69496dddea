#pragma once
// Copying a file without ever leaving a partial one: the data goes into a hidden temporary file
// in the target folder, which takes the target's name only once it is complete. An existing
// target is therefore replaced by a whole copy or not at all, and a failure (a full disk, a read
// error) removes the temporary file and leaves the old target as it was.

#include "platform/linux/linux_state.h"
#include "platform/linux/unique_fd.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace tavix {

struct OpenedFile {
    UniqueFd fd;
    struct stat st {};
};

// Opens a regular file, or the regular file a link points to, for reading. Anything else (a
// folder, a FIFO, socket or device, a link that leads nowhere) is refused with NotAFile before
// it is opened: opening a FIFO can block, and opening a device can act on it.
OpenedFile OpenRegularFile(const ResolvedPath& source);

// Refuses, before anything is written, a target that a file copy must not replace: a folder or
// a link to one, a system file, a read-only file (as cp and Windows refuse it). A link to a file
// may be replaced: the link itself gives way to the copy, and the file it points to, which may
// lie outside the folder the user sees, is never written.
void CheckReplaceable(const ResolvedPath& target);

// A hidden temporary file in a folder, removed when it goes out of scope unless it was put in
// place.
class TemporaryFile {
public:
    // Made in the folder of `target`, relative to its kept folder where it has one.
    explicit TemporaryFile(const ResolvedPath& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Windows() const { return windows_; }
    // Closes the file; throws when the file system reports a failed write only now.
    void Finish();
    // Renames it onto `target` in one step, replacing what is there.
    void ReplaceOnto(const ResolvedPath& target);
    // Puts it at `target`; fails with Exists when anything is there.
    void PlaceAt(const std::string& target);

private:
    // The path the *at calls take with folderFd_.
    const char* AtPath() const;

    std::string path_;
    int folderFd_ = AT_FDCWD;
    std::string windows_;
    UniqueFd fd_;
    bool placed_ = false;
};

// Copies the data, the permission bits and the times of an open regular file into a temporary
// file and finishes it. `buffer` is kept by the caller for the read/write copy.
void CopyContents(const OpenedFile& source, TemporaryFile& target, std::vector<char>& buffer);

// Renames `from` to `to` unless something is at `to` (Exists), in one step where the file system
// can (renameat2 with RENAME_NOREPLACE). Returns false when `to` is on another file system.
bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& windowsPath, bool folder);

} // namespace tavix
