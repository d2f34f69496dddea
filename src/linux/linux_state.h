#pragma once
// What the operations of LinuxFileSystem share: an owner for each concern, and the resolution of
// Windows paths onto host paths, which ties the drive map, the kept folders of a scope and the
// name indexes together.

#include "linux/byte_copy.h"
#include "linux/copies_ahead.h"
#include "linux/debris.h"
#include "linux/drive_map.h"
#include "linux/folder_entries.h"
#include "linux/folder_names.h"
#include "linux/kept_folders.h"
#include "linux/linux_file_system.h"
#include "linux/listing_memo.h"
#include "linux/moves_awaiting_flush.h"
#include "linux/placement_check.h"
#include "linux/resolved_path.h"
#include "linux/temporary_file.h"
#include "linux/unique_fd.h"

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

struct LinuxFileSystem::State {
    explicit State(LinuxFileSystemOptions opts);

    // Re-reads the mount table when the kernel says it changed.
    void FollowMountTable();
    // Resolves a Windows path: each component exactly first, then without regard to case.
    // Throws when the drive is unknown or not ready, or when a folder on the way is missing;
    // the last component need not exist.
    ResolvedPath Resolve(const std::string& windowsPath);
    // The two halves of Resolve: the host path as spelled, without touching the disk (relative
    // to a kept folder inside a scope); then the lookup on disk, exactly first and then without
    // regard to case.
    ResolvedPath Parse(const std::string& windowsPath);
    void Locate(ResolvedPath& r);
    // Opens what `r` names with `flags`, as spelled first and, when that name is missing, as
    // Locate finds it; a link at the last component only where it may be followed. Invalid, with
    // errno set, when the open fails: ENOENT with r.exists false when nothing is there.
    UniqueFd OpenLocated(ResolvedPath& r, int flags);
    // The moves that wait for the flush of the disk of `target` (moves_awaiting_flush.h) when
    // its drive is a removable one, whose disk may be pulled out at any moment; null otherwise.
    MovesAwaitingFlush* AwaitingFlushFor(const ResolvedPath& target);
    // Finds and keeps a root of the open scope (file_system.h, AddFolderScopeRoot); a root that
    // cannot be found is not kept, and the calls below it fail as they would outside a scope.
    void AddScopeRoot(const std::string& windowsRoot, ScopeLinks links);

    char CurrentLetter() const { return currentLetter_; }
    std::string CurrentDirectoryOf(char letter) const;
    // The Windows directory: the options' one, or else the data folder, made when first asked
    // for.
    std::string WindowsDirectory();

    const LinuxFileSystemOptions options;
    DriveMap drives;
    FolderNames folderNames;         // the lookups of names that are not exact
    KeptFolders kept{folderNames};   // by the open folder scope
    ListingMemo lastListing;         // of the last settled folder read
    EntryReader listingReader;       // for reading folders
    TemporaryNaming temporaryNaming; // shared with the copies ahead
    // What the copies report, and the stop that the program's runtime may ask for from another
    // thread; the copies ahead only read its stop request.
    WorkProgress progress;
    // The copiers of the service's own thread; each worker of the copies ahead has its own.
    ByteCopier copier{progress, ByteCount::Reported};
    UnnamedFileMaker unnamedFiles{temporaryNaming};
    CopiesAhead copiesAhead{temporaryNaming, progress}; // of the files the scope will copy
    DebrisSweeper debris;             // of the folders copied into since the last scope
    PlacementCheck placementCheck;    // of the copies placed through kept folders
    MovesAwaitingFlush awaitingFlush; // moves onto a removable disk, until it is flushed
    // What DigestFile reads into, kept from one file to the next, made at its first use: a disk
    // of many small files would otherwise cost an allocation of the whole chunk for each.
    std::vector<char> digestBuffer;

private:
    ResolvedPath ParseAsSpelled(const std::string& windowsPath);
    // Parse of a path whose folder is kept (or can be kept now) by the open scope.
    bool ParseInScope(const std::string& windowsPath, ResolvedPath& r);
    // The rest of Locate, once the folder host[0, known) is found to exist as spelled.
    void ResolveWithoutCase(ResolvedPath& r, std::size_t known,
                            const struct stat* lastFolder = nullptr);
    // Puts another spelling of `name`, the last component of `path` after its folder's
    // `folderLength` bytes, in its place when one is there; r.st is then its lstat.
    bool Respell(ResolvedPath& r, std::string& path, std::size_t folderLength,
                 std::string_view name, const struct stat* folderStat);

    char currentLetter_ = 'c';
    std::string currentDirectory_ = "c:\\";
    std::string windowsDirectory_; // the default one, once made
};

} // namespace tavix
