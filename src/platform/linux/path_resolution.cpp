// Resolution of Windows paths onto host paths.
//
// Windows names are compared without regard to case; Linux names are not. A path is tried
// exactly first, with one lstat of the whole host path, which is what almost every call finds.
// Only when that fails are the components looked up one by one: each exactly first, then among
// the names of its folder for one equal without regard to case, taking the first in listing
// order (folder_names.h says how that stays fast in large folders).
// So an existing A.TXT is the target of a.txt, and a folder holding both a.txt and A.TXT still
// reaches each by its exact name.

#include "platform/linux/linux_state.h"
#include "platform/linux/system_error.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>

namespace tavix {

std::string ResolvedPath::Folder() const {
    if (IsRoot())
        return host;
    return host.substr(0, std::max(NameOffset(host) - 1, rootLength));
}

std::string ResolvedPath::SpelledHost() const {
    if (spelled.empty())
        return host;
    return host.substr(0, NameOffset(host)) + spelled;
}

ResolvedPath LinuxFileSystem::State::Resolve(const std::string& windowsPath) {
    ResolvedPath r = Parse(windowsPath);
    Locate(r);
    return r;
}

ResolvedPath LinuxFileSystem::State::Parse(const std::string& windowsPath) {
    FollowMountTable();
    char letter = DesignatorLetter(windowsPath);
    if (letter == 0)
        throw Error(ErrorKind::InvalidName, windowsPath, "no drive designator");
    const DriveMapping* drive = Drive(letter);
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
    if (lstat(r.host.c_str(), &r.st) == 0) {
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
    if (stat(folder.c_str(), &st) == 0) {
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
    const struct stat* folderStat = nullptr;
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
        const std::size_t nameAt = path.size();
        path += name;
        if (lastFolder != nullptr && last) {
            folderStat = lastFolder;
        } else {
            if (lstat(path.c_str(), &r.st) == 0)
                continue;
            int err = errno;
            if (err == ENOTDIR)
                throw Error(ErrorKind::NotADirectory, r.Windows(), "a file on the way");
            if (err != ENOENT)
                ThrowSystemError(err, r.Windows(), "lstat");
        }

        std::optional<std::string> match =
            folderNames.FindWithoutCase(path.substr(0, folderLength), name, folderStat);
        if (match) {
            path.replace(nameAt, std::string::npos, *match);
            if (lstat(path.c_str(), &r.st) == 0) {
                if (last)
                    r.spelled = std::string(name);
                continue;
            }
            path.replace(nameAt, std::string::npos, name); // it went away meanwhile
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

} // namespace tavix
