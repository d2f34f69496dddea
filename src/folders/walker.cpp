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

// Whether some folder on the chain still has a subfolder that the walk has not taken.
bool AnyChildLeft() {
    for (int k = 0; k <= WalkTop; ++k) {
        const WalkFrame& frame = WalkStack[static_cast<std::size_t>(k)];
        if (frame.ChildIndex < frame.ChildCount - 1)
            return true;
    }
    return false;
}

} // namespace

void WalkBegin(const std::string& path, DirList& lister) {
    // The old walk is gone before the lister moves, so a start folder that cannot be opened
    // leaves an ended walk rather than the remains of the previous one.
    WalkLister = &lister;
    WalkStack.fill(WalkFrame{});
    WalkTop = 0;
    walkBroken = false;
    lister.SetPath(path);
    WalkPush();
}

void WalkPush() {
    WalkFrame& frame = WalkStack[static_cast<std::size_t>(WalkTop)];
    frame.DirPath = WalkLister->Path();
    frame.ChildIndex = -1;
    frame.ChildCount = WalkLister->ListCount();
}

bool WalkNext(std::string& path) {
    if (WalkLister == nullptr)
        return false;
    if (walkBroken)
        throw Error(ErrorKind::OutOfRange, WalkStack[static_cast<std::size_t>(WalkTop)].DirPath,
                    "the walk stopped at its depth limit");
    for (;;) {
        // The whole chain is scanned at every call, so the walk ends as soon as nothing is left
        // anywhere on it, without popping the frames that remain.
        if (!AnyChildLeft())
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
        WalkLister->SetPath(WalkLister->List(top.ChildIndex));
        ++WalkTop;
        WalkPush();
        path = WalkLister->Path();
        return true;
    }
}

} // namespace tavix
