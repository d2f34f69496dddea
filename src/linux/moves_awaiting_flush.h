#pragma once
// The moves onto a removable disk whose copies are placed and whose origins wait for the disk to
// be flushed (FileSystem::FinishMoves). A file leaves its origin only once its copy is on the
// disk, so that a disk pulled out right after still holds it; one flush of the disk's file system
// for a batch of files keeps a move of many small files from waiting on the disk for each. Once
// flushed, each origin that is still as it was copied is deleted; any other stays where it was,
// and its copy is taken away again where it replaced nothing, so the file is in one place.

#include "linux/unique_fd.h"
#include "services/error.h"

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

// One placed copy and the origin it waits to replace. Each entry is relative to its folder's
// kept handle, or a whole host path with a null handle.
struct AwaitingMove {
    std::shared_ptr<const UniqueFd> originFolder;
    std::string originAt;
    std::string originWindows; // as the caller named it
    struct stat origin {};     // its entry when it was copied
    std::shared_ptr<const UniqueFd> copyFolder;
    std::string copyFolderAt; // "." relative to the kept folder, or the folder's host path
    std::string copyAt;
    struct stat copy {};
    bool replacedNothing = false;
};

// A move that could not be finished: its file stayed at its origin.
struct UnfinishedMove {
    std::string originWindows;
    ErrorKind kind = ErrorKind::Other;
};

class MovesAwaitingFlush {
public:
    bool Empty() const { return moves_.empty(); }
    // Adds a move; the batch is finished first when its copies lie on another file system.
    void Add(AwaitingMove move);
    // Whether the batch holds as many moves, or as many folder handles that the scope may have let
    // go meanwhile, as it should.
    bool Full() const { return moves_.size() >= kMostMoves || folders_ >= kMostFolders; }
    // Flushes the batch's file system once and deletes the origins that may go.
    void Finish();
    // The failure of the move of `originWindows` in the last Finish, which its own caller
    // reports; it is then no longer among the Unfinished.
    std::optional<Error> Claim(const std::string& originWindows);
    // The origins of the moves that stayed since the last call, in the order of their moves.
    std::vector<std::string> TakeUnfinished();

private:
    static constexpr std::size_t kMostMoves = 64;
    static constexpr std::size_t kMostFolders = 16;

    // Deletes the origin of `move`, whose copy is on the disk; the kind of the failure otherwise.
    static std::optional<ErrorKind> DeleteOrigin(const AwaitingMove& move);
    static void TakeCopyAway(const AwaitingMove& move);

    std::vector<AwaitingMove> moves_;
    // The folder handles the moves hold, counting each change from one move to the next: moves
    // in a row mostly share their folders.
    std::size_t folders_ = 0;
    std::vector<UnfinishedMove> unfinished_;
};

} // namespace tavix
