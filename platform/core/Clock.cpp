/*
 * Returns the date fixed by setToday(), otherwise the system clock's date in the local time zone.
 */
#include "platform/core/Clock.h"

#include <ctime>

namespace xh {

LocalDate Clock::today() const {
    if (override_) return *override_;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace xh
