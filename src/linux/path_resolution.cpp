// Resolution of Windows paths onto host paths.
//
// Windows names are compared without regard to case; Linux names are not. A path is tried
// exactly first, with one lstat of the whole host path, which is what almost every call finds.
// Only when that fails are the components looked up one by one: each exactly first, then among
// the names of its folder for one equal without regard to case, taking the first in listing
// order (folder_names.h says how that stays fast in large folders).
// So an existing A.TXT is the target of a.txt, and a folder holding both a.txt and A.TXT still
// reaches each by its exact name.
//
// Inside a folder scope the folders worked in are kept open, and a name in one is looked up
// relative to it: the kernel then walks one name, not the whole host path, for every file of a
// tree. A folder below a kept one is opened from it, never through a link (kept_folders.h).

#include "linux/linux_state.h"
#include "linux/system_error.h"
#include "text/text.h"

#include <algorithm>
#include <cerrno>

namespace tavix {

ResolvedPath LinuxFileSystem::State::Resolve(const std::string& windowsPath) {
    ResolvedPath r = Parse(windowsPath);
    Locate(r);
    return r;
}

ResolvedPath LinuxFileSystem::State::Parse(const std::string& windowsPath) {
    FollowMountTable();
    if (kept.InScope()) {
        ResolvedPath r;
        if (ParseInScope(windowsPath, r))
            return r;
    }
    return ParseAsSpelled(windowsPath);
}

bool LinuxFileSystem::State::ParseInScope(const std::string& windowsPath, ResolvedPath& r) {
    // Only a plain path from a drive's root with a plain last name; anything else goes the whole
    // way, which also reports what is wrong with it.
    if (!IsPlainFromRoot(windowsPath))
        return false;
    const std::optional<FolderAndName> split = SplitLastName(windowsPath);
    if (!split)
        return false;
    const ScopedFolder* folder = kept.FindOrOpen(split->folder);
    if (folder == nullptr)
        return false;
    r.windows = windowsPath;
    r.letter = folder->letter;
    r.rootLength = folder->rootLength;
    r.host.reserve(folder->host.size() + 1 + split->name.size());
    r.host = folder->host;
    if (r.host.back() != '/')
        r.host += '/';
    AppendHostName(r.host, split->name);
    r.atFd = folder->fd->Get();
    r.atHandle = folder->fd;
    r.ownNames = folder->ownNames;
    r.linksFollowed = folder->linksFollowed;
    return true;
}

ResolvedPath LinuxFileSystem::State::ParseAsSpelled(const std::string& windowsPath) {
    char letter = DesignatorLetter(windowsPath);
    if (letter == 0)
        throw Error(ErrorKind::InvalidName, windowsPath, "no drive designator");
    const DriveMapping* drive = drives.Drive(letter);
    if (drive == nullptr)
        throw Error(ErrorKind::NotReady, windowsPath, "no such drive");

    std::string_view rest = std::string_view(windowsPath).substr(2);
    std::string combined;
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
        // "c:" and "c:name" are relative to the drive's current directory, as on Windows.
        combined = CurrentDirectoryOf(letter);
        if (!rest.empty())
            combined = JoinPath(combined, rest);
        rest = std::string_view(combined).substr(2);
    }

    ResolvedPath r;
    r.windows = windowsPath;
    r.letter = letter;
    r.rootLength = drive->hostRoot.size();
    r.host = HostPathBelow(drive->hostRoot, rest, windowsPath);
    return r;
}

void LinuxFileSystem::State::Locate(ResolvedPath& r) {
    if (fstatat(r.atFd, r.AtPath(), &r.st, AT_SYMLINK_NOFOLLOW) == 0) {
        r.exists = true;
        return;
    }
    int err = errno;
    if (err != ENOENT && err != ENOTDIR)
        ThrowSystemError(err, r.Windows(), "lstat");
    if (r.IsRoot())
        throw Error(ErrorKind::NotReady, r.Windows(), "the drive's folder is missing");

    // Most misses are a new name in a folder that exists as spelled: then only the last name
    // needs a search.
    std::string folder = r.Folder();
    struct stat st;
    if ((r.atFd == AT_FDCWD ? stat(folder.c_str(), &st) : fstat(r.atFd, &st)) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw Error(ErrorKind::NotADirectory, r.Windows(), "a file on the way");
        ResolveWithoutCase(r, folder.size(), &st);
        return;
    }
    err = errno;
    if (err == ENOTDIR)
        throw Error(ErrorKind::NotADirectory, r.Windows(), "a file on the way");
    if (err != ENOENT)
        ThrowSystemError(err, r.Windows(), "stat");
    std::string root = r.host.substr(0, r.rootLength);
    if (stat(root.c_str(), &st) != 0)
        throw Error(ErrorKind::NotReady, r.Windows(), "the drive's folder is missing");
    ResolveWithoutCase(r, r.rootLength);
}

