#pragma once
// A look-up of a host path by its whole path, from the root of the file-system tree, as any other
// process would make it now: it reaches only what is attached there, where a handle kept open may
// still lead into a file system that was taken away (a drive lazily unmounted).

#include <sys/stat.h>

#include <string>

namespace tavix {

// The stat of the whole host path `host`, with `flags` as fstatat takes them; 0, or the errno of
// the failure. A path longer than the kernel takes in one call is looked up a part at a time.
int StatByWholePath(const std::string& host, struct stat& st, int flags);

} // namespace tavix
