#pragma once
// A Windows path resolved onto the host: where it is as spelled on disk, whether the entry is
// there, and, inside a folder scope, the kept folder that the *at calls on it take.

#include "linux/host_names.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tavix {

// The names, folded, that the service was asked to make in a folder it made itself inside the
// open scope. The caller of a scope promises that nobody else fills such a folder meanwhile
// (file_system.h), so a name not among them is free without a look at the disk: a tree copy
// asks that of every folder and file it makes. A name removed again stays among them, which
// only sends its next check the long way.
struct OwnNames {
    std::unordered_set<std::string> names;
    // The folder's stat as its first check took it through the kept handle, for the checks
    // after it that need only which folder it is: the handle holds the one folder the scope
    // made, whose device and inode never change (its other fields are not kept up to date).
    std::optional<struct stat> folder;
};

// When the entry exists, `host` is its path as spelled on disk; otherwise the path of its folder
// as spelled on disk and the last name as the caller spelled it.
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

} // namespace tavix
