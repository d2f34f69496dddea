#include "folders/walker.h"

#include "services/error.h"

namespace tavix {

std::array<WalkFrame, kWalkDepthLimit + 1> WalkStack;
std::int16_t WalkTop = 0;
DirList* WalkLister = nullptr;

namespace {

// Set when a descent went past the depth limit: the chain below frame WalkTop was never
// recorded, so going on would silently leave out a whole branch.
bool walkBroken = false;

// How many frames of the chain still have a subfolder that the walk has not taken. Counted as
// the frames change rather than by a look at every frame: a chain 200 deep would make that look
// at every step.
int framesWithChildLeft = 0;

bool HasChildLeft(const WalkFrame& frame) {
    return frame.ChildIndex < frame.ChildCount - 1;
}

} // namespace

void WalkBegin(const std::string& path, DirList& lister) {
    // The old walk is gone before the lister moves, so a start folder that cannot be opened
    // leaves an ended walk rather than the remains of the previous one.
    WalkLister = &lister;
    WalkStack.fill(WalkFrame{});
    WalkTop = 0;
    walkBroken = false;
    framesWithChildLeft = 0;
    lister.SetPath(path);
    WalkPush();
}

void WalkPush() {
    WalkFrame& frame = WalkStack[static_cast<std::size_t>(WalkTop)];
    // A frame recorded again leaves the count first; a stale one has nothing left to take.
    if (HasChildLeft(frame))
        --framesWithChildLeft;
    frame.DirPath = WalkLister->Path();
    frame.ChildIndex = -1;
    frame.ChildCount = WalkLister->ListCount();
    if (HasChildLeft(frame))
        ++framesWithChildLeft;
}

bool WalkNext(std::string& path) {
    if (WalkLister == nullptr)
        return false;
    if (walkBroken)
        throw Error(ErrorKind::OutOfRange, WalkStack[static_cast<std::size_t>(WalkTop)].DirPath,
                    "the walk stopped at its depth limit");
    for (;;) {
        // The walk ends as soon as nothing is left anywhere on the chain, without popping the
        // frames that remain.
        if (framesWithChildLeft == 0)
            return false;
        WalkFrame& top = WalkStack[static_cast<std::size_t>(WalkTop)];
        if (top.ChildCount == top.ChildIndex + 1) {
            --WalkTop;
            continue;
        }
        if (WalkTop == kWalkDepthLimit) {
            walkBroken = true;
            throw Error(ErrorKind::OutOfRange, top.DirPath,
                        "a subfolder lies deeper than " + std::to_string(kWalkDepthLimit) +
                            " levels below the start of the walk");
        }
        // The parent is opened again because the lister stands at the folder yielded last; the
        // subfolder's path is read from that fresh listing.
        WalkLister->SetPath(top.DirPath);
        ++top.ChildIndex;
        if (!HasChildLeft(top))
            --framesWithChildLeft;
        WalkLister->SetPath(WalkLister->List(top.ChildIndex));
        ++WalkTop;
        WalkPush();
        path = WalkLister->Path();
        return true;
    }
}

} // namespace tavix
