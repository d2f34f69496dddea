#pragma once

#include <stdexcept>

namespace tavix::scenario {

// A statement that cannot be carried out as written (a control that does not exist, an entry
// beyond the end of a list, a path outside the sandbox's drives). The run stops with the
// reason in its output.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavix::scenario
