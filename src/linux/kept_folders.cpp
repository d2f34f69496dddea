#include "linux/kept_folders.h"

#include "linux/descriptors.h"
#include "linux/host_names.h"
#include "linux/system_error.h"
#include "text/text.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace tavix {

namespace {

// A kept folder that is no root, on the drive `folder` describes, at `host`.
ScopedFolder FolderOf(std::string windows, const ResolvedPath& folder, std::string host,
                      std::shared_ptr<const UniqueFd> fd) {
    ScopedFolder kept;
    kept.windows = std::move(windows);
    kept.letter = folder.letter;
    kept.rootLength = folder.rootLength;
    kept.host = std::move(host);
    kept.fd = std::move(fd);
    return kept;
}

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

bool IsPlainFromRoot(std::string_view path) {
    return path.size() >= 3 && DesignatorLetter(path) != 0 && path[2] == '\\' &&
           path.find('/') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

std::optional<FolderAndName> SplitLastName(std::string_view plainPath) {
    const std::size_t separator = plainPath.rfind('\\');
    if (separator == std::string_view::npos)
        return std::nullopt;
    std::string_view name = plainPath.substr(separator + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    // The folder of a name right below the root is the root, "\" included.
    return FolderAndName{plainPath.substr(0, separator == 2 ? 3 : separator), name};
}

bool KeptFolders::Begin() {
    if (depth_++ > 0)
        return false;
    mostOthers_ = std::clamp(FreeDescriptors() / 4, kFewestKept, kMostKept);
    return true;
}

bool KeptFolders::End() {
    if (depth_ == 0 || --depth_ > 0)
        return false;
    byPath_.clear();
    byHost_.clear();
    hostsIndexed_ = false;
    folders_.clear();
    others_ = 0;
    stale_ = false;
    return true;
}

const ScopedFolder* KeptFolders::Find(std::string_view windows) {
    return InScope() ? Lookup(windows) : nullptr;
}

const ScopedFolder* KeptFolders::Lookup(std::string_view windows) {
    // The calls of a routine come folder by folder: most are in the folder used last.
    if (!folders_.empty() && folders_.front().windows == windows)
        return &folders_.front();
    auto found = byPath_.find(windows);
    if (found == byPath_.end())
        return nullptr;
    if (found->second != folders_.begin())
        folders_.splice(folders_.begin(), folders_, found->second);
    return &folders_.front();
}

const ScopedFolder* KeptFolders::FindOrOpen(std::string_view windowsFolder) {
    if (const ScopedFolder* kept = Find(windowsFolder))
        return kept;
    // Opening the folder from its kept parent costs one name's lookup, less than the whole
    // path that a call in it would walk otherwise.
    ResolvedPath folder;
    UniqueFd fd = OpenBelow(windowsFolder, O_PATH | O_DIRECTORY | O_CLOEXEC, folder);
    if (!fd)
        return nullptr;
    KeepOpened(windowsFolder, std::move(folder), std::move(fd));
    return &folders_.front();
}

UniqueFd KeptFolders::OpenBelow(std::string_view windows, int flags, ResolvedPath& folder) {
    if (!InScope() || !IsPlainFromRoot(windows))
        return {};
    std::string_view base;
    std::vector<std::string_view> below;
    const ScopedFolder* kept = NearestOnTheWay(windows, base, below);
    if (kept == nullptr)
        return {};
    // Held for the whole walk down: keeping the folders on the way may let the base go.
    const std::shared_ptr<const UniqueFd> handle = kept->fd;
    folder.windows = windows;
    folder.letter = kept->letter;
    folder.rootLength = kept->rootLength;
    // Room for the names below, so that each step appends in place.
    folder.host.reserve(kept->host.size() + 2 * (windows.size() - base.size()));
    folder.host = kept->host;
    folder.exists = true;
    if (below.empty()) {
        UniqueFd fd(openat(handle->Get(), ".", flags));
        if (!fd)
            ThrowOpenBelowKept(errno, windows);
        return fd;
    }
    return WalkDown(handle->Get(), base, below, flags, folder);
}

UniqueFd KeptFolders::WalkDown(int from, std::string_view base,
                               const std::vector<std::string_view>& below, int flags,
                               ResolvedPath& folder) {
    // Every name but the last is a folder on the way, kept too, since the walk goes on below it.
    std::string prefix;
    std::vector<ScopedFolder> onTheWay;
    int current = from;
    for (std::size_t i = below.size() - 1; i > 0; --i) {
        UniqueFd next = OpenStep(current, below[i], O_PATH | O_DIRECTORY | O_CLOEXEC, folder);
        if (prefix.empty())
            prefix = base;
        if (prefix.back() != '\\')
            prefix += '\\';
        prefix += below[i];
        current = next.Get();
        onTheWay.push_back(FolderOf(prefix, folder, folder.host,
                                    std::make_shared<const UniqueFd>(std::move(next))));
    }
    UniqueFd fd = OpenStep(current, below.front(), flags, folder);
    for (ScopedFolder& passed : onTheWay)
        Keep(std::move(passed));
    return fd;
}

const ScopedFolder* KeptFolders::NearestOnTheWay(std::string_view windows, std::string_view& base,
                                                 std::vector<std::string_view>& below) {
    base = windows;
    const ScopedFolder* kept = Lookup(base);
    while (kept == nullptr) {
        const std::optional<FolderAndName> split = SplitLastName(base);
        if (!split)
            return nullptr; // the drive's root, not kept, or a name that goes the whole way
        below.push_back(split->name);
        base = split->folder;
        kept = Lookup(base);
    }
    return kept;
}

UniqueFd KeptFolders::OpenStep(int folderFd, std::string_view name, int flags,
                               ResolvedPath& folder) {
    const int how = flags | O_NOFOLLOW | O_DIRECTORY;
    std::string hostName;
    AppendHostName(hostName, name);
    UniqueFd next(openat(folderFd, hostName.c_str(), how));
    if (!next && errno == ENOENT) {
        // Another spelling of the name, looked for through the folder's handle.
        std::optional<std::string> match =
            names_.FindWithoutCase(folder.host, hostName, nullptr, folderFd);
        if (match) {
            hostName = std::move(*match);
            next = UniqueFd(openat(folderFd, hostName.c_str(), how));
        } else {
            errno = ENOENT;
        }
    }
    if (!next)
        ThrowOpenBelowKept(errno, folder.windows);
    if (folder.host.back() != '/')
        folder.host += '/';
    folder.host += hostName;
    return next;
}

void KeptFolders::KeepOpened(std::string_view windows, ResolvedPath&& folder, UniqueFd fd) {
    if (!InScope())
        return;
    Keep(FolderOf(std::string(windows), folder, std::move(folder.host),
                  std::make_shared<const UniqueFd>(std::move(fd))));
}

void KeptFolders::KeepMade(std::string_view windows, ResolvedPath&& folder, UniqueFd fd) {
    if (!InScope())
        return;
    ScopedFolder made = FolderOf(std::string(windows), folder, std::move(folder.host),
                                 std::make_shared<const UniqueFd>(std::move(fd)));
    made.ownNames = std::make_shared<OwnNames>();
    Keep(std::move(made));
}

void KeptFolders::KeepRoot(const std::string& windowsRoot, const ResolvedPath& root, UniqueFd fd,
                           ScopeLinks links) {
    ScopedFolder kept =
        FolderOf(windowsRoot, root, root.host, std::make_shared<const UniqueFd>(std::move(fd)));
    kept.root = true;
    kept.linksFollowed = links == ScopeLinks::Followed;
    // The walk names the folders below a root as the file system spells them.
    const std::string canonical = root.Canonical();
    if (canonical != windowsRoot) {
        ScopedFolder spelled = kept;
        spelled.windows = canonical;
        Keep(std::move(spelled));
    }
    Keep(std::move(kept));
}

void KeptFolders::Keep(ScopedFolder folder) {
    if (!InScope())
        return;
    auto kept = byPath_.find(folder.windows);
    if (kept != byPath_.end()) {
        // A root named once more follows links only if both namings let it; a root kept again
        // by a reading keeps what its naming said.
        ScopedFolder& before = *kept->second;
        if (before.root)
            folder.linksFollowed = before.linksFollowed && (!folder.root || folder.linksFollowed);
        folder.root = folder.root || before.root;
        if (!folder.ownNames)
            folder.ownNames = std::move(before.ownNames);
        if (folder.host == before.host && folder.letter == before.letter &&
            folder.rootLength == before.rootLength) {
            // The same folder kept again, as every reading of a kept folder keeps it: its entry
            // takes the new handle and comes first, and its paths and index entries stay.
            if (folder.root && !before.root)
                --others_;
            before.fd = std::move(folder.fd);
            before.root = folder.root;
            before.linksFollowed = folder.linksFollowed;
            before.ownNames = std::move(folder.ownNames);
            folders_.splice(folders_.begin(), folders_, kept->second);
            return;
        }
        Drop(kept->second);
    }
    folders_.push_front(std::move(folder));
    byPath_.emplace(folders_.front().windows, folders_.begin());
    if (hostsIndexed_)
        IndexHost(folders_.begin());
    if (!folders_.front().root)
        ++others_;
    // The least recently used folder that is no root goes; a root stays until it is removed.
    if (others_ <= mostOthers_)
        return;
    for (auto it = folders_.end(); it != folders_.begin();) {
        --it;
        if (!it->root) {
            Drop(it);
            return;
        }
    }
}

void KeptFolders::Drop(Folders::iterator folder) {
    byPath_.erase(folder->windows);
    if (hostsIndexed_)
        byHost_.erase(folder->hostEntry);
    if (!folder->root)
        --others_;
    folders_.erase(folder);
}

void KeptFolders::IndexHost(Folders::iterator folder) {
    if (folder->foldedHost.empty())
        folder->foldedHost = FoldCase(folder->host);
    folder->hostEntry = byHost_.emplace(folder->foldedHost, folder);
}

void KeptFolders::IndexHosts() {
    if (hostsIndexed_)
        return;
    for (auto it = folders_.begin(); it != folders_.end(); ++it)
        IndexHost(it);
    hostsIndexed_ = true;
}

void KeptFolders::Forget(std::string_view host) {
    if (host == "/") {
        while (!folders_.empty())
            Drop(folders_.begin());
        return;
    }
    // Without regard to case: a file system that ignores case (FAT) removes "SUB" when asked
    // for "sub", and forgetting a folder too many costs only its next lookup. The folder itself
    // is one key; what lies below it is the run of keys that begin with its path and "/". One
    // search finds each: the keys of a deep walk share long beginnings, and every comparison
    // reads them.
    IndexHosts();
    std::string key = FoldCase(host);
    std::vector<Folders::iterator> gone;
    for (auto it = byHost_.lower_bound(key); it != byHost_.end() && it->first == key; ++it)
        gone.push_back(it->second);
    key += '/';
    for (auto it = byHost_.lower_bound(key); it != byHost_.end() && it->first.starts_with(key);
         ++it)
        gone.push_back(it->second);
    for (Folders::iterator folder : gone)
        Drop(folder);
}

} // namespace tavix
