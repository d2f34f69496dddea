#pragma once
// Path texts of the folder commands and tree routines: where a folder of a tree lands in the
// target, whether one folder lies inside another, and where a renamed entry lands in its folder.
// The parent of an open folder is ParentFolder, shared with the directory list.

#include "text/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix {

// dir and rest joined with exactly one "\" between them: one of a "\" at the end of dir and one
// at the start of rest is dropped, and one is put in when neither has it.
std::string JoinOneSeparator(std::string_view dir, std::string_view rest);

// Where folder d of a walk from sourceRoot lands under targetRoot. Empty for the start folder
// itself (it is targetRoot, which exists already): every other folder of the walk sorts after
// sourceRoot, since it begins with it and is longer.
std::optional<std::string> TreeTargetOf(std::string_view sourceRoot, std::string_view targetRoot,
                                        std::string_view d);

// Whether path is folder or lies inside it, without regard to case and on whole components
// ("c:\ab" is not inside "c:\a").
bool IsSameOrInside(std::string_view path, std::string_view folder);

// The path of `name` in `folder` (JoinPath), for a new name that the user typed for a file or
// folder that stays in its folder. Throws Error(InvalidName) for an answer that is no single
// name: a "\" or "/", which paths take for separators, would carry the entry into another
// folder, and "." and ".." name the folder itself and its parent.
std::string PathInFolder(std::string_view folder, std::string_view name);

} // namespace tavix
