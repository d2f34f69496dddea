#pragma once
// The directory list: the open folder, its ancestors and its subfolders.

#include "controls/control.h"
#include "controls/list_scope.h"
#include "controls/shared_names.h"
#include "services/file_system.h"
#include "text/text.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavix {

class DirList : public Control {
public:
    // Starts at the process's current directory.
    DirList(std::string name, FileSystem& fs, ListScope scope = ListScope::Pane);

    // The open folder: full path, "\" at the end only for a root.
    const std::string& Path() const { return path_; }
    // Opens a folder, or for a bare designator ("d:") that drive's current directory: the folder
    // this list last had open on that drive, else the process's current directory there. Raises
    // Change when the open folder becomes another one. Throws, changing nothing, when the folder
    // cannot be opened or read.
    void SetPath(std::string_view path);

    // Subfolders of the open folder, never hidden or system ones, in listing order.
    int ListCount() const { return static_cast<int>(subdirs_->size()); }
    // i >= 0: full path of subfolder i. -1: the open folder. -2: its parent, -3 the parent's
    // parent, and so on up to the root; "" beyond the root. Throws Error(OutOfRange) for
    // i >= ListCount.
    std::string List(int i) const;
    const std::string& SubdirName(int i) const;
    // The names of every subfolder, SubdirName(0) first, as one list per reading.
    const SharedNames& SubdirNames() const { return subdirs_; }

    // The open folder and its ancestors: the entries -1 to -AncestorCount.
    int AncestorCount() const;
    // The name shown for entry -k (the drive's root shows its designator with "\").
    std::string AncestorName(int k) const;

    int ListIndex() const { return listIndex_; }
    void SetListIndex(int i);

    // Re-reads the subfolders of the open folder.
    void Refresh();

    // While a tree routine walks a tree, the routine changes none of the tree's folders: it
    // makes folders only in a target outside the tree, and removes them only after its walks.
    // For that long the list answers each folder it has read from that reading, without asking
    // for the folder's stamp, and keeps every reading, settled or not, up to kHeldFolders: the
    // walker opens a parent again at every descent, and a second walk passes every folder again.
    // A change that someone else makes meanwhile is seen as late as a walk that reads each
    // folder once would see it. A reading made before the hold is trusted once its stamp has
    // vouched for it. Holds nest; the last release forgets every reading that had not settled,
    // which no stamp can vouch for afterwards.
    void HoldReadings();
    void ReleaseReadings();

    // The user opens entry i (a double click): Path becomes List(i). A folder that cannot be
    // opened (unreadable, or gone since the list was read) leaves the list as it was and raises
    // OpenFailed, where one is bound; without one the failure is thrown.
    void UserOpen(int i);
    // A single click: highlights entry i only.
    void UserHighlight(int i) { SetListIndex(i); }
    // KeyPress is raised first; then a character that can begin a name highlights the next
    // entry it begins.
    void UserKeyPress(int charCode);

    Handler Change;
    Handler OpenFailed;
    std::function<void(int)> KeyPress;

private:
    // A folder's subfolders as read are shared by the cache and the list that shows them: the
    // walker opens a parent of thousands of subfolders again at every descent, and neither
    // re-reading nor copying them may cost a pass over them.
    struct Cached {
        DirStamp stamp;
        std::string path;
        SharedNames subdirs;
    };
    struct CacheEntry;
    // The cached readings, the least recently used first.
    using CacheOrder = std::list<CacheEntry*>;
    struct CacheEntry {
        Cached listing;
        CacheOrder::iterator order;
        // The hold in which the reading was made or found unchanged by its stamp; 0 for none.
        std::uint64_t heldIn = 0;
    };
    // Each reading under the path the file system spells, a view of the reading's own path:
    // a deep walk's paths are long, and a second copy of each would be held for as long.
    using Cache = std::unordered_map<std::string_view, std::unique_ptr<CacheEntry>, PathHash,
                                     std::equal_to<>>;

    // Reads a folder's subfolders, answering from the last reading of a folder whose entries
    // have not changed since. The answer is valid until the next reading.
    const Cached& Read(std::string_view path, bool useCache);
    // Keeps a fresh reading as the most recently used.
    const Cached& Remember(Cached reading);
    void Forget(Cache::iterator entry);
    std::vector<std::string> Subdirs(const DirEntries& entries) const;
    const std::vector<std::string>& Shown() const { return *subdirs_; }
    static bool SameNames(const SharedNames& a, const SharedNames& b) { return a == b || *a == *b; }

    FileSystem& fs_;
    ListScope scope_;
    std::string path_;
    SharedNames subdirs_ = std::make_shared<const std::vector<std::string>>();
    int listIndex_ = -1;
    // The folder last open on each drive, so that coming back to a drive returns to it.
    std::unordered_map<char, std::string> lastOnDrive_;

    static constexpr std::size_t kCacheFolders = 256;
    static constexpr std::size_t kHeldFolders = 65536;
    int holds_ = 0;
    // Counts the outermost holds: a reading made before the current one is trusted only once
    // its stamp has vouched for it, since the folder may have changed in between.
    std::uint64_t hold_ = 0;
    Cache cache_;
    CacheOrder cacheOrder_;
    Cached fresh_;        // the last reading, when the cache does not keep it
    std::string request_; // the path asked for, kept to reuse its room from one reading to the next
};

} // namespace tavix
