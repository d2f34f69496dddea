// Reading folders: their entries with the attributes the program sees, and their stamps.

#include "linux/directory_stamp.h"
#include "linux/linux_state.h"
#include "linux/system_error.h"
#include "linux/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace tavix {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// A time as one count of nanoseconds, the unit of a stamp's change time.
std::int64_t NsOf(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

constexpr std::size_t kListingBufferSize = 64 * 1024;

EntryType TypeOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    return EntryType::Other;
}

// The type of one entry of an open folder. The kernel's d_type answers for almost every entry
// without a stat; a link is shown as what it points to, and one that points nowhere (or into a
// loop) is a system file.
EntryType TypeOf(int folder, const char* name, unsigned char type, bool& link) {
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryType::Other;
        if (!S_ISLNK(st.st_mode))
            return TypeOfMode(st.st_mode);
        type = DT_LNK;
    }
    switch (type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK: {
        link = true;
        struct stat st;
        if (fstatat(folder, name, &st, 0) != 0)
            return EntryType::Other;
        return TypeOfMode(st.st_mode);
    }
    default:
        return EntryType::Other;
    }
}

// Whether an entry of kernel type `type` can be left out without a stat: a directory list wants
// folders only, a file list everything else. Links and unknown types must be looked at.
bool SkippableUnseen(unsigned char type, EntryFilter filter) {
    if (type == DT_UNKNOWN || type == DT_LNK)
        return false;
    return (type == DT_DIR) != (filter == EntryFilter::Folders);
}

// The stamp of a folder from its stat, taken now.
DirStamp StampFrom(const struct stat& st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    DirStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.changeNs = NsOf(st.st_ctim);
    stamp.settled = StampIsSettled(st.st_ctim.tv_sec, st.st_ctim.tv_nsec, NsOf(now));
    return stamp;
}

// Whether a folder's stat is the remembered folder's with the same change time.
bool SameAsRemembered(const ListingMemo& memo, const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_dev == memo.device && st.st_ino == memo.inode &&
           st.st_ctim.tv_sec == memo.change.tv_sec && st.st_ctim.tv_nsec == memo.change.tv_nsec;
}

// Whether the remembered folder is still there under its path with the same change time.
bool Unchanged(const ListingMemo& memo) {
    struct stat st;
    return stat(memo.host.c_str(), &st) == 0 && SameAsRemembered(memo, st);
}

