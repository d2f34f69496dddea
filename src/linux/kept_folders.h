#pragma once
// The folders a folder scope (file_system.h) keeps open while it lasts: a call on a name inside
// one looks up only the name, relative to the folder's handle. The service's own RmDir and Rename
// forget a folder they remove or move, with everything kept below it.
//
// A scope's roots are found by their whole host path, as any path is: the way to the start of a
// tree may pass through links. Every folder below a kept one is opened from it, one name at a
// time with O_NOFOLLOW, so a folder that someone swaps for a link while a tree routine runs is
// refused, or the folder kept before the swap is used; the link's target is never reached.

#include "linux/folder_names.h"
#include "linux/resolved_path.h"
#include "linux/unique_fd.h"
#include "services/file_system.h"
#include "text/text.h"

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix {

// A folder that a folder scope has resolved once.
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
    // `host` folded, the key under which a removal finds it with what lies below it; empty
    // until a removal in the scope needs it.
    std::string foldedHost;
    // Its entry in that index, once there, so that letting it go searches nothing.
    std::multimap<std::string_view, std::list<ScopedFolder>::iterator>::iterator hostEntry;
};

// Whether a Windows path is a plain one from a drive's root: a designator, "\" and names
// separated by "\" alone, without a NUL. Only such paths find kept folders; any other ("c:name",
// "/" separators) goes the whole way, which also reports what is wrong with it.
bool IsPlainFromRoot(std::string_view path);
// A plain path's folder and last name; none for a root, or when the last name is empty, "." or
// "..".
struct FolderAndName {
    std::string_view folder;
    std::string_view name;
};
std::optional<FolderAndName> SplitLastName(std::string_view plainPath);

class KeptFolders {
public:
    // The lookups without case on the way down from a kept folder go through `names`.
    explicit KeptFolders(FolderNames& names) : names_(names) {}

    // Scopes nest: the folders are kept from the first Begin until the last End. The first sets
    // how many folders besides the roots may be kept, each holding a descriptor: at most 256,
    // more than a walk is deep (200 levels below its start), so that a chain as deep as a walk
    // goes stays kept whole and its removal from the bottom up finds every parent; and at most a
    // quarter of the descriptors the process has free then, so that a low limit (ulimit -n)
    // leaves the command's own calls room. A folder let go is opened again from a kept one.
    // True for the outermost.
    bool Begin();
    // Ends one scope; true when it was the outermost, and every kept folder was let go.
    bool End();
    // Whether a scope is open and may keep and use folders.
    bool InScope() const { return depth_ > 0 && !stale_; }
    // The drive map changed: a kept folder's drive may now be another one, or none. The kept
    // handles stay open until the scope ends, since a call under way may be using one, but none
    // is used or kept any more. Outside a scope nothing is kept, so a change then costs the next
    // scope nothing.
    void DrivesChanged() { stale_ = depth_ > 0; }

    // The kept folder of exactly this Windows path inside a scope, made the most recently used;
    // null if none.
    const ScopedFolder* Find(std::string_view windows);
    // The kept folder of a Windows folder path inside a scope, opened now from a kept folder on
    // its way when it is not kept yet; null when none on its way is kept.
    const ScopedFolder* FindOrOpen(std::string_view windowsFolder);
    // Opens the folder `windows` itself with `flags` inside a scope, from the nearest kept folder
    // on its way, each folder after that with O_NOFOLLOW, and keeps the folders on the way;
    // `folder` then describes it. Invalid when no folder on its way is kept (or the path is not a
    // plain one); the caller then goes the whole way. Throws when a folder on the way is missing,
    // is a file or is a link.
    UniqueFd OpenBelow(std::string_view windows, int flags, ResolvedPath& folder);

    // Keeps a folder just read or opened, under the Windows path it was read or opened by, while
    // a scope is open; closes it otherwise. A folder kept as a root stays one. Both take the
    // host path out of `folder`.
    void KeepOpened(std::string_view windows, ResolvedPath&& folder, UniqueFd fd);
    // Keeps a folder the service has just made, whose names it then knows (OwnNames).
    void KeepMade(std::string_view windows, ResolvedPath&& folder, UniqueFd fd);
    // Keeps a root of the scope, found as `root`, under the path its caller named it by and
    // under the one the file system spells, by which the walk names the folders below it.
    void KeepRoot(const std::string& windowsRoot, const ResolvedPath& root, UniqueFd fd,
                  ScopeLinks links);
    // Lets go of every kept folder that is `host` or lies below it.
    void Forget(std::string_view host);

private:
    using Folders = std::list<ScopedFolder>;
    // Besides the roots, which stay.
    static constexpr std::size_t kMostKept = 256;
    static constexpr std::size_t kFewestKept = 2;

    // Find without the test of the scope, for the calls already inside one.
    const ScopedFolder* Lookup(std::string_view windows);
    // The nearest kept folder on the way to `windows` (itself included), with its path as
    // `base` and the names below it in `below`, the last one first; null when none is kept.
    const ScopedFolder* NearestOnTheWay(std::string_view windows, std::string_view& base,
                                        std::vector<std::string_view>& below);
    // Opens the folder `base` + `below` from the open folder `from`, which `base` names, one
    // name after the other, the last one (below.front()) with `flags`; `folder` describes `from`,
    // and then what it opened.
    UniqueFd WalkDown(int from, std::string_view base, const std::vector<std::string_view>& below,
                      int flags, ResolvedPath& folder);
    // Opens the Windows name `name` in the open folder `folderFd`, which `folder` describes, with
    // `flags` and never through a link: as spelled first, then by another spelling of it.
    // `folder` then describes what it opened. Throws as OpenBelow does.
    UniqueFd OpenStep(int folderFd, std::string_view name, int flags, ResolvedPath& folder);
    void Keep(ScopedFolder folder);
    void Drop(Folders::iterator folder);

    FolderNames& names_;
    int depth_ = 0;
    bool stale_ = false;
    Folders folders_; // the most recently used first
    // Each kept folder by its Windows path (a view of the folder's own string), for the lookup
    // that every call inside a scope makes; and how many of them are no root.
    std::unordered_map<std::string_view, Folders::iterator, PathHash> byPath_;
    // Each kept folder by its folded host path (a view of its own foldedHost), in order: a
    // folder and everything below it are one range, so a removal forgets them without a look
    // at the others. A root kept under two spellings is there twice. Only a removal needs it,
    // and a copy removes nothing: it is made at a scope's first removal (IndexHosts) and kept
    // from then on.
    std::multimap<std::string_view, Folders::iterator> byHost_;
    bool hostsIndexed_ = false;
    void IndexHost(Folders::iterator folder);
    void IndexHosts();
    std::size_t others_ = 0;
    std::size_t mostOthers_ = kMostKept; // set by the outermost Begin
};

} // namespace tavix
