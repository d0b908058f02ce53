// Raised when drawing cannot be set up at all (no window, no renderer, no usable font).
#pragma once
#include <stdexcept>
#include <string>

namespace xh {

class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace xh
