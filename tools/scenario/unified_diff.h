#pragma once
// The unified diff of a scenario's expected and printed lines. Every line of the diff names
// the scenario line it comes from: an expected line its own "> " line, a printed line the
// statement that printed it.

#include <string>
#include <vector>

namespace tavix::scenario {

struct DiffLine {
    int sourceLine = 0;
    std::string text;
};

// Empty when the two agree line for line.
std::string UnifiedDiff(const std::string& file, const std::vector<DiffLine>& expected,
                        const std::vector<DiffLine>& printed, int context = 3);

} // namespace tavix::scenario
