#include "Scripts/battle/NumberSpread.h"

#include <algorithm>
#include <cmath>

namespace xh {

namespace {

uint64_t numKey(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

// The square's entry, or the empty one where it would go: looking a square up claims nothing,
// so the table holds only squares that have numbers.
NumberSpread::NumCell& NumberSpread::numCell(int32_t x, int32_t y) {
    const uint64_t key = numKey(x, y);
    const size_t mask = num_cells.size() - 1;
    for (size_t i = static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & mask;; i = (i + 1) & mask) {
        NumCell& c = num_cells[i];
        if (c.head == 0 || c.key == key) return c;
    }
}

namespace {

constexpr float kNumSquare = 0.5f;  // side of the squares the placed numbers are kept by
// Between the ink of neighbouring places (3 pixels at the battle's zoom), and the least a
// number keeps from any other: half of it, so that the places of spots a hair apart still fit.
constexpr float kNumGap = 0.06f, kNumClear = kNumGap / 2;

int32_t numSquare(float v) {
    return static_cast<int32_t>(std::floor(v / kNumSquare));
}

}  // namespace

void NumberSpread::addNumPlaced(const NumPlaced& p) {
    const int32_t x = numSquare(p.at.x), y = numSquare(p.at.y);
    NumCell& c = numCell(x, y);
    c.key = numKey(x, y);
    num_placed.push_back(p);
    num_next.push_back(c.head);
    c.head = static_cast<uint32_t>(num_placed.size());
}

bool NumberSpread::numPlaceFree(float left, float right, float bottom, float top) {
    // A placed number whose ink comes that near shows from a point in this range.
    const int32_t x0 = numSquare(left - kNumClear - num_reach.right);
    const int32_t x1 = numSquare(right + kNumClear + num_reach.left);
    const int32_t y0 = numSquare(bottom - kNumClear - num_reach.above);
    const int32_t y1 = numSquare(top + kNumClear + num_reach.below);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            for (uint32_t i = numCell(x, y).head; i != 0; i = num_next[i - 1]) {
                const NumPlaced& o = num_placed[i - 1];
                if (left < o.right + kNumClear && o.left < right + kNumClear && bottom < o.top + kNumClear &&
                    o.bottom < top + kNumClear)
                    return false;
            }
    return true;
}

Vec3 NumberSpread::place(long long step, Vec3 at, const SpNum::Ink& ink) {
    // Hits landing in one step (a volley into one enemy, a blast over a crowd) would stack or
    // crowd their numbers: each takes the first of its spot's places where its ink keeps clear
    // of every number placed before it in the step: the spot itself, right, left, then a row
    // up. Columns are as wide as the widest number of the step at its size, rows as tall as
    // the number, both with a gap, so the places of one spot never touch each other.
    if (ink.em <= 0) return at;  // nothing shows
    if (step != num_step) {
        num_step = step;
        num_crowded = 0;
        num_placed.clear();
        num_next.clear();
        num_widest.clear();
        num_reach = {};
        std::fill(num_cells.begin(), num_cells.end(), NumCell{});
    }
    // Squares sit in a table by hash (a blast over a crowd shows a thousand numbers in one step).
    if (num_cells.size() < 2 * (num_placed.size() + 1)) {
        size_t size = 64;
        while (size < 4 * (num_placed.size() + 1)) size *= 2;
        num_cells.assign(size, NumCell{});
        std::vector<NumPlaced> placed;
        placed.swap(num_placed);
        num_next.clear();
        for (const NumPlaced& p : placed) addNumPlaced(p);
    }
    auto widest = std::find_if(num_widest.begin(), num_widest.end(), [&](const auto& w) { return w.first == ink.em; });
    if (widest == num_widest.end())
        widest = num_widest.insert(num_widest.end(), {ink.em, ink.width()});
    else
        widest->second = std::max(widest->second, ink.width());
    const float column = widest->second + kNumGap, row = ink.height() + kNumGap;

    // Past eight rows the numbers would climb out of sight (a crowd can take hundreds of hits
    // around one spot in a step), so the search stops there and the rest go round those places again.
    constexpr int kMost = 24;
    static constexpr float kColumns[3] = {0, 1, -1};
    auto place = [&](int n) {
        const int up = n / 3;  // three to a row: right, left, then one row up
        return at.xy() + Vec2{kColumns[n % 3] * column, static_cast<float>(up) * row};
    };
    int n = 0;
    for (; n < kMost; ++n) {
        const Vec2 p = place(n);
        if (numPlaceFree(p.x - ink.left, p.x + ink.right, p.y - ink.below, p.y + ink.above)) break;
    }
    if (n == kMost) n = num_crowded++ % kMost;
    const Vec2 p = place(n);
    addNumPlaced({p, p.x - ink.left, p.x + ink.right, p.y - ink.below, p.y + ink.above});
    num_reach.left = std::max(num_reach.left, ink.left);
    num_reach.right = std::max(num_reach.right, ink.right);
    num_reach.below = std::max(num_reach.below, ink.below);
    num_reach.above = std::max(num_reach.above, ink.above);
    return {p.x, p.y, at.z};
}

}  // namespace xh
