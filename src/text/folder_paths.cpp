#include "text/folder_paths.h"

#include "services/error.h"
#include "text/text.h"

#include <algorithm>

namespace tavix {

std::string JoinOneSeparator(std::string_view dir, std::string_view rest) {
    bool dirEnds = !dir.empty() && dir.back() == '\\';
    bool restBegins = !rest.empty() && rest.front() == '\\';
    std::string joined(dir);
    if (dirEnds && restBegins)
        rest.remove_prefix(1);
    else if (!dirEnds && !restBegins)
        joined += '\\';
    joined += rest;
    return joined;
}

std::optional<std::string> TreeTargetOf(std::string_view sourceRoot, std::string_view targetRoot,
                                        std::string_view d) {
    // A plain comparison of the bytes, case and all: the walk spells every folder below the
    // start the way the start folder was opened.
    if (!(d > sourceRoot))
        return std::nullopt;
    std::string_view rel = d.substr(std::min(d.size(), sourceRoot.size()));
    return JoinOneSeparator(targetRoot, rel);
}

bool IsSameOrInside(std::string_view path, std::string_view folder) {
    // Folded first, so that a character whose folded form is shorter cannot shift the cut.
    std::string p = FoldCase(path);
    std::string f = FoldCase(folder);
    if (f.empty())
        return false;
    if (p.size() < f.size() || p.compare(0, f.size(), f) != 0)
        return false;
    return p.size() == f.size() || f.back() == '\\' || p[f.size()] == '\\';
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
    std::string path = JoinPath(folder, name);
    if (name.find_first_of("\\/") != std::string_view::npos || name == "." || name == "..")
        throw Error(ErrorKind::InvalidName, path, "not a name in its folder");
    return path;
}

} // namespace tavix
