#include "diskcopy/tree_manifest.h"

#include "folders/walker.h"
#include "services/error.h"
#include "services/work_progress.h"
#include "text/text.h"

#include <algorithm>

namespace tavix {

std::uint64_t FileBytes(const TreeManifest& manifest) {
    std::uint64_t bytes = 0;
    for (const TreeEntry& entry : manifest.entries)
        bytes += entry.size;
    return bytes;
}

std::string PathUnder(const std::string& root, const TreeEntry& entry) {
    return JoinPath(root, entry.path);
}

TreeManifest ListTree(FileSystem& fs, const std::string& root, DirList& dirs, FileList& files) {
    FolderScope scope(fs, {root});
    TreeManifest manifest;
    std::string dir = root;
    WalkBegin(dir, dirs);
    do {
        // The walk spells every folder below its start as the start followed by the rest.
        std::string below = dir.substr(std::min(dir.size(), root.size()));
        if (!below.empty() && below.front() == '\\')
            below.erase(0, 1);
        if (!below.empty())
            manifest.entries.push_back({below, true, 0, {}});
        files.SetPath(dir);
        for (int i = 0; i < files.ListCount(); ++i) {
            const std::string& name = files.List(i);
            TreeEntry file{below.empty() ? name : below + "\\" + name, false, 0, {}};
            file.size = fs.FileLen(JoinPath(dir, name));
            manifest.entries.push_back(std::move(file));
        }
    } while (WalkNext(dir));
    return manifest;
}

void TakeDigests(FileSystem& fs, const std::string& root, TreeManifest& manifest) {
    const WorkProgress& progress = fs.Progress();
    for (TreeEntry& entry : manifest.entries) {
        if (entry.folder)
            continue;
        const std::string path = PathUnder(root, entry);
        progress.SafePoint(path);
        entry.digest = fs.DigestFile(path, DigestRead::Cached);
    }
}

// No folder scope: a scope would keep the disk's folders open from one file to the next, and
// through them go on reading a disk that has left the drive.
std::optional<std::string> FirstFileReadBackOtherwise(FileSystem& fs, const std::string& root,
                                                      const TreeManifest& manifest) {
    const WorkProgress& progress = fs.Progress();
    for (const TreeEntry& entry : manifest.entries) {
        const std::string path = PathUnder(root, entry);
        progress.SafePoint(path);
        if (entry.folder) {
            if (fs.DirQuery(path, QueryAttr::Directory).empty())
                throw Error(ErrorKind::NotFound, path, "the folder is not on the disk");
        } else if (fs.DigestFile(path, DigestRead::FromDevice) != entry.digest) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace tavix
