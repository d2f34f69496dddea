#pragma once
// What the operations of LinuxFileSystem share: the drive map, the current directories, and the
// resolution of Windows paths onto host paths.

#include "linux/copies_ahead.h"
#include "linux/folder_names.h"
#include "linux/host_names.h"
#include "linux/linux_file_system.h"
#include "linux/mount_table.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavix {

// The names, folded, that the service was asked to make in a folder it made itself inside the
// open scope. The caller of a scope promises that nobody else fills such a folder meanwhile
// (file_system.h), so a name not among them is free without a look at the disk: a tree copy
// asks that of every folder and file it makes. A name removed again stays among them, which
// only sends its next check the long way.
using OwnNames = std::unordered_set<std::string>;

// A Windows path resolved onto the host. When the entry exists, `host` is its path as spelled on
// disk; otherwise the path of its folder as spelled on disk and the last name as the caller
// spelled it.
struct ResolvedPath {
    std::string_view windows; // the caller's path, for errors; valid while the call runs
    char letter = 'c';
    std::string host;
    std::size_t rootLength = 0; // host[0, rootLength) is the drive's host root
    bool exists = false;
    struct stat st {};   // lstat of the entry when it exists
    std::string spelled; // the last name as the caller spelled it, when that spelling was
                         // not on disk and another spelling of it was found
    // An open handle of the entry's folder, when a folder scope keeps one; the *at calls then
    // take AtPath() relative to it. AT_FDCWD otherwise, with AtPath() the whole host path.
    // Relative to a kept folder a link at the last component is never followed: the callers of
    // a scope list no links, so one found there was put in place of what they listed.
    int atFd = AT_FDCWD;
    // Keeps atFd open for as long as the path is used, even when the scope lets the folder go
    // meanwhile (to keep another), so that the number never comes to name another file.
    std::shared_ptr<const UniqueFd> atHandle;
    // In a folder that the open scope made: the names made in it since (OwnNames).
    std::shared_ptr<OwnNames> ownNames;
    // Relative to a kept root whose caller lists links to files as files (ScopeLinks::Followed).
    bool linksFollowed = false;

    bool IsRoot() const { return host.size() == rootLength; }
    // The host name of the last component ("" for a root).
    std::string_view Name() const {
        return IsRoot() ? std::string_view() : std::string_view(host).substr(NameOffset(host));
    }
    // The host folder that holds the entry.
    std::string Folder() const;
    // The entry's host path with the last name as the caller spelled it.
    std::string SpelledHost() const;
    // The Windows path as the file system spells it.
    std::string Canonical() const { return WindowsPathOf(letter, host, rootLength); }
    std::string Windows() const { return std::string(windows); }
    // The path the *at calls take with atFd: the last name alone when relative to a kept
    // folder. Valid while host is not changed.
    const char* AtPath() const {
        return atFd == AT_FDCWD ? host.c_str() : host.c_str() + NameOffset(host);
    }
    // Whether a link at the last component may be followed to what it points to.
    bool FollowsLastLink() const { return atFd == AT_FDCWD || linksFollowed; }
};

// A folder that a folder scope (file_system.h) has resolved once: the calls on names inside it
// look up only the name, relative to the handle. The service's own RmDir and Rename forget a
// folder they remove or move, with everything kept below it.
//
// A scope's roots are found by their whole host path, as any path is: the way to the start of a
// tree may pass through links. Every folder below a kept one is opened from it, one name at a
// time with O_NOFOLLOW, so a folder that someone swaps for a link while a tree routine runs is
// refused, or the folder kept before the swap is used; the link's target is never reached.
struct ScopedFolder {
    std::string windows; // the folder part of the callers' paths, or what read or made it
    char letter = 'c';
    std::size_t rootLength = 0;
    std::string host; // as spelled on disk
    // The handle its reading opened, or an O_PATH one: either serves *at calls.
    std::shared_ptr<const UniqueFd> fd;
    bool root = false; // a root of the scope: kept until the folder is removed or moved
    std::shared_ptr<OwnNames> ownNames; // when the scope made the folder
    // A root whose caller lists the links in it as what they point to (ScopeLinks::Followed);
    // the folders below it are still opened without following one.
    bool linksFollowed = false;
};

// The last folder read whose change time had settled, with every entry: the tree routines list
// each folder twice in a row (its subfolders, then its files), and the second reading of an
// unchanged folder can answer from the first. A change of the folder's entries changes its
// change time, and a settled one cannot come back (directory_stamp.h), so an equal change time
// means equal entries; only a link's type can change without it, and is looked at again.
struct ListingMemo {
    struct Entry {
        DirEntry entry;
        std::string hostName; // for a link, to look at what it points to now
    };
    bool valid = false;
    std::string host;
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec change {};
    std::string canonical;
    std::vector<Entry> entries;
};

