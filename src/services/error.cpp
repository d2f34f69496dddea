/*
 * Turns failures into a kind and one line of text. KindFromErrno sorts the errno of a system call
 * into an ErrorKind; the Error constructor has Describe compose the what() text, which opens with
 * the words of KindName. The kind is also kept by itself, so that a catcher can branch on it
 * without reading the text.
 */
#include "services/error.h"

#include <cerrno>

namespace tavix {

Error::Error(ErrorKind kind, const std::string& path, const std::string& detail)
    : std::runtime_error(Describe(kind, path, detail)), kind_(kind) {}

const char* KindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::NotFound:
        return "not found";
    case ErrorKind::Exists:
        return "exists";
    case ErrorKind::AccessDenied:
        return "access denied";
    case ErrorKind::NotReady:
        return "not ready";
    case ErrorKind::InUse:
        return "in use";
    case ErrorKind::WriteProtected:
        return "write protected";
    case ErrorKind::DiskFull:
        return "disk full";
    case ErrorKind::InvalidName:
        return "invalid name";
    case ErrorKind::NotEmpty:
        return "not empty";
    case ErrorKind::NotAFile:
        return "not a file";
    case ErrorKind::NotADirectory:
        return "not a directory";
    case ErrorKind::OutOfRange:
        return "out of range";
    case ErrorKind::Io:
        return "i/o error";
    case ErrorKind::Stopped:
        return "stopped";
    case ErrorKind::Other:
        return "error";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "error";
}

// Empty parts leave no punctuation behind: NotFound with path "a.txt" and detail "open" gives "not
// found: a.txt (open)", and with neither just "not found".
std::string Describe(ErrorKind kind, const std::string& path, const std::string& detail) {
    std::string text = KindName(kind);
    if (!path.empty())
        text += ": " + path;
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

ErrorKind KindFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return ErrorKind::NotFound;
    case EEXIST:
        return ErrorKind::Exists;
    case EACCES:
    case EPERM:
        return ErrorKind::AccessDenied;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return ErrorKind::NotReady;
    case EBUSY:
    case ETXTBSY:
        return ErrorKind::InUse;
    case EROFS:
        return ErrorKind::WriteProtected;
    // A spent quota and a file grown too large count as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrorKind::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
        return ErrorKind::InvalidName;
    case ENOTEMPTY:
        return ErrorKind::NotEmpty;
    case EISDIR:
        return ErrorKind::NotAFile;
    case ENOTDIR:
        return ErrorKind::NotADirectory;
    case EIO:
        return ErrorKind::Io;
    // 0 and every code not listed end here.
    default:
        return ErrorKind::Other;
    }
}

} // namespace tavix
