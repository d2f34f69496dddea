#pragma once
// The file-system service: everything the program knows of disks, folders and files, and the
// four Windows calls. Paths are Windows paths ("c:\DATA\a.txt"), held as byte strings: a name's
// bytes are never re-encoded, and a "\" inside a host name is carried as U+F05C. Every failing
// operation throws Error (services/error.h); none shows anything to the user.
//
// The copies, moves and deletes report into the service's progress (services/work_progress.h)
// and stop at its safe points when the user asks: a copy adds the bytes it copies, chunk by chunk
// (a copy that shares the origin's blocks, or was made ahead, in one step), and a move within one
// file system adds the file's bytes when it is done. Each checks the stop request before it
// changes anything, and a copy, or the copy of a move across file systems, between two chunks
// too; a stop throws Error(Stopped) there, a copy's temporary file goes, and nothing is placed or
// removed. No other operation stops.

#include "services/dir_entries.h"
#include "services/work_progress.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {

enum class DriveKind { Removable, Fixed };

struct DriveInfo {
    char letter = 'c'; // lower case
    DriveKind kind = DriveKind::Fixed;
    std::string label;       // may be empty
    std::string description; // where the drive is on the host, for the views only

    bool operator==(const DriveInfo&) const = default;
};

// Identifies the state of a folder's list of entries. Two equal stamps with `settled` true mean
// the folder's entries have not changed in between; an unsettled stamp (the folder changed too
// recently for the clock to tell two changes apart) never matches.
struct DirStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t changeNs = 0;
    bool settled = false;

    bool SameAs(const DirStamp& other) const {
        return settled && other.settled && device == other.device && inode == other.inode &&
               changeNs == other.changeNs;
    }
};

struct Listing {
    std::string path;
    DirEntries entries;
    // The folder's stamp as it was before its entries were read, so that a reader can keep the
    // listing and know it again without asking for the stamp first; unsettled when the service
    // cannot tell.
    DirStamp stamp;
};

// The four counts of GetDiskFreeSpaceA, wide enough for any disk.
struct DiskFreeCounts {
    std::uint64_t sectorsPerCluster = 0;
    std::uint64_t bytesPerSector = 0;
    std::uint64_t freeClusters = 0;
    std::uint64_t totalClusters = 0;
};

enum class QueryAttr { Normal, Directory };

// How DigestFile reads a file.
enum class DigestRead {
    Cached,     // as any read: the bytes the system holds in memory serve
    FromDevice, // the system's cached pages of the file are dropped first, so that where the
                // system can, the bytes come from the device itself
};

// A file's size and a hash of its bytes. Two files with equal digests hold the same bytes, but
// for a chance far smaller than that of any fault of a disk.
struct FileDigest {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    bool operator==(const FileDigest&) const = default;
};

// The file systems whose limits on files and names Disk Copy knows; every other one is Other.
enum class FileSystemKind { Fat, ExFat, Other };

// What the file system of a drive's disk can hold, whatever it holds now.
struct DriveFormat {
    FileSystemKind kind = FileSystemKind::Other;
    std::uint64_t capacity = 0;       // the bytes a user can fill on the disk when it is empty
    std::uint64_t allocationUnit = 0; // every file and folder takes a whole number of these
};

// Which entries a caller of ReadDirectory will use: a directory list needs only the folders, a
// file list only the rest. The service may leave out or skip work on the others, and the fault
// layer of the tests tells the two readers apart by it.
enum class EntryFilter { Folders, Files };

constexpr int kDriveRemovable = 2;
constexpr int kDriveFixed = 3;
constexpr int kDriveNoRootDir = 1;

