#include "controls/dir_list.h"

#include "controls/type_to_find.h"
#include "services/error.h"
#include "text/text.h"

#include <algorithm>
#include <cctype>

namespace tavix {

namespace {

// The path of the folder `levels` above `path`, "" beyond the root.
std::string Ancestor(const std::string& path, int levels) {
    std::string p = path;
    for (int k = 0; k < levels && !p.empty(); ++k)
        p = ParentFolder(p);
    return p;
}

} // namespace

DirList::DirList(std::string name, FileSystem& fs, ListScope scope)
    : Control(std::move(name), ControlKind::DirList), fs_(fs), scope_(scope) {
    char drive = fs_.CurrentDrive();
    path_ = fs_.CurrentDirectory(drive);
    try {
        Cached c = Read(path_, false);
        path_ = c.path;
        subdirs_ = std::move(c.subdirs);
        lastOnDrive_[static_cast<char>(std::tolower(path_[0]))] = path_;
    } catch (const Error&) {
        // An unreadable start folder shows no subfolders; opening another one works as usual.
    }
}

std::vector<std::string> DirList::Subdirs(const DirEntries& entries) const {
    std::vector<std::string> names;
    for (const DirEntry& e : entries) {
        if (e.type != EntryType::Directory || e.hidden || e.system)
            continue;
        if (scope_ == ListScope::Tree && e.link)
            continue;
        names.emplace_back(e.name);
    }
    SortForListing(names);
    return names;
}

const DirList::Cached& DirList::Read(std::string_view path, bool useCache) {
    // Only a folder read before needs its stamp asked for; a reading brings its own.
    if (auto it = cache_.find(path); useCache && it != cache_.end()) {
        CacheEntry& entry = *it->second;
        if ((holds_ > 0 && entry.heldIn == hold_) ||
            entry.listing.stamp.SameAs(fs_.StampOf(entry.listing.path))) {
            if (holds_ > 0)
                entry.heldIn = hold_;
            // The least recently used folder goes first: a parent that the walker comes back to
            // at every descent stays, however many subfolders it has.
            cacheOrder_.splice(cacheOrder_.end(), cacheOrder_, entry.order);
            return entry.listing;
        }
    }
    request_.assign(path);
    Listing listing = fs_.ReadDirectory(request_, EntryFilter::Folders);
    Cached fresh{listing.stamp, std::move(listing.path),
                 std::make_shared<const std::vector<std::string>>(Subdirs(listing.entries))};
    if (!fresh.stamp.settled && holds_ == 0) {
        fresh_ = std::move(fresh);
        return fresh_;
    }
    return Remember(std::move(fresh));
}

const DirList::Cached& DirList::Remember(Cached reading) {
    const std::uint64_t heldIn = holds_ > 0 ? hold_ : 0;
    if (auto it = cache_.find(reading.path); it != cache_.end()) {
        // The same path: the entry's own string, which its key views, stays.
        CacheEntry& entry = *it->second;
        entry.listing.stamp = reading.stamp;
        entry.listing.subdirs = std::move(reading.subdirs);
        entry.heldIn = heldIn;
        cacheOrder_.splice(cacheOrder_.end(), cacheOrder_, entry.order);
        return entry.listing;
    }
    if (cacheOrder_.size() >= (holds_ > 0 ? kHeldFolders : kCacheFolders))
        Forget(cache_.find(cacheOrder_.front()->listing.path));
    auto entry = std::make_unique<CacheEntry>(CacheEntry{std::move(reading), {}, heldIn});
    CacheEntry& kept = *entry;
    kept.order = cacheOrder_.insert(cacheOrder_.end(), &kept);
    cache_.emplace(std::string_view(kept.listing.path), std::move(entry));
    return kept.listing;
}

void DirList::Forget(Cache::iterator entry) {
    cacheOrder_.erase(entry->second->order);
    cache_.erase(entry);
}

void DirList::HoldReadings() {
    if (holds_++ == 0)
        ++hold_;
}

void DirList::ReleaseReadings() {
    if (holds_ == 0 || --holds_ > 0)
        return;
    for (auto order = cacheOrder_.begin(); order != cacheOrder_.end();) {
        const Cached& listing = (*order)->listing;
        ++order;
        if (cache_.size() > kCacheFolders || !listing.stamp.settled)
            Forget(cache_.find(listing.path));
    }
}

void DirList::SetPath(std::string_view path) {
    const Cached* c = nullptr;
    if (IsBareDesignator(path)) {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
        auto last = lastOnDrive_.find(letter);
        try {
            c = &Read(last != lastOnDrive_.end() ? last->second : fs_.CurrentDirectory(letter),
                      true);
        } catch (const Error&) {
            if (last == lastOnDrive_.end())
                throw;
            // The folder we were in is gone: the drive's current directory is the way back.
            c = &Read(fs_.CurrentDirectory(letter), true);
        }
    } else {
        c = &Read(path, true);
    }
    if (!c->path.empty()) {
        std::string& last = lastOnDrive_[static_cast<char>(std::tolower(c->path[0]))];
        if (last != c->path)
            last = c->path;
    }
    bool moved = c->path != path_;
    bool changed = moved || !SameNames(c->subdirs, subdirs_);
    if (moved)
        path_ = c->path;
    subdirs_ = c->subdirs;
    if (moved)
        listIndex_ = -1;
    if (changed)
        Notify(ModelChange::Content);
    if (moved)
        Raise(Change);
}

std::string DirList::List(int i) const {
    if (i >= ListCount())
        throw Error(ErrorKind::OutOfRange, Name(), "entry " + std::to_string(i));
    if (i >= 0)
        return JoinPath(path_, Shown()[static_cast<std::size_t>(i)]);
    return Ancestor(path_, -i - 1);
}

const std::string& DirList::SubdirName(int i) const {
    if (i < 0 || i >= ListCount())
        throw Error(ErrorKind::OutOfRange, Name(), "entry " + std::to_string(i));
    return Shown()[static_cast<std::size_t>(i)];
}

int DirList::AncestorCount() const {
    if (path_.size() <= 3)
        return 1;
    return 1 + static_cast<int>(std::count(path_.begin() + 3, path_.end(), '\\')) + 1;
}

std::string DirList::AncestorName(int k) const {
    std::string p = Ancestor(path_, k - 1);
    if (p.size() <= 3)
        return p;
    return p.substr(p.rfind('\\') + 1);
}

void DirList::SetListIndex(int i) {
    if (i >= ListCount() || i < -AncestorCount())
        throw Error(ErrorKind::OutOfRange, Name(), "entry " + std::to_string(i));
    if (i == listIndex_)
        return;
    listIndex_ = i;
    Notify(ModelChange::Selection);
}

void DirList::Refresh() {
    Cached c = Read(path_, false);
    if (SameNames(c.subdirs, subdirs_) && c.path == path_)
        return;
    path_ = std::move(c.path);
    subdirs_ = std::move(c.subdirs);
    listIndex_ = std::min(listIndex_, ListCount() - 1);
    Notify(ModelChange::Content);
}

void DirList::UserOpen(int i) {
    try {
        SetPath(List(i));
    } catch (const Error&) {
        if (!OpenFailed)
            throw;
        OpenFailed();
    }
}

void DirList::UserKeyPress(int charCode) {
    if (KeyPress)
        KeyPress(charCode);
    // The entries as the list shows them: the ancestors from the root down, then the subfolders.
    const std::optional<int> found =
        NextEntryStartingWith(charCode, listIndex_, -AncestorCount(), ListCount() - 1,
                              [this](int i) { return i >= 0 ? SubdirName(i) : AncestorName(-i); });
    if (found)
        SetListIndex(*found);
}

} // namespace tavix
