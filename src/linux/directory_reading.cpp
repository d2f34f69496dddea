// Reading folders: their entries with the attributes the program sees, and their stamps.
//
// A reading takes the first of three ways that answers:
//   1. a folder that the scope keeps open, remembered by the listing memo (listing_memo.h) and
//      unchanged as its handle says, is recalled without being opened;
//   2. the folder is opened: inside a scope from a kept folder on its way, never through a link
//      (a folder swapped for one is refused, and the walk cannot leave its tree); otherwise by
//      its path as spelled first, and only when that name is missing as looked up without regard
//      to case. The open needs no stat before it, which a large tree of small folders would
//      feel. The memo answers for the folder it remembers when it is unchanged;
//   3. its entries are read, and remembered when its change time has settled.

#include "linux/directory_stamp.h"
#include "linux/folder_entries.h"
#include "linux/host_names.h"
#include "linux/linux_state.h"
#include "linux/system_error.h"
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tavix {

namespace {

constexpr int kReadFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

// Whether an entry of kernel type `type` can be left out without a stat: a directory list wants
// folders only, a file list everything else. Links and unknown types must be looked at.
bool SkippableUnseen(unsigned char type, EntryFilter filter) {
    if (type == DT_UNKNOWN || type == DT_LNK)
        return false;
    return (type == DT_DIR) != (filter == EntryFilter::Folders);
}

// The entry of a host name as the program sees it; its name is the host name itself, or its
// Windows form in `windowsName` where that differs.
DirEntry EntryOf(const char* name, std::size_t length, EntryType type, bool link,
                 std::string& windowsName) {
    DirEntry entry;
    if (ChangesInWindowsForm(std::string_view(name, length))) {
        windowsName = WindowsName(std::string_view(name, length));
        entry.name = windowsName;
    } else {
        entry.name = std::string_view(name, length);
    }
    entry.type = type;
    entry.link = link;
    entry.hidden = name[0] == '.';
    entry.system = type == EntryType::Other;
    return entry;
}

// The memo's answer for a folder the scope keeps, asked through its handle.
std::optional<Listing> RecallKept(KeptFolders& kept, const ListingMemo& memo,
                                  const std::string& path, EntryFilter filter) {
    const ScopedFolder* folder = kept.Find(path);
    if (folder == nullptr || !memo.IsOf(folder->host))
        return std::nullopt;
    struct stat st;
    if (fstat(folder->fd->Get(), &st) != 0 || !memo.Unchanged(st))
        return std::nullopt;
    return memo.Recall(filter, folder->fd->Get());
}

// Reads the entries of the open folder `fd` that `filter` wants into `listing`; with `memo`,
// every entry goes into it as well, for the other reader of the same folder. `path` names the
// folder in errors.
void ReadEntries(EntryReader& reader, int fd, EntryFilter filter, Listing& listing,
                 ListingMemo* memo, const std::string& path) {
    std::string windowsName;
    const bool read = reader.ForEach(fd, [&](const char* name, unsigned char kernelType) {
        if (memo == nullptr && SkippableUnseen(kernelType, filter))
            return;
        bool link = false;
        const EntryType type = EntryTypeOf(fd, name, kernelType, link);
        const bool wanted = (type == EntryType::Directory) == (filter == EntryFilter::Folders);
        if (!wanted && memo == nullptr)
            return;
        const std::size_t length = std::strlen(name);
        const DirEntry entry = EntryOf(name, length, type, link, windowsName);
        if (memo != nullptr)
            memo->Record(entry, link ? std::string_view(name, length) : std::string_view());
        if (wanted)
            listing.entries.push_back(entry);
    });
    if (!read)
        ThrowSystemError(errno, path, "getdents64");
}

// Reads the folder open as `fd`, which `r` resolves; `st` is its stat, taken before its entries
// are read so that a change while they are read shows as a new change time, or null when it
// could not be taken. A folder whose change time has settled is remembered whole.
Listing ReadListing(EntryReader& reader, ListingMemo& memo, int fd, const ResolvedPath& r,
                    const struct stat* st, EntryFilter filter, const std::string& path) {
    Listing listing;
    listing.path = r.Canonical();
    if (st != nullptr)
        listing.stamp = StampFrom(*st);
    const bool remember = listing.stamp.settled;
    if (remember)
        memo.StartRecording();
    ReadEntries(reader, fd, filter, listing, remember ? &memo : nullptr, path);
    if (remember)
        memo.FinishRecording(r.host, listing.stamp, listing.path);
    return listing;
}

[[noreturn]] void ThrowCannotOpen(int err, const ResolvedPath& r, const std::string& path) {
    if (err == ENOENT && !r.exists)
        throw Error(ErrorKind::NotFound, path, "no such folder");
    ThrowSystemError(err, path, "open");
}

} // namespace

Listing LinuxFileSystem::ReadDirectory(const std::string& path, EntryFilter filter) {
    State& state = *state_;
    ListingMemo& memo = state.lastListing;
    if (std::optional<Listing> recalled = RecallKept(state.kept, memo, path, filter))
        return std::move(*recalled);

    ResolvedPath r;
    UniqueFd fd = state.kept.OpenBelow(path, kReadFlags, r);
    const bool below = static_cast<bool>(fd);
    if (!below) {
        r = state.Parse(path);
        if (memo.IsOf(r.host) && memo.UnchangedOnDisk())
            return memo.Recall(filter);
        fd = state.OpenLocated(r, kReadFlags);
        if (!fd)
            ThrowCannotOpen(errno, r, path);
    }
    struct stat st;
    const bool statted = fstat(fd.Get(), &st) == 0;
    Listing listing = below && statted && memo.IsOf(r.host) && memo.Unchanged(st)
                          ? memo.Recall(filter, fd.Get())
                          : ReadListing(state.listingReader, memo, fd.Get(), r,
                                        statted ? &st : nullptr, filter, path);
    // The walk works in the folder it has just read: inside a scope the folder stays open for
    // that.
    state.kept.KeepOpened(listing.path, std::move(r), std::move(fd));
    return listing;
}

DirStamp LinuxFileSystem::StampOf(const std::string& path) {
    struct stat st;
    // A folder kept open answers through its handle, as its second reading does: the walk
    // asks for its parent's stamp at every step, which is then no walk of the whole path.
    if (const ScopedFolder* kept = state_->kept.Find(path))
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
