#pragma once
// What the temporary folder of a Disk Copy holds, listed once after the source disk is read into
// it: every folder and file the tree routines copy, in the order of their walk, by its path below
// the folder. The checks before each erasure read the list, and so does the comparison of each
// disk written with the folder.

#include "controls/dir_list.h"
#include "controls/file_list.h"
#include "services/file_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

struct TreeEntry {
    std::string path; // below the tree's root, without a "\" at the start ("sub\a.txt")
    bool folder = false;
    std::uint64_t size = 0; // of a file
    FileDigest digest;      // of a file, once TakeDigests has read it
};

struct TreeManifest {
    // Each folder below the root before the files in it, the files of a folder in list order.
    std::vector<TreeEntry> entries;
};

// The bytes of all files of the manifest.
std::uint64_t FileBytes(const TreeManifest& manifest);

// The path of an entry under another root ("a:\" and "sub\a.txt" give "a:\sub\a.txt").
std::string PathUnder(const std::string& root, const TreeEntry& entry);

// Lists the tree at root through the hidden directory list and file list, as the tree routines
// walk it, with the size of each file.
TreeManifest ListTree(FileSystem& fs, const std::string& root, DirList& dirs, FileList& files);

// Reads every file of the manifest under root and keeps its digest. Each file is a safe point of
// the work (services/work_progress.h).
void TakeDigests(FileSystem& fs, const std::string& root, TreeManifest& manifest);

// Reads every entry of the manifest back from its device under root, each by its whole path: the
// path of the first file whose digest is not the one kept, or none when all match. Throws when a
// file cannot be read or a folder is missing, as on a disk that is no longer in its drive. Each
// entry is a safe point of the work.
std::optional<std::string> FirstFileReadBackOtherwise(FileSystem& fs, const std::string& root,
                                                      const TreeManifest& manifest);

} // namespace tavix
