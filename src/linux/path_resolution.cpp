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
// tree. A folder below a kept one is opened from it, never through a link (linux_state.h).

#include "linux/linux_state.h"
#include "linux/system_error.h"
#include "text/text.h"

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
    r.atFd = folder->fd->Get();
    r.atHandle = folder->fd;
    r.ownNames = folder->ownNames;
    r.linksFollowed = folder->linksFollowed;
    return true;
}

const ScopedFolder* LinuxFileSystem::State::KeptFolder(std::string_view windows) {
    auto found = keptByPath.find(windows);
    if (found == keptByPath.end())
        return nullptr;
    if (found->second != scopedFolders.begin())
        scopedFolders.splice(scopedFolders.begin(), scopedFolders, found->second);
    return &scopedFolders.front();
}

void LinuxFileSystem::State::DropKept(std::list<ScopedFolder>::iterator folder) {
    keptByPath.erase(folder->windows);
    if (!folder->root)
        --keptOthers;
    scopedFolders.erase(folder);
}

const ScopedFolder* LinuxFileSystem::State::ScopedFolderOf(std::string_view windowsFolder) {
    if (const ScopedFolder* kept = KeptFolder(windowsFolder))
        return kept;
    // Opening the folder from its kept parent costs one name's lookup, less than the whole
    // path that a call in it would walk otherwise.
    ResolvedPath folder;
    UniqueFd fd = OpenBelowKept(windowsFolder, O_PATH | O_DIRECTORY | O_CLOEXEC, folder);
    if (!fd)
        return nullptr;
    KeepFolder(std::string(windowsFolder), folder, std::move(fd));
    return &scopedFolders.front();
}

namespace {

[[noreturn]] void ThrowOpenBelowKept(int err, std::string_view windows) {
    const std::string path(windows);
    if (err == ENOENT)
        throw Error(ErrorKind::NotFound, path, "a folder on the way is missing");
    // O_NOFOLLOW | O_DIRECTORY refuses a link with ENOTDIR, or ELOOP on some kernels.
    if (err == ENOTDIR || err == ELOOP)
        throw Error(ErrorKind::NotADirectory, path, "a file or a link on the way inside a tree");
    ThrowSystemError(err, path, "openat");
}

} // namespace

UniqueFd LinuxFileSystem::State::OpenBelowKept(std::string_view windows, int flags,
                                               ResolvedPath& folder) {
    if (!InScope() || windows.size() < 3 || DesignatorLetter(windows) == 0 || windows[2] != '\\' ||
        windows.find('/') != std::string_view::npos || windows.find('\0') != std::string_view::npos)
        return {};
    // The names below the nearest kept folder on the way, the last one first.
    std::vector<std::string_view> names;
    std::string_view at = windows;
    const ScopedFolder* base = KeptFolder(at);
    while (base == nullptr) {
        if (at.size() <= 3)
            return {}; // the drive's root, not kept
        const std::size_t separator = at.rfind('\\');
        std::string_view name = at.substr(separator + 1);
        if (name.empty() || name == "." || name == "..")
            return {};
        names.push_back(name);
        at = at.substr(0, separator == 2 ? 3 : separator);
        base = KeptFolder(at);
    }
    // Held for the whole walk down: keeping the folders on the way may let the base go.
    const std::shared_ptr<const UniqueFd> handle = base->fd;
    folder.windows = windows;
    folder.letter = base->letter;
    folder.rootLength = base->rootLength;
    folder.host = base->host;
    folder.exists = true;
    if (names.empty()) {
        UniqueFd fd(openat(handle->Get(), ".", flags));
        if (!fd)
            ThrowOpenBelowKept(errno, windows);
        return fd;
    }

    std::string prefix(at);
    std::vector<ScopedFolder> onTheWay;
    int current = handle->Get();
    UniqueFd fd;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const bool last = name + 1 == names.rend();
        const int how =
            (last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW | O_DIRECTORY;
        std::string hostName;
        AppendHostName(hostName, *name);
        UniqueFd next(openat(current, hostName.c_str(), how));
        if (!next && errno == ENOENT) {
            // Another spelling of the name, looked for through the folder's handle.
            std::optional<std::string> match =
                folderNames.FindWithoutCase(folder.host, hostName, nullptr, current);
            if (match) {
                hostName = std::move(*match);
                next = UniqueFd(openat(current, hostName.c_str(), how));
            } else {
                errno = ENOENT;
            }
        }
        if (!next)
            ThrowOpenBelowKept(errno, windows);
        folder.host = HostChildPath(folder.host, hostName);
        if (prefix.back() != '\\')
            prefix += '\\';
        prefix += *name;
        if (last) {
            fd = std::move(next);
            break;
        }
        current = next.Get();
        onTheWay.push_back({prefix, folder.letter, folder.rootLength, folder.host,
                            std::make_shared<const UniqueFd>(std::move(next)), false, nullptr});
    }
    // The folders on the way are kept too: the walk goes on below them.
    for (ScopedFolder& kept : onTheWay)
        KeepFolder(std::move(kept));
    return fd;
}

