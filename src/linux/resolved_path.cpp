/*
 * Derives the folder and the caller-spelled path from the resolved host path.
 */
#include "linux/resolved_path.h"

#include <algorithm>

namespace tavix {

std::string ResolvedPath::Folder() const {
    if (IsRoot())
        return host;
    // For "/a" under root "/", max(0, 1) keeps "/".
    return host.substr(0, std::max(NameOffset(host) - 1, rootLength));
}

std::string ResolvedPath::SpelledHost() const {
    if (spelled.empty())
        return host;
    return host.substr(0, NameOffset(host)) + spelled;
}

} // namespace tavix
