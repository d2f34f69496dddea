#pragma once
// The directory-tree walker: yields the folders of a tree one per call, in pre-order (a folder,
// then each of its subfolders with all of theirs, before its next sibling). It reads nothing
// itself; it drives a directory list as its enumerator, setting its Path and reading its
// subfolder entries.
//
// The state is module-level, so there is one walk at a time in the whole process: beginning a
// walk discards the one before. Callers never nest walks. The walker catches nothing: a folder
// that the list cannot open fails the call that opens it, and so does a descent below the
// deepest level the stack holds.
//
// Every caller walks the same way:
//     std::string dir = start;
//     WalkBegin(dir, lister);
//     do { handle(dir); } while (WalkNext(dir));

#include "controls/dir_list.h"

#include <array>
#include <cstdint>
#include <string>

namespace tavix {

// One folder on the chain from the start folder down to the folder yielded last.
struct WalkFrame {
    std::string DirPath;
    // The subfolder (an index into the list's entries) last descended into; -1 before the first.
    std::int32_t ChildIndex = -1;
    // The number of subfolders when the frame was recorded.
    std::int32_t ChildCount = 0;
};

// The deepest level below the start folder that a walk reaches.
inline constexpr int kWalkDepthLimit = 200;

// Frame 0 is the start folder, frame k the folder k levels below it on the current chain.
extern std::array<WalkFrame, kWalkDepthLimit + 1> WalkStack;
// The frame of the folder yielded last; frames above it are stale.
extern std::int16_t WalkTop;
// The directory list of the walk, kept until the next WalkBegin; null before the first.
extern DirList* WalkLister;

// Starts a walk at path: opens it in the lister and records it as frame 0. Yields nothing; the
// caller handles the start folder under the path it passed.
void WalkBegin(const std::string& path, DirList& lister);
// Records the lister's open folder in frame WalkTop, with no subfolder taken yet.
void WalkPush();
// Moves on to the next folder of the walk and puts its path into path: true. When the walk is
// over, false, and path stays as it was; so do all later calls until the next WalkBegin.
// Throws Error(OutOfRange), writing nothing, for a folder deeper than kWalkDepthLimit; the walk
// then cannot go on, and every later call fails the same way.
bool WalkNext(std::string& path);

} // namespace tavix