struct LinuxFileSystem::State {
    explicit State(LinuxFileSystemOptions opts);

    // Re-reads the mount table when the kernel says it changed.
    void FollowMountTable();
    const DriveMapping* Drive(char letter) const;
    // Resolves a Windows path: each component exactly first, then without regard to case.
    // Throws when the drive is unknown or not ready, or when a folder on the way is missing;
    // the last component need not exist.
    ResolvedPath Resolve(const std::string& windowsPath);
    // The two halves of Resolve: the host path as spelled, without touching the disk; then
    // the lookup on disk, exactly first and then without regard to case.
    ResolvedPath Parse(const std::string& windowsPath);
    void Locate(ResolvedPath& r);
    std::optional<std::string> WindowsPath(std::string_view hostPath) const;
    std::string CurrentDirectoryOf(char letter) const;
    // Keeps a folder just read or made, under the Windows path it was read or made by, while a
    // scope is open; closes it otherwise. A folder kept as a root stays one.
    void KeepFolder(std::string windows, const ResolvedPath& folder, UniqueFd fd,
                    bool root = false);
    // Keeps a folder the service has just made, whose names it then knows (OwnNames).
    void KeepMadeFolder(std::string windows, const ResolvedPath& folder, UniqueFd fd);
    void KeepFolder(ScopedFolder folder);
    // Finds and keeps a root of the open scope (file_system.h, AddFolderScopeRoot); a root that
    // cannot be found is not kept, and the calls below it fail as they would outside a scope.
    void AddScopeRoot(const std::string& windowsRoot, ScopeLinks links);
    bool InScope() const { return scopeDepth > 0 && !scopeStale; }
    // The kept folder of exactly this Windows path inside a scope, or null.
    const ScopedFolder* KeptFolderOf(std::string_view windows) {
        return InScope() ? KeptFolder(windows) : nullptr;
    }
    // Opens the folder `windows` itself with `flags` inside a scope, from the nearest kept folder
    // on its way, each folder after that with O_NOFOLLOW; `folder` then describes it. Invalid
    // when no folder on its way is kept (or the path is not a plain one); the caller then goes
    // the whole way. Throws when a folder on the way is missing, is a file or is a link.
    UniqueFd OpenBelowKept(std::string_view windows, int flags, ResolvedPath& folder);
    // Lets go of every kept folder that is `host` or lies below it.
    void ForgetScopedFolders(std::string_view host);
    void EndScope();

    LinuxFileSystemOptions options;
    std::vector<DriveMapping> drives; // in letter order
    std::unique_ptr<MountWatch> watch;
    // A watch of its own for the runtime's event loop, which clears its mark by polling it.
    std::unique_ptr<MountWatch> drivesNotice;
    char currentLetter = 'c';
    std::string currentDirectory = "c:\\";
    std::string windowsDirectory;    // the default one, once made
    std::vector<char> copyBuffer;    // kept for the read/write copy, which needs a large buffer
    std::vector<char> listingBuffer; // kept for reading folders
    ListingMemo lastListing;
    FolderNames folderNames; // the case-insensitive lookups of names that are not exact
    CopiesAhead copiesAhead; // of the files the open scope's caller is about to copy
    int scopeDepth = 0;
    std::list<ScopedFolder> scopedFolders; // the most recently used first
    // Each kept folder by its Windows path (a view of the folder's own string), for the lookup
    // that every call inside a scope makes; and how many of them are no root.
    std::unordered_map<std::string_view, std::list<ScopedFolder>::iterator> keptByPath;
    std::size_t keptOthers = 0;
    bool scopeStale = false; // the drive map changed: keep and use no more

private:
    // Besides the roots, which stay.
    static constexpr std::size_t kScopedFolderLimit = 64;

    void LoadMountTable();
    ResolvedPath ParseAsSpelled(const std::string& windowsPath);
    // Parse of a path whose folder is kept (or can be kept now) by the open scope.
    bool ParseInScope(const std::string& windowsPath, ResolvedPath& r);
    // The kept folder of a Windows folder path, opened now from a kept folder on its way when
    // it is not kept yet; null when none on its way is kept.
    const ScopedFolder* ScopedFolderOf(std::string_view windowsFolder);
    // The kept folder of exactly this Windows path, made the most recently used; null if none.
    const ScopedFolder* KeptFolder(std::string_view windows);
    void DropKept(std::list<ScopedFolder>::iterator folder);
    void ResolveWithoutCase(ResolvedPath& r, std::size_t known,
                            const struct stat* lastFolder = nullptr);
};

} // namespace tavix
