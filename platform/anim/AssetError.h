// A game asset that cannot be used: missing, unreadable or malformed. The message starts with
// the file and, where known, the place inside it ("assets/rigs/hero.json: /bones/2/parent: ...").
#pragma once
#include <stdexcept>
#include <string>

namespace xh {

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace xh
