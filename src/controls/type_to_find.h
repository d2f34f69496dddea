#pragma once
// Type-to-find in a list: a typed character moves to the next entry whose name begins with it.

#include <functional>
#include <optional>
#include <string>

namespace tavix {

// The entry of first .. last that a typed character code moves to from entry `from`: the next
// one after it, going round past the last, whose name begins with that character without regard
// to case; `from` itself comes last. None when no name begins with it, and for a code that
// begins no name (a control character or Space).
std::optional<int> NextEntryStartingWith(int charCode, int from, int first, int last,
                                         const std::function<std::string(int)>& nameOf);

} // namespace tavix
