#include "platform/core/Log.h"

namespace xh {

void Log::info(const std::string& line) {
    // Bounded so a long session cannot grow without limit.
    if (lines_.size() >= 10000) lines_.erase(lines_.begin(), lines_.begin() + 5000);
    lines_.push_back(line);
    if (sink_) sink_(line);
}

}  // namespace xh