void LinuxFileSystem::State::AddScopeRoot(const std::string& windowsRoot, ScopeLinks links) {
    if (!InScope())
        return;
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    ResolvedPath r;
    UniqueFd fd;
    try {
        r = ParseAsSpelled(windowsRoot);
        fd = UniqueFd(open(r.host.c_str(), kFlags));
        if (!fd && errno == ENOENT) {
            Locate(r);
            if (r.exists)
                fd = UniqueFd(open(r.host.c_str(), kFlags));
        }
    } catch (const Error&) {
        return;
    }
    if (!fd)
        return;
    // The walk names the folders below a root as the file system spells them.
    auto handle = std::make_shared<const UniqueFd>(std::move(fd));
    const bool followed = links == ScopeLinks::Followed;
    const std::string canonical = r.Canonical();
    if (canonical != windowsRoot)
        KeepFolder({canonical, r.letter, r.rootLength, r.host, handle, true, nullptr, followed});
    KeepFolder({windowsRoot, r.letter, r.rootLength, r.host, handle, true, nullptr, followed});
}

void LinuxFileSystem::State::KeepFolder(std::string windows, const ResolvedPath& folder,
                                        UniqueFd fd, bool root) {
    KeepFolder({std::move(windows), folder.letter, folder.rootLength, folder.host,
                std::make_shared<const UniqueFd>(std::move(fd)), root, nullptr});
}

void LinuxFileSystem::State::KeepMadeFolder(std::string windows, const ResolvedPath& folder,
                                            UniqueFd fd) {
    KeepFolder({std::move(windows), folder.letter, folder.rootLength, folder.host,
                std::make_shared<const UniqueFd>(std::move(fd)), false,
                std::make_shared<OwnNames>()});
}

void LinuxFileSystem::State::KeepFolder(ScopedFolder folder) {
    if (!InScope())
        return;
    auto kept = keptByPath.find(folder.windows);
    if (kept != keptByPath.end()) {
        // A root named once more follows links only if both namings let it; a root kept again
        // by a reading keeps what its naming said.
        const ScopedFolder& before = *kept->second;
        if (before.root)
            folder.linksFollowed = before.linksFollowed && (!folder.root || folder.linksFollowed);
        folder.root = folder.root || before.root;
        if (!folder.ownNames)
            folder.ownNames = std::move(kept->second->ownNames);
        DropKept(kept->second);
    }
    scopedFolders.push_front(std::move(folder));
    keptByPath.emplace(scopedFolders.front().windows, scopedFolders.begin());
    if (!scopedFolders.front().root)
        ++keptOthers;
    // The least recently used folder that is no root goes; a root stays until it is removed.
    if (keptOthers <= kScopedFolderLimit)
        return;
    for (auto it = scopedFolders.end(); it != scopedFolders.begin();) {
        --it;
        if (!it->root) {
            DropKept(it);
            return;
        }
    }
}

void LinuxFileSystem::State::EndScope() {
    copiesAhead.Stop();
    keptByPath.clear();
    scopedFolders.clear();
    keptOthers = 0;
    scopeStale = false;
}

void LinuxFileSystem::State::ForgetScopedFolders(std::string_view host) {
    // Without regard to case: a file system that ignores case (FAT) removes "SUB" when asked
    // for "sub", and forgetting a folder too many costs only its next lookup.
    for (auto it = scopedFolders.begin(); it != scopedFolders.end();) {
        std::string_view kept(it->host);
        const std::size_t end = kept.find('/', std::min(host.size(), kept.size()));
        auto next = std::next(it);
        if (host == "/" || EqualsNoCase(kept.substr(0, end), host))
            DropKept(it);
        it = next;
    }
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

        // The last name of a path relative to a kept folder is looked for through the folder's
        // handle, and found there, never by the whole path.
        const bool relative = folderStat != nullptr && r.atFd != AT_FDCWD;
        std::optional<std::string> match = folderNames.FindWithoutCase(
            path.substr(0, folderLength), name, folderStat, relative ? r.atFd : -1);
        if (match) {
            path.replace(nameAt, std::string::npos, *match);
            const int found = relative ? fstatat(r.atFd, match->c_str(), &r.st, AT_SYMLINK_NOFOLLOW)
                                       : lstat(path.c_str(), &r.st);
            if (found == 0) {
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
