#pragma once
// The soak's random numbers: one fixed seed replays the same gestures and the same answers.
// The draws are made here rather than through the standard distributions, whose results
// differ between standard libraries.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tavix::soak {

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // 0 .. n - 1; n must be above 0.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    int Between(int low, int high) {
        return low + static_cast<int>(Below(static_cast<std::size_t>(high - low + 1)));
    }
    bool Percent(int chance) { return Below(100) < static_cast<std::size_t>(chance); }
    template <class T> const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

private:
    std::mt19937_64 engine_;
};

} // namespace tavix::soak
