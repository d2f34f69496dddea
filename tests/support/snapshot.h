#pragma once
// A record of a host tree, to prove that a test left it untouched.

#include <string>
#include <vector>

namespace tavix::test {

// What a host tree holds, one line per entry in name order, links not followed: the path
// below `host`, the type, permission bits, size, modification time in nanoseconds, and the
// content's hash for a file or the target for a link. Equal snapshots: the tree is untouched.
std::vector<std::string> Snapshot(const std::string& host);

} // namespace tavix::test
