#pragma once
// Copying a file without ever leaving a partial one: the data goes into a temporary file in the
// target folder, which takes the target's name only once it is complete. An existing
// target is therefore replaced by a whole copy or not at all, and a failure (a full disk, a read
// error) removes the temporary file and leaves the old target as it was.

#include "linux/linux_state.h"
#include "linux/unique_fd.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace tavix {

struct OpenedFile {
    UniqueFd fd;
    struct stat st {};
};

// Whether the name of `r`, about to be made, is known to be free without a lookup of it on the
// disk: the folder's names, from its index or one reading of a small folder (folder_names.h),
// hold none like it. A copy or move into a folder asks for every new name, and a lookup of a
// missing name costs more than any other (the kernel makes and drops an entry for it each time)
// before the search of the folder that it needs all the same. When the name is not known to be
// free, the caller looks it up as any path.
struct NameCheck {
    bool free = false;
    bool folderTaken = false;
    struct stat folder {};
    // The folder's stat, when the check took it.
    const struct stat* Folder() const { return folderTaken ? &folder : nullptr; }
};
NameCheck CheckFreeName(const ResolvedPath& r, FolderNames& names);

// Opens a regular file, or the regular file a link points to, for reading. Anything else (a
// folder, a FIFO, socket or device, a link that leads nowhere) is refused with NotAFile before
// it is opened: opening a FIFO can block, and opening a device can act on it. `checked` is
// RegularFileStat's answer when the caller has just asked for it.
OpenedFile OpenRegularFile(const ResolvedPath& source, const struct stat* checked = nullptr);
// The stat of the regular file `source` is, or that its link points to, with the refusals of
// OpenRegularFile, without opening it.
struct stat RegularFileStat(const ResolvedPath& source);
// The open of a file to read that both make, with its guards; invalid, with errno set, when it
// fails. The caller still checks that what it opened is a regular file.
UniqueFd OpenForReading(int folderFd, const char* at, bool followLink);

// A file without a name in the folder `at` (relative to `folderFd`), where the file system
// can make one and reports every failed write before close, and the process can give it a
// name. Invalid otherwise; `unsupported` then says whether the folder's file system is the
// reason. `folder` is the folder's stat when the caller has just taken it.
UniqueFd OpenUnnamedFile(int folderFd, const char* at, const struct stat* folder,
                         bool& unsupported);

// Refuses, before anything is written, a target that a file copy must not replace: a folder or
// a link to one, a system file, a read-only file (as cp and Windows refuse it). A link to a file
// may be replaced: the link itself gives way to the copy, and the file it points to, which may
// lie outside the folder the user sees, is never written.
void CheckReplaceable(const ResolvedPath& target);

// The file a copy is written into before it takes the target's name. Where the file system can
// make a file without a name (O_TMPFILE) and can report no failed write only at close, it has
// none until it is complete: nothing of it is ever visible, and a failure, or a crash, leaves
// nothing behind. Elsewhere, and where the target exists (a link cannot replace it), it is a
// hidden file beside the target, removed when it goes out of scope unless it was put in place.
class TemporaryFile {
public:
    // Made in the folder of `target`, relative to its kept folder where it has one. `folder` is
    // that folder's stat when the caller has just taken it.
    explicit TemporaryFile(const ResolvedPath& target, const struct stat* folder = nullptr);
    // Takes over a complete file without a name (OpenUnnamedFile) made in the folder of
    // `target`.
    TemporaryFile(const ResolvedPath& target, UniqueFd unnamed);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Windows() const { return windows_; }
    // Puts the complete file at `target` in one step, replacing what is there.
    void ReplaceOnto(const ResolvedPath& target);
    // Puts the complete file at `target`; fails with Exists when anything is there.
    void PlaceAt(const ResolvedPath& target);

private:
    bool OpenUnnamed(const ResolvedPath& target, const struct stat* folder);
    void OpenNamed();
    // Gives the unnamed file the name `at` (relative to folderFd_); false when the name is taken.
    bool LinkAs(const char* at);
    // After the unnamed file took the target's name: closes it, and takes the name away again
    // when the close fails.
    void CloseLinked(const ResolvedPath& target);
    // Closes the file; throws when the file system reports a failed write only now.
    void Close();
    // The name of a named temporary file, as the *at calls take it with folderFd_.
    const char* AtPath() const;

    std::string folder_; // the target's host folder
    int folderFd_ = AT_FDCWD;
    std::string windows_;
    std::string path_; // the hidden name, once the file has one
    UniqueFd fd_;
    bool placed_ = false;
};

// Copies the data, the permission bits and the times of an open regular file into a temporary
// file. `buffer` is kept by the caller for the read/write copy.
void CopyContents(const OpenedFile& source, TemporaryFile& target, std::vector<char>& buffer);
// The same into the open file `to`; `windowsPath` names the copy in errors.
void CopyContents(const OpenedFile& source, int to, std::vector<char>& buffer,
                  const std::string& windowsPath);

// Renames `from` to `to` unless something is at `to` (Exists), in one step where the file system
// can (renameat2 with RENAME_NOREPLACE). Returns false when `to` is on another file system.
bool RenameWithoutReplacing(const std::string& from, const std::string& to,
                            const std::string& windowsPath, bool folder);
// The same with each name relative to a folder's handle (or AT_FDCWD), as the *at calls take it.
bool RenameWithoutReplacingAt(int fromFd, const char* from, int toFd, const char* to,
                              const std::string& windowsPath, bool folder);

} // namespace tavix
