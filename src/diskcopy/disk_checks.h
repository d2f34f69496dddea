#pragma once
// What a disk must be able to hold before Disk Copy erases it: the files of the temporary folder,
// in the room the disk has when it is empty (it is erased first), each within the limits of the
// disk's file system on the size of a file and on names.

#include "diskcopy/tree_manifest.h"
#include "services/file_system.h"

#include <optional>
#include <string>

namespace tavix {

// The message that names the first thing of the manifest the disk cannot hold, each entry named
// by its path on the source disk under sourceRoot; none when the disk can hold everything. The
// entries come first, in the order of the walk, then the room they take together.
std::optional<std::string> FirstThingTheDiskCannotHold(const TreeManifest& manifest,
                                                       const DriveFormat& disk,
                                                       const std::string& sourceRoot);

} // namespace tavix