void LinuxFileSystem::State::ResolveWithoutCase(ResolvedPath& r, std::size_t known,
                                                const struct stat* lastFolder) {
    // r.host[0, known) is a folder that exists as spelled; the names after it are looked up one
    // by one. The names are views into r.host, which is replaced only at the end. With
    // lastFolder, that folder holds the last name, which was just missed as spelled, and this is
    // its stat: neither is asked for again.
    std::string path = r.host.substr(0, known);
    std::size_t i = known;
    while (i < r.host.size()) {
        if (r.host[i] == '/') {
            ++i;
            continue;
        }
        std::size_t end = std::min(r.host.find('/', i), r.host.size());
        std::string_view name = std::string_view(r.host).substr(i, end - i);
        const bool last = end == r.host.size();
        i = end;

        const std::size_t folderLength = path.size();
        if (path.back() != '/')
            path += '/';
        path += name;
        const struct stat* folderStat = last ? lastFolder : nullptr;
        if (folderStat == nullptr) {
            if (lstat(path.c_str(), &r.st) == 0)
                continue;
            int err = errno;
            if (err == ENOTDIR)
                throw Error(ErrorKind::NotADirectory, r.Windows(), "a file on the way");
            if (err != ENOENT)
                ThrowSystemError(err, r.Windows(), "lstat");
        }
        if (Respell(r, path, folderLength, name, folderStat)) {
            if (last)
                r.spelled = std::string(name);
            continue;
        }
        if (!last)
            throw Error(ErrorKind::NotFound, r.Windows(), "a folder on the way is missing");
        r.host = std::move(path);
        r.exists = false;
        return;
    }
    r.host = std::move(path);
    r.exists = true;
}

bool LinuxFileSystem::State::Respell(ResolvedPath& r, std::string& path, std::size_t folderLength,
                                     std::string_view name, const struct stat* folderStat) {
    // The last name of a path relative to a kept folder is looked for through the folder's
    // handle, and found there, never by the whole path.
    const bool relative = folderStat != nullptr && r.atFd != AT_FDCWD;
    std::optional<std::string> match = folderNames.FindWithoutCase(
        path.substr(0, folderLength), name, folderStat, relative ? r.atFd : -1);
    if (!match)
        return false;
    const std::size_t nameAt = path.size() - name.size();
    path.replace(nameAt, std::string::npos, *match);
    const int found = relative ? fstatat(r.atFd, match->c_str(), &r.st, AT_SYMLINK_NOFOLLOW)
                               : lstat(path.c_str(), &r.st);
    if (found == 0)
        return true;
    path.replace(nameAt, std::string::npos, name); // it went away meanwhile
    return false;
}

UniqueFd LinuxFileSystem::State::OpenLocated(ResolvedPath& r, int flags) {
    flags |= r.FollowsLastLink() ? 0 : O_NOFOLLOW;
    UniqueFd fd(openat(r.atFd, r.AtPath(), flags));
    if (fd || errno != ENOENT)
        return fd;
    Locate(r);
    if (!r.exists) {
        errno = ENOENT;
        return fd;
    }
    return UniqueFd(openat(r.atFd, r.AtPath(), flags));
}

void LinuxFileSystem::State::AddScopeRoot(const std::string& windowsRoot, ScopeLinks links) {
    if (!kept.InScope())
        return;
    ResolvedPath r;
    UniqueFd fd;
    try {
        r = ParseAsSpelled(windowsRoot);
        fd = OpenLocated(r, O_PATH | O_DIRECTORY | O_CLOEXEC);
    } catch (const Error&) {
        return;
    }
    if (fd)
        kept.KeepRoot(windowsRoot, r, std::move(fd), links);
}

} // namespace tavix