// What a link right inside a scope's root is to the scope's caller. A tree routine lists no
// links: one found where it listed a file or folder was put there meanwhile, and is refused,
// never followed. A pane lists a link to a file as a file, whose copy or move reads the file the
// link points to, as it does outside a scope.
enum class ScopeLinks { Refused, Followed };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The progress of the work in hand and its stop request; the same object for the service's
    // whole life, so that a runtime may keep it for a thread of its own.
    virtual WorkProgress& Progress() = 0;

    // Drives in letter order.
    virtual std::vector<DriveInfo> Drives() = 0;
    // The process's current drive, and its current directory on a drive ("c:\work", or "d:\"
    // for a drive that is not the current one).
    virtual char CurrentDrive() = 0;
    virtual std::string CurrentDirectory(char driveLetter) = 0;

    // Every entry of a folder except "." and "..", in no particular order, with the folder's
    // path as the file system spells it (drive letter in lower case, "\" at the end only for a
    // root). Throws when the folder cannot be opened or read.
    virtual Listing ReadDirectory(const std::string& path, EntryFilter filter) = 0;
    // The stamp of a folder's entries; an unsettled stamp when it cannot be read.
    virtual DirStamp StampOf(const std::string& path) = 0;

    // Bytes of one file.
    virtual std::uint64_t FileLen(const std::string& path) = 0;
    // The bytes of each of the files `names` of `folder`, in their order, each read afresh as
    // FileLen reads the path of the folder and the name (joined with "\" unless the folder ends
    // with one); none for a name that is no regular file, where FileLen fails with NotAFile.
    // Any other failure is thrown as FileLen throws it, for the first such name in the order.
    // A service may read them side by side; this one reads them through FileLen, one by one.
    virtual std::vector<std::optional<std::uint64_t>>
    FileLens(const std::string& folder, const std::vector<std::string_view>& names);
    // Normal: the file's name as spelled on disk when a file without hidden or system attribute
    // is at path, else "". Directory: also the folder's own name for a folder path.
    virtual std::string DirQuery(const std::string& path, QueryAttr attr) = 0;
    // Copies a regular file, replacing a file at the target only by a complete copy.
    virtual void FileCopy(const std::string& from, const std::string& to) = 0;
    // Renames or moves a file or folder; fails when the new path exists.
    virtual void Rename(const std::string& from, const std::string& to) = 0;
    // Moves a file onto an existing target, replacing it atomically.
    virtual void MoveReplacing(const std::string& from, const std::string& to) = 0;
    // Deletes one file; never follows a link, never expands a wildcard.
    virtual void Kill(const std::string& path) = 0;
    virtual void MkDir(const std::string& path) = 0;
    virtual void RmDir(const std::string& path) = 0;

    // The digest of the regular file at path (never of what a link at path points to), read
    // whole. Throws when it cannot be read.
    virtual FileDigest DigestFile(const std::string& path, DigestRead read) = 0;

    // The counts of the file system that holds `folder`, a folder of a drive or its root. A failed
    // query answers all counts 0; it never throws.
    virtual DiskFreeCounts GetDiskFreeSpace(const std::string& folder) = 0;
    // The kind and size of the file system of the disk in a drive. Throws when the drive holds no
    // disk or cannot be asked.
    virtual DriveFormat GetDriveFormat(const std::string& root) = 0;
    // 2 for a removable drive, 3 for a fixed one, 1 for anything else.
    virtual int GetDriveType(const std::string& root) = 0;
    // The Windows directory without a trailing "\" (at most 255 characters).
    virtual std::string GetWindowsDirectory() = 0;
    // Writes everything cached for the drive's file system to the disk, so that a removable
    // disk may be pulled out at once. Throws when the drive cannot be flushed.
    virtual void FlushDrive(const std::string& /*root*/) {}
    // Opens a file with the desktop's program for its type; above 32 is success.
    virtual int ShellExecute(const std::string& file, const std::string& directory,
                             int showCommand) = 0;

    // Between these two calls the caller promises that the folders it works in are renamed or
    // removed by nobody but itself, through this service, and that nobody else puts anything
    // into the folders it makes meanwhile. The service may then keep what it learnt of a folder
    // (where it is on the host, an open handle of it, the names made in a folder it made) for
    // the next call on a name inside it, instead of finding the folder again from the drive's
    // root for every file.
    // Scopes may nest; what was kept is let go when the outermost one ends.
    virtual void BeginFolderScope() {}
    // Names a folder that the open scope's caller works below, such as the start folder of a
    // tree. It is found as any path is (the way to it may pass through links); a folder below
    // it is found from it, one name at a time and never through a link, so that a folder that
    // someone else swaps for a link meanwhile cannot lead the caller out of the tree. `links`
    // says what a link right inside the root is to the caller (ScopeLinks).
    virtual void AddFolderScopeRoot(const std::string& /*path*/, ScopeLinks /*links*/) {}
    // Inside a scope, names the files the caller is about to copy with FileCopy, in the order
    // of its calls, each as {from, to}. The service may copy them ahead of their calls, out of
    // everyone's sight; a FileCopy still finds, tests and reports everything as it would without,
    // and a copy ahead that is not what it would copy now is not used. Lasts until the scope ends.
    virtual void
    ExpectFileCopies(const std::vector<std::pair<std::string, std::string>>& /*copies*/) {}
    // Inside a scope, a Rename or MoveReplacing onto a removable disk may return with its copy
    // placed and its origin not yet deleted: the service deletes such origins once their copies
    // are written out to the disk, flushing it once for many files, and at the end of the scope
    // at the latest. FinishMoves does it now and answers the origins, as the caller named them,
    // whose moves failed all the same (the disk could not be flushed, the origin changed meanwhile
    // or could not be deleted): each of those files is at its origin, and its copy gone unless it
    // replaced a file.
    virtual std::vector<std::string> FinishMoves() { return {}; }
    virtual void EndFolderScope() {}

protected:
    // Reads by FileLen, in order, the length of every name that has none in `lengths` yet: what
    // FileLens does for all of them, and what a service that read some side by side leaves to
    // it, so that figures and failures stay FileLen's.
    void FileLensOneByOne(const std::string& folder, const std::vector<std::string_view>& names,
                          std::vector<std::optional<std::uint64_t>>& lengths);
};

// Holds a folder scope of a service for as long as it lives, ending it on every way out.
class FolderScope {
public:
    explicit FolderScope(FileSystem& fs) : fs_(fs) { fs_.BeginFolderScope(); }
    FolderScope(FileSystem& fs, std::initializer_list<std::string> roots,
                ScopeLinks links = ScopeLinks::Refused)
        : FolderScope(fs) {
        for (const std::string& root : roots)
            fs_.AddFolderScopeRoot(root, links);
    }
    ~FolderScope() { fs_.EndFolderScope(); }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    FileSystem& fs_;
};

} // namespace tavix
