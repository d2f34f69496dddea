#pragma once
// Whether a copy placed through a kept folder must be looked up by its whole host path before it
// is trusted (TemporaryFile). A kept folder can lead where no path leads any more only once a
// mount changed: a drive that went away while a command ran (a stick pulled out, lazily
// unmounted) leaves the folder's handle writing into a file system nobody can reach, where every
// copy would seem to succeed. Until the mount table changes, one poll of it per copy is the whole
// check; from the change on, every copy of the scope is looked up by its path.

#include "linux/mount_table.h"

namespace tavix {

class PlacementCheck {
public:
    // Whether the placement about to be made must be looked up by path: the mount table changed
    // since Reset.
    bool ByPath();
    // The folders kept from now on are found after every change so far: a scope begins.
    void Reset();

private:
    MountWatch watch_;
    bool moved_ = false;
};

} // namespace tavix
