#include "linux/listing_memo.h"

#include "linux/directory_stamp.h"
#include "linux/folder_entries.h"
#include "linux/host_names.h"

#include <fcntl.h>

namespace tavix {

bool ListingMemo::Unchanged(const struct stat& st) const {
    return S_ISDIR(st.st_mode) && st.st_dev == stamp_.device && st.st_ino == stamp_.inode &&
           ChangeNsOf(st) == stamp_.changeNs;
}

bool ListingMemo::UnchangedOnDisk() const {
    struct stat st;
    return stat(host_.c_str(), &st) == 0 && Unchanged(st);
}

Listing ListingMemo::Recall(EntryFilter filter, int folder) const {
    Listing listing;
    listing.path = canonical_;
    // Unchanged since a settled reading: settled still.
    listing.stamp = stamp_;
    for (const Entry& e : entries_) {
        EntryType type = e.entry.type;
        if (e.entry.link) {
            struct stat st;
            const int seen = folder >= 0 ? fstatat(folder, e.linkName.c_str(), &st, 0)
                                         : stat(HostChildPath(host_, e.linkName).c_str(), &st);
            type = seen == 0 ? TypeOfMode(st.st_mode) : EntryType::Other;
        }
        if ((type == EntryType::Directory) != (filter == EntryFilter::Folders))
            continue;
        DirEntry& entry = listing.entries.emplace_back(e.entry);
        entry.type = type;
        entry.system = type == EntryType::Other;
    }
    return listing;
}

void ListingMemo::StartRecording() {
    valid_ = false;
    entries_.clear();
}

void ListingMemo::Record(const DirEntry& entry, std::string_view linkName) {
    entries_.push_back({entry, std::string(linkName)});
}

void ListingMemo::FinishRecording(const std::string& host, const DirStamp& stamp,
                                  const std::string& canonical) {
    valid_ = true;
    host_ = host;
    stamp_ = stamp;
    canonical_ = canonical;
}

} // namespace tavix
