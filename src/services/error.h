#pragma once
// The one error type of the services.
//
// Every failing platform operation (a file-system call, a control that cannot read its folder,
// the walker's depth limit) throws an Error. We throw rather than return codes because the
// commands are written as "a failing step goes to the command's handler": a command catches
// Error at the steps where its behaviour says so and carries on where it says. Routines below
// the commands catch nothing. The user never sees an Error's text; every message the user sees
// is fixed by the command that catches it. Describe() is for developers only.

#include <stdexcept>
#include <string>

namespace tavix {

enum class ErrorKind {
    NotFound,       // the path, or one of its folders, is not there
    Exists,         // the target of a create or rename is already there
    AccessDenied,   // permission refused
    NotReady,       // the drive has no disk, or is not mounted
    InUse,          // busy
    WriteProtected, // read-only file system
    DiskFull,       // no space left
    InvalidName,    // a name the file system cannot hold (too long, empty, a separator at the end)
    NotEmpty,       // a folder to remove still holds entries
    NotAFile,       // a directory, device, FIFO or socket where a regular file is needed
    NotADirectory,  // a file where a folder is needed
    OutOfRange,     // an index or a limit (the walker's depth) was exceeded
    Io,             // a read or write error of the device
    Stopped,        // the user asked the work to stop (services/work_progress.h); no failure
    Other,
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& path, const std::string& detail = {});

    ErrorKind Kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// The developer's text of an error: kind, path and detail in one line.
std::string Describe(ErrorKind kind, const std::string& path, const std::string& detail);
const char* KindName(ErrorKind kind);

// Maps an errno value of a failed system call to its kind.
ErrorKind KindFromErrno(int err);

} // namespace tavix
