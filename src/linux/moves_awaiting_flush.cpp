/*
 * Collects moves whose copies lie on one device, flushes it once, then settles each origin in
 * turn. Add may run Finish by itself when the device changes. Failures gather in unfinished_
 * across batches until Claim takes out one or TakeUnfinished empties the list.
 */
#include "linux/moves_awaiting_flush.h"

#include "linux/file_identity.h"
#include "linux/flush_drive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavix {

namespace {

// A null handle goes with a whole host path, for which the folder descriptor is ignored.
int FolderFd(const std::shared_ptr<const UniqueFd>& folder) {
    return folder ? folder->Get() : AT_FDCWD;
}

} // namespace

void MovesAwaitingFlush::Add(AwaitingMove move) {
    // Comparing with the front is enough, since this check keeps the whole batch on one device.
    if (!moves_.empty() && moves_.front().copy.st_dev != move.copy.st_dev)
        Finish();
    const AwaitingMove* last = moves_.empty() ? nullptr : &moves_.back();
    // Only the move before is compared: origin folders A, A, B, A count 3, as the return to A
    // counts again. The first move adds 2, one for each side.
    folders_ += last == nullptr || last->originFolder != move.originFolder ? 1 : 0;
    folders_ += last == nullptr || last->copyFolder != move.copyFolder ? 1 : 0;
    moves_.push_back(std::move(move));
}

void MovesAwaitingFlush::Finish() {
    if (moves_.empty())
        return;
    std::optional<ErrorKind> flushFailed;
    try {
        // Any move's copy folder would do for the flush, as all copies share the device.
        const AwaitingMove& first = moves_.front();
        FlushFileSystemOf(FolderFd(first.copyFolder), first.copyFolderAt.c_str(),
                          first.originWindows);
    } catch (const Error& error) {
        flushFailed = error.Kind();
    }
    for (const AwaitingMove& move : moves_) {
        // After a failed flush DeleteOrigin is not called at all, so every origin stays and every
        // move is recorded with the flush's error kind.
        const std::optional<ErrorKind> failed = flushFailed ? flushFailed : DeleteOrigin(move);
        if (!failed)
            continue;
        TakeCopyAway(move);
        unfinished_.push_back({move.originWindows, *failed});
    }
    // Dropping the moves also lets go of their shares in the folder handles, so the count restarts
    // with them.
    moves_.clear();
    folders_ = 0;
}

std::optional<ErrorKind> MovesAwaitingFlush::DeleteOrigin(const AwaitingMove& move) {
    const int folder = FolderFd(move.originFolder);
    struct stat now;
    // The entry itself is examined, not what a link points to, because unlinkat below removes that
    // entry.
    if (fstatat(folder, move.originAt.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return KindFromErrno(errno);
    // Deleting an origin written since its copy was made would lose what was written.
    if (!Unchanged(move.origin, now))
        return ErrorKind::InUse;
    if (unlinkat(folder, move.originAt.c_str(), 0) != 0)
        return KindFromErrno(errno);
    return std::nullopt;
}

void MovesAwaitingFlush::TakeCopyAway(const AwaitingMove& move) {
    // Only while the name is still the copy placed: a copy that replaced a file keeps that
    // file's place, and the origin is whole.
    if (move.replacedNothing)
        RemoveWhileStill(FolderFd(move.copyFolder), move.copyAt.c_str(), move.copy);
}

std::optional<Error> MovesAwaitingFlush::Claim(const std::string& originWindows) {
    const auto found =
        std::find_if(unfinished_.begin(), unfinished_.end(), [&](const UnfinishedMove& move) {
            return move.originWindows == originWindows;
        });
    if (found == unfinished_.end())
        return std::nullopt;
    // The error is built before the erase, which invalidates `found`.
    Error error(found->kind, originWindows, "the move could not be finished");
    unfinished_.erase(found);
    return error;
}

std::vector<std::string> MovesAwaitingFlush::TakeUnfinished() {
    std::vector<std::string> origins;
    origins.reserve(unfinished_.size());
    for (UnfinishedMove& move : unfinished_)
        origins.push_back(std::move(move.originWindows));
    unfinished_.clear();
    return origins;
}

} // namespace tavix
