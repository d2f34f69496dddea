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

namespace {

constexpr std::uint8_t kTypeBits = 0x3;
constexpr std::uint8_t kLink = 0x4;
constexpr std::uint8_t kHidden = 0x8;
constexpr std::uint8_t kSystem = 0x10;
constexpr std::size_t kLargeFolder = 64 * 1024;

} // namespace

std::uint8_t ListingMemo::KindOf(const DirEntry& entry) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(entry.type) |
                                     (entry.link ? kLink : 0) | (entry.hidden ? kHidden : 0) |
                                     (entry.system ? kSystem : 0));
}

DirEntry ListingMemo::EntryOf(std::string_view name, std::uint8_t kind) {
    DirEntry entry;
    entry.name = std::string(name);
    entry.type = static_cast<EntryType>(kind & kTypeBits);
    entry.link = (kind & kLink) != 0;
    entry.hidden = (kind & kHidden) != 0;
    entry.system = (kind & kSystem) != 0;
    return entry;
}

Listing ListingMemo::Recall(EntryFilter filter, int folder) const {
    Listing listing;
    listing.path = canonical_;
    // Unchanged since a settled reading: settled still.
    listing.stamp = stamp_;
    const auto wanted = [filter](EntryType type) {
        return (type == EntryType::Directory) == (filter == EntryFilter::Folders);
    };
    std::size_t room = 0;
    for (std::uint8_t kind : kinds_)
        room += (kind & kLink) != 0 || wanted(static_cast<EntryType>(kind & kTypeBits)) ? 1 : 0;
    listing.entries.reserve(room);
    std::size_t links = 0;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        const std::uint8_t kind = kinds_[i];
        EntryType type = static_cast<EntryType>(kind & kTypeBits);
        if ((kind & kLink) != 0) {
            const std::string linkName(linkNames_[links++]);
            struct stat st;
            const int seen = folder >= 0 ? fstatat(folder, linkName.c_str(), &st, 0)
                                         : stat(HostChildPath(host_, linkName).c_str(), &st);
            type = seen == 0 ? TypeOfMode(st.st_mode) : EntryType::Other;
        }
        if (!wanted(type))
            continue;
        DirEntry& entry = listing.entries.emplace_back(EntryOf(names_[i], kind));
        entry.type = type;
        entry.system = type == EntryType::Other;
    }
    return listing;
}

void ListingMemo::StartRecording() {
    valid_ = false;
    names_.clear();
    kinds_.clear();
    linkNames_.clear();
}

void ListingMemo::Record(const DirEntry& entry, std::string_view linkName) {
    names_.push_back(entry.name);
    kinds_.push_back(KindOf(entry));
    if (entry.link)
        linkNames_.push_back(linkName);
}

void ListingMemo::FinishRecording(const std::string& host, const DirStamp& stamp,
                                  const std::string& canonical) {
    // A large folder's reading leaves room behind it, up to as much again as it holds, that the
    // smaller folders read after it would never use.
    if (names_.size() > kLargeFolder) {
        names_.shrink_to_fit();
        kinds_.shrink_to_fit();
    }
    valid_ = true;
    host_ = host;
    stamp_ = stamp;
    canonical_ = canonical;
}

} // namespace tavix
