#pragma once
// The last folder read whose change time had settled, with every entry: the tree routines list
// each folder twice in a row (its subfolders, then its files), and the second reading of an
// unchanged folder can answer from the first. A change of the folder's entries changes its
// change time, and a settled one cannot come back (directory_stamp.h), so an equal change time
// means equal entries; only a link's type can change without it, and is looked at again.

#include "services/file_system.h"

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class ListingMemo {
public:
    // Whether it remembers the folder at the host path `host`.
    bool IsOf(const std::string& host) const { return valid_ && host_ == host; }
    // Whether `st`, the stat of a folder, is the remembered folder's with the same change time.
    bool Unchanged(const struct stat& st) const;
    // Whether the remembered folder is still there under its path with the same change time.
    bool UnchangedOnDisk() const;
    // The remembered entries that `filter` wants. A link is shown as what it points to now,
    // looked at through `folder`, the folder's open handle, or by its path when there is none.
    Listing Recall(EntryFilter filter, int folder = -1) const;

    // A settled folder is about to be read: what was remembered goes.
    void StartRecording();
    // One entry of it; `linkName` is the host name of a link, to look at what it points to when
    // it is recalled, and empty for any other entry.
    void Record(const DirEntry& entry, std::string_view linkName);
    // The folder at the host path `host`, whose stamp was `stamp` before its entries were read,
    // has been read to its end; `canonical` is its Windows path.
    void FinishRecording(const std::string& host, const DirStamp& stamp,
                         const std::string& canonical);

private:
    bool valid_ = false;
    std::string host_;
    DirStamp stamp_;
    std::string canonical_;
    // A folder of a million entries is remembered in a few dozen megabytes: its entries, and
    // the host names of the links among them alone, in their order.
    DirEntries entries_;
    NameList linkNames_;
};

} // namespace tavix
