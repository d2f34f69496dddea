#pragma once
// The folder named on the command line, as the host folder it is.

#include <string>
#include <variant>

namespace tavix {

// The host folder that `argument` names, relative to the working directory, with every link on
// its way resolved, so that it lies on the drive it really is on. A folder that does not exist,
// is no folder or cannot be read answers its errno.
std::variant<std::string, int> StartFolderHostPath(const std::string& argument);

} // namespace tavix
