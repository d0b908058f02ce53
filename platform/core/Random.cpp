// Distributions are written out here so a seed gives the same draws with every standard library.
#include "platform/core/Random.h"

namespace xh {

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo);
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t v;
    do {
        v = engine_();
    } while (v >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(v % span));
}

float Random::range(float lo, float hiInclusive) {
    if (hiInclusive <= lo) return lo;
    double u = static_cast<double>(engine_()) / 4294967295.0;  // 0..1 inclusive
    float r = static_cast<float>(lo + (static_cast<double>(hiInclusive) - lo) * u);
    return r > hiInclusive ? hiInclusive : r;
}

}  // namespace xh
