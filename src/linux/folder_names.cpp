#include "linux/folder_names.h"

#include "linux/unique_fd.h"
#include "text/text.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

namespace tavix {

namespace {

// More folders than any one command fills at a time; each costs one inotify watch.
constexpr std::size_t kMaxIndexes = 64;
// A smaller folder is read at every lookup, unless it misses again: reading a few names costs
// less than watching the folder.
constexpr std::size_t kIndexFrom = 64;

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose every change passes through this kernel, so that inotify reports it. A
// network or FUSE file system also changes behind our back, and an overlay when its layers are
// written directly: there a folder is read at every lookup.
bool ChangesAreAllLocal(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0xF2F52010: // F2FS
    case 0x4D44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0x7366746E: // NTFS (ntfs3)
        return true;
    default:
        return false;
    }
}

// FoldCase with the ASCII case, nearly every name of a large folder, done in place.
std::string Folded(std::string_view name) {
    bool ascii = std::all_of(name.begin(), name.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return FoldCase(name);
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

} // namespace

FolderNames::FolderNames() = default;

FolderNames::~FolderNames() {
    if (inotify_ >= 0)
        close(inotify_);
}

std::optional<std::string> FolderNames::FindWithoutCase(const std::string& folder,
                                                        std::string_view name,
                                                        const struct stat* folderStat,
                                                        int folderFd) {
    struct stat st;
    if (folderStat != nullptr)
        st = *folderStat;
    else if ((folderFd >= 0 ? fstat(folderFd, &st) : stat(folder.c_str(), &st)) != 0)
        return std::nullopt;
    const Index* index = IndexOf(st);
    if (index == nullptr)
        return Read(folder, name, st, folderFd);
    const std::set<std::string>* spellings = SpellingsIn(*index, name);
    if (spellings == nullptr)
        return std::nullopt;
    return *spellings->begin();
}

FolderNames::Presence FolderNames::PresenceOf(const std::string& folder, std::string_view name,
                                              const struct stat& folderStat, int folderFd) {
    if (const Index* index = IndexOf(folderStat))
        return SpellingsIn(*index, name) == nullptr ? Presence::Free : Presence::Taken;
    // A folder of a few hundred names fits in one block of ext4 and in as few bytes on the
    // other file systems: one reading call.
    constexpr off_t kSmallFolderBytes = 4096;
    if (folderStat.st_size > kSmallFolderBytes)
        return Presence::Unknown;
    bool readWhole = false;
    if (Read(folder, name, folderStat, folderFd, &readWhole))
        return Presence::Taken;
    return readWhole ? Presence::Free : Presence::Unknown;
}

FolderNames::Index* FolderNames::IndexOf(const struct stat& folder) {
    // The queued events matter only to an index that is about to answer; they may also end it
    // (its folder is gone, and the inode number taken by another).
    const std::pair<dev_t, ino_t> key{folder.st_dev, folder.st_ino};
    if (byInode_.count(key) == 0)
        return nullptr;
    CatchUp();
    auto known = byInode_.find(key);
    if (known == byInode_.end())
        return nullptr;
    Index& index = byWatch_.at(known->second);
    recent_.splice(recent_.begin(), recent_, index.recent);
    return &index;
}

const std::set<std::string>* FolderNames::SpellingsIn(const Index& index, std::string_view name) {
    auto spellings = index.names.find(Folded(name));
    if (spellings == index.names.end() || spellings->second.empty())
        return nullptr;
    return &spellings->second;
}

std::optional<std::string> FolderNames::Read(const std::string& folder, std::string_view name,
                                             const struct stat& seen, int folderFd,
                                             bool* readWhole) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    UniqueFd fd(folderFd >= 0 ? openat(folderFd, ".", kFlags) : open(folder.c_str(), kFlags));
    if (!fd)
        return std::nullopt;
    const std::string folded = Folded(name);
    Scan scan = ScanNames(fd.Get(), folded, nullptr);
    if (readWhole != nullptr)
        *readWhole = scan.complete;
    if (!WantsIndex(scan, folded, seen, fd.Get()))
        return scan.best;
    // The inotify instance is made when the first folder needs it: the number of them a user
    // may have is small, and most programs that use the service never fill a large folder.
    if (inotify_ == kNotYet)
        inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0)
        return scan.best;
    if (!ReadUnderWatch(fd.Get(), folded, scan) && readWhole != nullptr)
        *readWhole = false;
    return scan.best;
}

