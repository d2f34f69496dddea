#include "scenario/unified_diff.h"

#include <algorithm>

namespace tavix::scenario {

namespace {

enum class Kind { Same, Removed, Added };

struct Edit {
    Kind kind;
    std::size_t expectedIndex; // for Same and Removed
    std::size_t printedIndex;  // for Same and Added
};

// The shortest edit script by the longest common subsequence; scenario outputs are short.
std::vector<Edit> EditScript(const std::vector<DiffLine>& a, const std::vector<DiffLine>& b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i].text == b[j].text ? common[i + 1][j + 1] + 1
                                                  : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Edit> edits;
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i].text == b[j].text) {
            edits.push_back({Kind::Same, i++, j++});
        } else if (j < m && (i == n || common[i][j + 1] > common[i + 1][j])) {
            edits.push_back({Kind::Added, i, j++});
        } else {
            edits.push_back({Kind::Removed, i++, j});
        }
    }
    return edits;
}

std::string Range(std::size_t start, std::size_t count) {
    // A range of no lines names the line before it, as diff does.
    std::size_t first = count == 0 ? start : start + 1;
    std::string text = std::to_string(first);
    if (count != 1) {
        // Appended piece by piece: GCC 12 at -O3 takes `"," + std::to_string(count)` for an
        // overlapping copy and stops the optimised build.
        text += ',';
        text += std::to_string(count);
    }
    return text;
}

} // namespace

std::string UnifiedDiff(const std::string& file, const std::vector<DiffLine>& expected,
                        const std::vector<DiffLine>& printed, int context) {
    std::vector<Edit> edits = EditScript(expected, printed);
    bool differs =
        std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return e.kind != Kind::Same; });
    if (!differs)
        return {};

    std::string out = "--- " + file + " (expected; [line N]: the expectation line)\n+++ " + file +
                      " (printed; [line N]: the statement that printed it)\n";
    const auto ctx = static_cast<std::size_t>(context);
    std::size_t k = 0;
    while (k < edits.size()) {
        // The next change, and the hunk that holds it and every change within 2 * context.
        while (k < edits.size() && edits[k].kind == Kind::Same)
            ++k;
        if (k == edits.size())
            break;
        std::size_t begin = k >= ctx ? k - ctx : 0;
        std::size_t end = k;
        for (std::size_t same = 0; end < edits.size() && same <= 2 * ctx; ++end)
            same = edits[end].kind == Kind::Same ? same + 1 : 0;
        // Trim the hunk to `context` unchanged lines after its last change.
        std::size_t last = end;
        while (last > begin && edits[last - 1].kind == Kind::Same)
            --last;
        end = std::min(edits.size(), last + ctx);

        std::size_t expectedCount = 0, printedCount = 0;
        for (std::size_t e = begin; e < end; ++e) {
            expectedCount += edits[e].kind != Kind::Added;
            printedCount += edits[e].kind != Kind::Removed;
        }
        out += "@@ -" + Range(edits[begin].expectedIndex, expectedCount) + " +" +
               Range(edits[begin].printedIndex, printedCount) + " @@\n";

        std::size_t width = 0;
        for (std::size_t e = begin; e < end; ++e) {
            const DiffLine& line = edits[e].kind == Kind::Removed ? expected[edits[e].expectedIndex]
                                                                  : printed[edits[e].printedIndex];
            width = std::max(width, line.text.size());
        }
        for (std::size_t e = begin; e < end; ++e) {
            bool removed = edits[e].kind == Kind::Removed;
            const DiffLine& line =
                removed ? expected[edits[e].expectedIndex] : printed[edits[e].printedIndex];
            char mark = removed ? '-' : edits[e].kind == Kind::Added ? '+' : ' ';
            out += mark + line.text + std::string(width - line.text.size() + 2, ' ') + "[line " +
                   std::to_string(line.sourceLine) + "]\n";
        }
        k = end;
    }
    return out;
}

} // namespace tavix::scenario
