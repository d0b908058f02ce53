// The World's pool of object memory against a plain model of which blocks are out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/core/Pool.h"

using namespace xh;

TEST(PoolTest, BlocksOutNeverOverlapKeepTheirBytesAndAreReusedAtTheirSize) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> size(1, 1500), pick(0, 1 << 20);
    struct Out {
        size_t bytes;
        uint8_t fill;
    };
    std::map<uintptr_t, Out> out;  // the model: every block taken and not given back
    Pool pool;
    std::map<size_t, std::vector<uintptr_t>> freedAt;  // by size class, last given first
    size_t reused = 0;
    for (int i = 0; i < 20000; ++i) {
        // About two steps in three take a block, so the number out grows by roughly one every
        // three steps, while frees stay frequent enough to exercise reuse.
        if (out.empty() || pick(rng) % 3 != 0) {
            const size_t bytes = size(rng);
            auto* p = static_cast<uint8_t*>(pool.take(bytes));
            const auto at = reinterpret_cast<uintptr_t>(p);
            ASSERT_EQ(at % Pool::kGrain, 0u);
            // Against its neighbours among the blocks out.
            auto next = out.lower_bound(at);
            // The map is ordered by address and its blocks are already disjoint, so checking the
            // nearest block on each side is enough. An address handed out twice fails here too,
            // since bytes is at least 1.
            if (next != out.end()) {
                ASSERT_LE(at + bytes, next->first);
            }
            if (next != out.begin()) {
                ASSERT_LE(std::prev(next)->first + std::prev(next)->second.bytes, at);
            }
            // Rounds up to whole grains: kGrain bytes fall in class 1, kGrain + 1 in class 2.
            const size_t sizeClass = (bytes + Pool::kGrain - 1) / Pool::kGrain;
            if (bytes <= Pool::kLargest) {
                if (auto& freed = freedAt[sizeClass]; !freed.empty()) {
                    ASSERT_EQ(at, freed.back());  // a freed block of its size comes first
                    freed.pop_back();
                    ++reused;
                }
            }
            // Wraps at 256, so blocks taken in consecutive steps carry different bytes.
            const auto fill = static_cast<uint8_t>(i);
            std::memset(p, fill, bytes);
            out[at] = {bytes, fill};
        } else {
            auto it = out.begin();
            std::advance(it, static_cast<long>(pick(rng) % out.size()));
            const auto* p = reinterpret_cast<const uint8_t*>(it->first);
            // The bytes are checked before the block goes back, while it still belongs to the
            // test.
            for (size_t b = 0; b < it->second.bytes; ++b) ASSERT_EQ(p[b], it->second.fill);
            pool.give(reinterpret_cast<void*>(it->first), it->second.bytes);
            // Larger blocks are left out of the model, so no reuse is expected of them.
            if (it->second.bytes <= Pool::kLargest)
                freedAt[(it->second.bytes + Pool::kGrain - 1) / Pool::kGrain].push_back(it->first);
            out.erase(it);
        }
        ASSERT_EQ(pool.outstanding(), out.size());
    }
    // Without this, the reuse check above could pass by hardly ever running.
    EXPECT_GT(reused, 1000u);
    for (auto& [at, o] : out) pool.give(reinterpret_cast<void*>(at), o.bytes);
    EXPECT_EQ(pool.outstanding(), 0u);
}
