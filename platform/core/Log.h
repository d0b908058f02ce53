// The game's log: lines are kept (scripts and tests read them) and echoed to a sink.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace xh {

class Log {
public:
    void info(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }
    // Where lines are echoed as they come; none by default.
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

private:
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};

}  // namespace xh
