// The folder scopes of the service (file_system.h): their beginning and end, their roots, and
// the plan of the copies ahead of the files their caller is about to copy.

#include "linux/linux_file_system.h"

#include "linux/linux_state.h"
#include "services/error.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tavix {

namespace {

// At most a few dozen megabytes of copies wait for their turn, and never more than an eighth of
// the room the target's disk has. None when the disk cannot say.
std::optional<std::uint64_t> RoomToHold(const ResolvedPath& target) {
    constexpr std::uint64_t kMostHeldBytes = std::uint64_t{64} << 20;
    struct statvfs fs;
    const int taken = target.atFd == AT_FDCWD ? statvfs(target.Folder().c_str(), &fs)
                                              : fstatvfs(target.atFd, &fs);
    if (taken != 0)
        return std::nullopt;
    const std::uint64_t free =
        static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
    return std::min(kMostHeldBytes, free / 8);
}

CopyAheadJob JobOf(ResolvedPath origin, ResolvedPath target, const std::string& windowsTarget) {
    CopyAheadJob job;
    job.originAt = origin.AtPath();
    job.originFolder = origin.atHandle;
    job.followLink = origin.FollowsLastLink();
    job.targetFolder = target.atHandle;
    job.targetFolderAt = target.atFd == AT_FDCWD ? target.Folder() : ".";
    job.windowsTarget = windowsTarget;
    job.originHost = std::move(origin.host);
    job.targetHost = std::move(target.host);
    return job;
}

} // namespace

void LinuxFileSystem::BeginFolderScope() {
    // Every folder kept from here on is found after the changes of the mount table so far; a
    // nested scope keeps what the outermost one learnt of them.
    if (state_->kept.Begin())
        state_->placementCheck.Reset();
}

void LinuxFileSystem::AddFolderScopeRoot(const std::string& path, ScopeLinks links) {
    state_->AddScopeRoot(path, links);
}

void LinuxFileSystem::ExpectFileCopies(
    const std::vector<std::pair<std::string, std::string>>& copies) {
    if (!state_->kept.InScope())
        return;
    // A single copy is not worth a plan: its call comes at once.
    if (copies.size() < 2) {
        state_->copiesAhead.Start({}, 0);
        return;
    }
    std::uint64_t room = 0;
    std::vector<CopyAheadJob> jobs;
    jobs.reserve(copies.size());
    for (const auto& [from, to] : copies) {
        try {
            ResolvedPath origin = state_->Parse(from);
            ResolvedPath target = state_->Parse(to);
            if (origin.IsRoot() || target.IsRoot())
                continue;
            if (jobs.empty()) {
                const std::optional<std::uint64_t> held = RoomToHold(target);
                if (!held)
                    return;
                room = *held;
            }
            jobs.push_back(JobOf(std::move(origin), std::move(target), to));
        } catch (const Error&) {
            // The copy in its turn reports what is wrong with the path.
        }
    }
    state_->copiesAhead.Start(std::move(jobs), room);
}

std::vector<std::string> LinuxFileSystem::FinishMoves() {
    state_->awaitingFlush.Finish();
    return state_->awaitingFlush.TakeUnfinished();
}

void LinuxFileSystem::EndFolderScope() {
    // The moves whose callers did not finish them are finished with the scope that let them
    // wait; those that cannot be keep their files at their origins, with nobody left to tell.
    if (state_->kept.End()) {
        state_->awaitingFlush.Finish();
        static_cast<void>(state_->awaitingFlush.TakeUnfinished());
        state_->copiesAhead.Stop();
        state_->debris.Forget();
    }
}

} // namespace tavix
