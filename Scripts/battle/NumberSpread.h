// Where the battle's floating numbers show: the numbers landing in one fixed step (a volley
// into one enemy, a blast over a crowd) are spread over places near their spots so that no
// two inks touch. Part of the battle's display (UI_Game's labels); it knows only the inks.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Scripts/battle/SpNum.h"

namespace xh {

class NumberSpread {
public:
    // Where a number starting at `at` with this ink shows in fixed step `step`, moved clear of
    // the others placed in that step; a new step forgets the last one's.
    Vec3 place(long long step, Vec3 at, const SpNum::Ink& ink);

private:
    // This step's numbers as placed: where each shows and the box its ink covers.
    struct NumPlaced {
        Vec2 at;
        float left, right, bottom, top;  // world
    };
    long long num_step = -1;  // the fixed step of the numbers in num_placed
    std::vector<NumPlaced> num_placed;
    // num_placed by square of where each shows: a table of squares, each the head (index + 1)
    // of a list through num_next.
    struct NumCell {
        uint64_t key = 0;
        uint32_t head = 0;
    };
    std::vector<NumCell> num_cells;
    std::vector<uint32_t> num_next;
    SpNum::Ink num_reach;  // the most any placed ink reaches out from where it shows, each way
    // The widest ink of this step's numbers, by text size: the width of a column there.
    std::vector<std::pair<float, float>> num_widest;
    int num_crowded = 0;  // this step's numbers that found every place near their spot taken
    NumCell& numCell(int32_t x, int32_t y);
    void addNumPlaced(const NumPlaced& p);
    bool numPlaceFree(float left, float right, float bottom, float top);
};

}  // namespace xh
