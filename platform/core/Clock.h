// The local calendar date, replaceable so that day changes can be tested and scripted.
#pragma once
#include <optional>

namespace xh {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const LocalDate&) const = default;
};

class Clock {
public:
    LocalDate today() const;
    void setToday(LocalDate d) { override_ = d; }
    void useSystemDate() { override_.reset(); }

private:
    std::optional<LocalDate> override_;
};

}  // namespace xh