FolderNames::Scan FolderNames::ScanNames(int fd, const std::string& folded, Index* keep) {
    // The names read before a failed reading call still count, as for any scan of a folder.
    Scan scan;
    scan.complete = reader_.ForEach(fd, [&](const char* name, unsigned char /*type*/) {
        ++scan.count;
        std::string_view entry(name);
        std::string entryFolded = Folded(entry);
        if (entryFolded == folded && (!scan.best || entry < *scan.best))
            scan.best = std::string(entry);
        if (keep != nullptr)
            keep->names[std::move(entryFolded)].emplace(entry);
    });
    return scan;
}

bool FolderNames::WantsIndex(const Scan& scan, const std::string& folded, const struct stat& seen,
                             int fd) {
    // A folder asked for two names in a row is being filled (a copy asks for every new name),
    // and a large one costs a long reading at every miss: both get an index. The same name
    // asked twice (a copy's existence test, then the copy's own check) fills nothing: a watch
    // for it would cost more than the readings, and its instance a wait at the end of the
    // process.
    const std::pair<dev_t, ino_t> key{seen.st_dev, seen.st_ino};
    const bool another = key == lastRead_ && folded != lastReadName_;
    lastRead_ = key;
    lastReadName_ = folded;
    return scan.complete && (scan.count >= kIndexFrom || another) && ChangesAreAllLocal(fd);
}

bool FolderNames::ReadUnderWatch(int fd, const std::string& folded, Scan& scan) {
    // The watch goes on the very folder that is open, and the folder is read once more after it
    // is in place, so every change from then on is in that reading or in an event that follows
    // it, or both. Its identity is the open folder's own, which may not be the one seen before.
    struct stat st;
    if (fstat(fd, &st) != 0)
        return true;
    const int watch = WatchOpenFolder(fd);
    if (watch < 0)
        return true;
    Index index;
    if (lseek(fd, 0, SEEK_SET) != 0 || !(scan = ScanNames(fd, folded, &index)).complete) {
        inotify_rm_watch(inotify_, watch);
        return false;
    }
    index.device = st.st_dev;
    index.inode = st.st_ino;
    index.watch = watch;
    recent_.push_front(watch);
    index.recent = recent_.begin();
    byInode_[{st.st_dev, st.st_ino}] = watch;
    byWatch_.emplace(watch, std::move(index));
    while (recent_.size() > kMaxIndexes)
        Drop(recent_.back());
    return true;
}

int FolderNames::WatchOpenFolder(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int watch = inotify_add_watch(inotify_, self.c_str(), kWatchMask);
    if (watch >= 0 && byWatch_.count(watch) != 0) {
        // The folder was indexed under another path, and events for it may still wait in the
        // queue: it is read afresh under a watch of its own.
        Drop(watch);
        watch = inotify_add_watch(inotify_, self.c_str(), kWatchMask);
    }
    return watch;
}

void FolderNames::CatchUp() {
    if (inotify_ < 0 || byWatch_.empty())
        return;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        ssize_t n = read(inotify_, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Nothing more queued (EAGAIN). Any other failure leaves events unread that the
            // indexes would miss: they go.
            if (n < 0 && errno != EAGAIN)
                DropAll();
            return;
        }
        // A read that left room for more events emptied the queue: whatever comes after it
        // happened after this lookup began, as it would after one more read.
        const bool drained =
            static_cast<std::size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= buffer.size();
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            Apply(*event);
        }
        if (drained)
            return;
    }
}

void FolderNames::Apply(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
        DropAll();
        return;
    }
    auto found = byWatch_.find(event.wd);
    if (found == byWatch_.end())
        return;
    if (event.mask & IN_IGNORED) {
        // The kernel ended the watch itself (the folder is gone or unmounted).
        Forget(found);
        return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        Drop(event.wd);
        return;
    }
    if (event.len == 0)
        return;
    std::string entry(event.name); // NUL-padded by the kernel
    auto& names = found->second.names;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
        names[Folded(entry)].insert(entry);
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
        auto spellings = names.find(Folded(entry));
        if (spellings != names.end()) {
            spellings->second.erase(entry);
            if (spellings->second.empty())
                names.erase(spellings);
        }
    }
}

void FolderNames::Drop(int watch) {
    auto found = byWatch_.find(watch);
    if (found == byWatch_.end())
        return;
    inotify_rm_watch(inotify_, watch);
    Forget(found);
}

void FolderNames::DropAll() {
    while (!recent_.empty())
        Drop(recent_.back());
}

void FolderNames::Forget(Indexes::iterator index) {
    byInode_.erase({index->second.device, index->second.inode});
    recent_.erase(index->second.recent);
    byWatch_.erase(index);
}

} // namespace tavix