// The remembered entries a reader wants; a link is shown as what it points to now, looked at
// through `folder`, the folder's open handle, or by its path when there is none.
Listing Recall(const ListingMemo& memo, EntryFilter filter, int folder = -1) {
    Listing listing;
    listing.path = memo.canonical;
    // Unchanged since a settled reading: settled still.
    listing.stamp.device = memo.device;
    listing.stamp.inode = memo.inode;
    listing.stamp.changeNs = NsOf(memo.change);
    listing.stamp.settled = true;
    for (const ListingMemo::Entry& e : memo.entries) {
        EntryType type = e.entry.type;
        if (e.entry.link) {
            struct stat st;
            const int seen = folder >= 0 ? fstatat(folder, e.hostName.c_str(), &st, 0)
                                         : stat(HostChildPath(memo.host, e.hostName).c_str(), &st);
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

} // namespace

bool StampIsSettled(std::int64_t changeSec, std::int64_t changeNsec, std::int64_t nowNs) {
    // The kernel stamps a change with its coarse clock, which moves one tick (1 to 10 ms) at a
    // time, so two changes within one tick can leave the same change time. A stamp read after
    // that tick has passed is safe: any later change gets a later time. 50 ms covers the
    // coarsest tick. A change time with no nanoseconds comes from a file system that keeps whole
    // seconds, or two (FAT); there the same holds only once two seconds have passed. A folder's
    // change time moves with every entry added, removed or renamed; what it cannot show is a
    // link in it whose target changes from file to folder elsewhere.
    std::int64_t changeNs = changeSec * kNsPerSecond + changeNsec;
    std::int64_t margin = kNsPerSecond / 20;
    if (changeNsec == 0)
        margin += 2 * kNsPerSecond;
    return nowNs - changeNs >= margin;
}

Listing LinuxFileSystem::ReadDirectory(const std::string& path, EntryFilter filter) {
    // The folder is opened as spelled first; only when that name is missing is it looked up
    // without regard to case. The open needs no stat before it, which a large tree of small
    // folders would feel. Inside a scope a folder below a kept one is opened from it, never
    // through a link: a folder swapped for one is refused, and the walk cannot leave its tree.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
    ListingMemo& memo = state_->lastListing;
    // The second reading of a folder kept open asks its handle whether it changed.
    if (const ScopedFolder* kept = state_->KeptFolderOf(path); kept != nullptr && memo.valid) {
        struct stat st;
        if (memo.host == kept->host && fstat(kept->fd->Get(), &st) == 0 &&
            SameAsRemembered(memo, st))
            return Recall(memo, filter, kept->fd->Get());
    }
    ResolvedPath r;
    UniqueFd fd = state_->OpenBelowKept(path, kFlags, r);
    const bool below = static_cast<bool>(fd);
    if (!below) {
        r = state_->Parse(path);
        if (memo.valid && memo.host == r.host && Unchanged(memo))
            return Recall(memo, filter);
        const int flags = kFlags | (r.FollowsLastLink() ? 0 : O_NOFOLLOW);
        fd = UniqueFd(openat(r.atFd, r.AtPath(), flags));
        if (!fd && errno == ENOENT) {
            state_->Locate(r);
            if (!r.exists)
                throw Error(ErrorKind::NotFound, path, "no such folder");
            fd = UniqueFd(openat(r.atFd, r.AtPath(), flags));
        }
        if (!fd)
            ThrowSystemError(errno, path, "open");
    }

    Listing listing;
    listing.path = r.Canonical();
    // A folder whose change time has settled is remembered whole, for the other reader of the
    // same folder; its change time is taken before its entries are read, so that a change while
    // they are read shows as a new one.
    struct stat st;
    const bool statted = fstat(fd.Get(), &st) == 0;
    if (below && statted && memo.valid && memo.host == r.host && SameAsRemembered(memo, st)) {
        listing = Recall(memo, filter, fd.Get());
        state_->KeepFolder(listing.path, r, std::move(fd));
        return listing;
    }
    if (statted)
        listing.stamp = StampFrom(st);
    const bool remember = listing.stamp.settled;
    if (remember) {
        memo.valid = false;
        memo.entries.clear();
    }
    // getdents64 into a buffer kept from one listing to the next, rather than a DIR stream
    // allocated for each folder.
    std::vector<char>& buffer = state_->listingBuffer;
    if (buffer.size() < kListingBufferSize)
        buffer.resize(kListingBufferSize);
    for (;;) {
        ssize_t n = getdents64(fd.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSystemError(errno, path, "getdents64");
        if (n == 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += e->d_reclen;
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (!remember && SkippableUnseen(e->d_type, filter))
                continue;
            bool link = false;
            EntryType type = TypeOf(fd.Get(), name, e->d_type, link);
            const bool wanted = (type == EntryType::Directory) == (filter == EntryFilter::Folders);
            if (!wanted && !remember)
                continue;

            DirEntry entry;
            std::size_t length = std::strlen(name);
            if (ChangesInWindowsForm(std::string_view(name, length)))
                entry.name = WindowsName(std::string_view(name, length));
            else
                entry.name.assign(name, length);
            entry.type = type;
            entry.link = link;
            entry.hidden = name[0] == '.';
            entry.system = type == EntryType::Other;
            if (remember)
                memo.entries.push_back({entry, link ? std::string(name, length) : std::string()});
            if (wanted)
                listing.entries.push_back(std::move(entry));
        }
    }
    if (remember) {
        memo.valid = true;
        memo.host = r.host;
        memo.device = st.st_dev;
        memo.inode = st.st_ino;
        memo.change = st.st_ctim;
        memo.canonical = listing.path;
    }
    // The walk works in the folder it has just read: inside a scope the folder stays open for
    // that.
    if (state_->scopeDepth > 0)
        state_->KeepFolder(listing.path, r, std::move(fd));
    return listing;
}

DirStamp LinuxFileSystem::StampOf(const std::string& path) {
    struct stat st;
    // A folder kept open answers through its handle, as its second reading does: the walk
    // asks for its parent's stamp at every step, which is then no walk of the whole path.
    if (const ScopedFolder* kept = state_->KeptFolderOf(path))
        return fstat(kept->fd->Get(), &st) == 0 ? StampFrom(st) : DirStamp{};
    try {
        ResolvedPath r = state_->Resolve(path);
        if (!r.exists)
            return {};
        st = r.st;
        // A link inside a scope is not what the walk listed: it gets no stamp, so the walk
        // reads the folder again, which refuses the link.
        if (S_ISLNK(st.st_mode) && (!r.FollowsLastLink() || stat(r.host.c_str(), &st) != 0))
            return {};
    } catch (const Error&) {
        return {};
    }
    return StampFrom(st);
}

} // namespace tavix
