/*
 * Records one folder's entries and replays them filtered by kind. A recording runs from
 * StartRecording through Record to FinishRecording, and a reading broken off midway leaves a memo
 * that IsOf never matches. Unchanged, UnchangedOnDisk and Recall don't look at valid_, so IsOf has
 * to be asked first.
 */
#include "linux/listing_memo.h"

#include "linux/directory_stamp.h"
#include "linux/folder_entries.h"
#include "linux/host_names.h"

#include <fcntl.h>

namespace tavix {

bool ListingMemo::Unchanged(const struct stat& st) const {
    // Device and inode are compared too, so another folder now found under the same path does not
    // match.
    return S_ISDIR(st.st_mode) && st.st_dev == stamp_.device && st.st_ino == stamp_.inode &&
           ChangeNsOf(st) == stamp_.changeNs;
}

bool ListingMemo::UnchangedOnDisk() const {
    struct stat st;
    return stat(host_.c_str(), &st) == 0 && Unchanged(st);
}

namespace {

constexpr std::size_t kLargeFolder = 64 * 1024;

} // namespace

Listing ListingMemo::Recall(EntryFilter filter, int folder) const {
    Listing listing;
    listing.path = canonical_;
    // Unchanged since a settled reading: settled still.
    listing.stamp = stamp_;
    const auto wanted = [filter](EntryType type) {
        return (type == EntryType::Directory) == (filter == EntryFilter::Folders);
    };
    // Links are counted whatever they point to, as that is looked up only below. With 2 folders, 3
    // files and 1 link, a Folders listing reserves 3 places and fills 2 or 3.
    std::size_t count = 0, bytes = 0;
    for (const DirEntry& e : entries_)
        if (e.link || wanted(e.type)) {
            ++count;
            bytes += e.name.size();
        }
    listing.entries.reserve(count, bytes);
    std::size_t links = 0;
    for (DirEntry entry : entries_) {
        if (entry.link) {
            // The index moves on for each link, even one filtered out below; otherwise later links
            // would get the wrong names.
            const std::string linkName(linkNames_[links++]);
            struct stat st;
            const int seen = folder >= 0 ? fstatat(folder, linkName.c_str(), &st, 0)
                                         : stat(HostChildPath(host_, linkName).c_str(), &st);
            // A link that leads nowhere becomes Other, so it is left out of Folders and marked
            // system elsewhere.
            entry.type = seen == 0 ? TypeOfMode(st.st_mode) : EntryType::Other;
        }
        if (!wanted(entry.type))
            continue;
        entry.system = entry.type == EntryType::Other;
        listing.entries.push_back(entry);
    }
    return listing;
}

void ListingMemo::StartRecording() {
    valid_ = false;
    entries_.clear();
    linkNames_.clear();
}

void ListingMemo::Record(const DirEntry& entry, std::string_view linkName) {
    entries_.push_back(entry);
    if (entry.link)
        linkNames_.push_back(linkName);
}

void ListingMemo::FinishRecording(const std::string& host, const DirStamp& stamp,
                                  const std::string& canonical) {
    // A large folder's reading leaves room behind it, up to as much again as it holds, that the
    // smaller folders read after it would never use.
    if (entries_.size() > kLargeFolder)
        entries_.shrink_to_fit();
    valid_ = true;
    host_ = host;
    stamp_ = stamp;
    canonical_ = canonical;
}

} // namespace tavix
