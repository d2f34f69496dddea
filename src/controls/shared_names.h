#pragma once

#include "services/name_list.h"

#include <memory>
#include <string>
#include <vector>

namespace tavix {

// The names of a listing, read once and never changed: the list that holds them and every view
// that shows them share the one copy, so that a folder of a hundred thousand entries is neither
// copied nor read again to be shown.
using SharedNames = std::shared_ptr<const std::vector<std::string>>;
// A file list's names, the same sharing for folders of a million files: the names in one block.
using SharedNameList = std::shared_ptr<const NameList>;

} // namespace tavix
