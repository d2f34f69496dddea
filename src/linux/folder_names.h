#pragma once
// Finding a name in a folder without regard to case, fast also in a folder of thousands of
// names that keeps growing (a copy into it asks for every new name before writing it).
//
// A lookup that misses its exact name must know whether another spelling of it is there, and
// Linux has no call that answers that: the folder must be read. Reading a large folder at every
// new name makes filling it quadratic, so large folders, and folders being filled, of local
// file systems keep an index of their names, folded, that inotify keeps in step with every
// change to the folder, ours and everyone else's. The index answers exactly what a fresh reading
// would: it is built after its watch is in place, every change after that arrives as an event, and
// a lost event (an overflow of the queue) or a watch that ends drops the index. A small folder is
// read at every lookup unless it misses two different names in a row (it is being filled); the
// same name asked twice makes no index, so a copy of one file opens no inotify instance, whose
// closing costs a wait at the end of the process; folders of file
// systems where inotify cannot see every change (network, FUSE, overlay), and a machine without
// inotify, always are.

#include "linux/folder_entries.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tavix {

class FolderNames {
public:
    FolderNames();
    ~FolderNames();
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    // The name in host folder `folder` equal to `name` without regard to case, the first in
    // listing order (names equal without regard to case fold alike, so the first is the least
    // in byte order); none when there is none or the folder cannot be read. `folderStat` is the
    // folder's stat when the caller has just taken it; `folderFd` an open handle of it, through
    // which it is then read instead of by its path (a folder swapped for a link meanwhile is
    // not the one the handle holds).
    std::optional<std::string> FindWithoutCase(const std::string& folder, std::string_view name,
                                               const struct stat* folderStat = nullptr,
                                               int folderFd = -1);
    // Whether host folder `folder` holds a name equal to `name` without regard to case, as its
    // index (brought up to date) tells, or else a reading of it when its stat says it is small,
    // a few hundred names at most (the reading may give it an index, as a lookup's does).
    // Unknown for a large folder without an index, or one that could not be read to its end.
    // `folderStat` and `folderFd` are as for FindWithoutCase.
    enum class Presence { Free, Taken, Unknown };
    Presence PresenceOf(const std::string& folder, std::string_view name,
                        const struct stat& folderStat, int folderFd = -1);

private:
    struct Index {
        dev_t device = 0;
        ino_t inode = 0;
        int watch = -1;
        // Folded name -> every spelling present, in byte order.
        std::unordered_map<std::string, std::set<std::string>> names;
        std::list<int>::iterator recent;
    };
    using Indexes = std::unordered_map<int, Index>;
    // What one reading of a folder found of a name.
    struct Scan {
        std::optional<std::string> best; // the least spelling of the name
        std::size_t count = 0;           // of the names read
        bool complete = false;           // read to its end
    };

    // The index of the folder with this stat, brought up to date and made the most recently
    // used; null when the folder has none.
    Index* IndexOf(const struct stat& folder);
    // The spellings of `name` in an index; null when there is none.
    static const std::set<std::string>* SpellingsIn(const Index& index, std::string_view name);
    // Applies every queued event to the indexes.
    void CatchUp();
    // Brings the indexes in step with one event.
    void Apply(const inotify_event& event);
    // Ends an index and its watch; Forget ends only the index, when the kernel ended the watch.
    void Drop(int watch);
    void DropAll();
    void Forget(Indexes::iterator index);
    // Reads a folder that has no index, and builds one for it when it is large or missed again,
    // and watchable. `seen` is the folder's stat as the lookup took it.
    // `readWhole`, when given, tells whether the folder was read to its end.
    std::optional<std::string> Read(const std::string& folder, std::string_view name,
                                    const struct stat& seen, int folderFd,
                                    bool* readWhole = nullptr);
    // Reads the open folder from where its offset is, for the name folded as `folded`, keeping
    // every name in `keep` when given.
    Scan ScanNames(int fd, const std::string& folded, Index* keep);
    // Whether a folder just read without an index for the name folded as `folded`, whose stat
    // was `seen` and which is open as `fd`, gets one; the folder and the name count as the last
    // ones read for the next miss.
    bool WantsIndex(const Scan& scan, const std::string& folded, const struct stat& seen, int fd);
    // Puts a watch on the open folder and reads it once more under it, into a new index, which
    // `scan` then reports. False when that reading did not come to its end, which leaves no
    // index; true also when no watch could be set, which leaves `scan` as it was.
    bool ReadUnderWatch(int fd, const std::string& folded, Scan& scan);
    // A watch of the open folder itself; -1 when none can be set.
    int WatchOpenFolder(int fd);

    static constexpr int kNotYet = -2;
    int inotify_ = kNotYet; // -1 when the machine has none to give
    Indexes byWatch_;
    std::map<std::pair<dev_t, ino_t>, int> byInode_;
    std::list<int> recent_;              // watches, the most recently used first
    std::pair<dev_t, ino_t> lastRead_{}; // the folder read last without an index
    std::string lastReadName_;           // and the name it was read for, folded
    EntryReader reader_;                 // its buffer kept from one reading to the next
};

} // namespace tavix
