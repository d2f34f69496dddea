#pragma once
// Turning a failed system call into the platform's Error.

#include "services/error.h"

#include <string>

namespace tavix {

// Throws the Error for errno value `err` of the call `call` on the Windows path `path`.
[[noreturn]] void ThrowSystemError(int err, const std::string& path, const char* call);

} // namespace tavix
