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
// Inside a folder scope a folder met once is kept open, and a name in it is looked up relative
// to it: the kernel then walks one name, not the whole host path, for every file of a tree.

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
    if (scopeDepth > 0 && !scopeStale) {
        ResolvedPath r;
        if (ParseInScope(windowsPath, r))
            return r;
    }
    return ParseAsSpelled(windowsPath);
}

bool LinuxFileSystem::State::ParseInScope(const std::string& windowsPath, ResolvedPath& r) {
    // Only a plain path from a drive's root with a plain last name; anything else ("c:name",
    // "/" separators, "." and "..", a separator at the end) goes the whole way, which also
    // reports what is wrong with it.
    std::string_view path(windowsPath);
    if (path.size() < 4 || DesignatorLetter(path) == 0 || path[2] != '\\' ||
        path.find('/') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    const std::size_t separator = path.rfind('\\');
    std::string_view name = path.substr(separator + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const ScopedFolder* folder = ScopedFolderOf(path.substr(0, separator == 2 ? 3 : separator));
    if (folder == nullptr)
        return false;
    r.windows = windowsPath;
    r.letter = folder->letter;
    r.rootLength = folder->rootLength;
    r.host.reserve(folder->host.size() + 1 + name.size());
    r.host = folder->host;
    if (r.host.back() != '/')
        r.host += '/';
    AppendHostName(r.host, name);
    r.atFd = folder->fd.Get();
    return true;
}

const ScopedFolder* LinuxFileSystem::State::ScopedFolderOf(std::string_view windowsFolder) {
    for (auto it = scopedFolders.begin(); it != scopedFolders.end(); ++it) {
        if (it->windows == windowsFolder) {
            if (it != scopedFolders.begin())
                scopedFolders.splice(scopedFolders.begin(), scopedFolders, it);
            return &scopedFolders.front();
        }
    }
    // A folder is kept from its second call on: opening it costs as much as the walk to it that
    // it saves, which a folder of one file would never win back.
    auto met = std::find(metOnce.begin(), metOnce.end(), windowsFolder);
    if (met == metOnce.end()) {
        metOnce[nextMetOnce] = windowsFolder;
        nextMetOnce = (nextMetOnce + 1) % metOnce.size();
        return nullptr;
    }
    met->clear();
    // A folder that cannot be resolved or opened is not kept; the call then goes the whole way
    // and fails there as it would outside a scope.
    const std::string windows(windowsFolder);
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    ResolvedPath r;
    UniqueFd fd;
    try {
        r = ParseAsSpelled(windows);
        fd = UniqueFd(open(r.host.c_str(), kFlags));
        if (!fd && errno == ENOENT) {
            Locate(r);
            if (r.exists)
                fd = UniqueFd(open(r.host.c_str(), kFlags));
        }
    } catch (const Error&) {
        return nullptr;
    }
    if (!fd)
        return nullptr;
    KeepFolder(windows, r, std::move(fd));
    return &scopedFolders.front();
}

void LinuxFileSystem::State::KeepFolder(std::string windows, const ResolvedPath& folder,
                                        UniqueFd fd) {
    if (scopeDepth == 0 || scopeStale)
        return;
    auto kept = std::find_if(scopedFolders.begin(), scopedFolders.end(),
                             [&](const ScopedFolder& f) { return f.windows == windows; });
    if (kept != scopedFolders.end())
        scopedFolders.erase(kept);
    else if (scopedFolders.size() >= kScopedFolderLimit)
        scopedFolders.pop_back();
    scopedFolders.push_front(
        {std::move(windows), folder.letter, folder.rootLength, folder.host, std::move(fd)});
}

void LinuxFileSystem::State::EndScope() {
    scopedFolders.clear();
    metOnce.fill({});
    scopeStale = false;
}

void LinuxFileSystem::State::ForgetScopedFolders(std::string_view host) {
    // Without regard to case: a file system that ignores case (FAT) removes "SUB" when asked
    // for "sub", and forgetting a folder too many costs only its next lookup.
    scopedFolders.remove_if([host](const ScopedFolder& folder) {
        std::string_view kept(folder.host);
        if (host == "/")
            return true;
        const std::size_t end = kept.find('/', std::min(host.size(), kept.size()));
        return EqualsNoCase(kept.substr(0, end), host);
    });
    // A folder met once is known by its Windows path only; a new folder of its name is new.
    metOnce.fill({});
}

ResolvedPath LinuxFileSystem::State::ParseAsSpelled(const std::string& windowsPath) {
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
