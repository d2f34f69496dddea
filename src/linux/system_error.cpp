/*
 * Throws an errno value as an Error reading like "stat: " plus strerror's text.
 */
#include "linux/system_error.h"

#include <cstring>

namespace tavix {

void ThrowSystemError(int err, const std::string& path, const char* call) {
    throw Error(KindFromErrno(err), path, std::string(call) + ": " + std::strerror(err));
}

} // namespace tavix
