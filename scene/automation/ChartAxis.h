// Axes of the balance tools' charts (the campaign's, the simulator's).
#pragma once
#include <cmath>

namespace xh {

// A round step for an axis from 0 to `hi` with about five ticks: 1, 2, 2.5 or 5 times a power of ten.
inline double niceStep(double hi) {
    if (hi <= 0) return 1;
    const double raw = hi / 5, mag = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    return 10 * mag;
}

}  // namespace xh
