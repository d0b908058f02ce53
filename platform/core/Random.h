// The World's seedable random numbers: integers from a half-open range, floats from a closed one.
#pragma once
#include <cstdint>
#include <random>

namespace xh {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : engine_(seed) {}
    void seed(uint32_t s) { engine_.seed(s); }

    // lo to hiExclusive - 1; lo when the range is empty.
    int range(int lo, int hiExclusive);
    // lo to hiInclusive, both ends possible.
    float range(float lo, float hiInclusive);
    uint32_t next() { return engine_(); }

private:
    std::mt19937 engine_;
};

}  // namespace xh
