/*
 * Checks and runs control handlers by name; button clicks and scripted calls share one path, in
 * which accepts decides and call runs.
 */
#include "scene/Handlers.h"

namespace xh {

bool Handlers::call(const std::string& name, std::optional<int> index, std::string& error) const {
    if (!accepts(name, index, error)) return false;
    // A handler that takes no index still receives an int, here 0.
    table_.at(name).fn(index.value_or(0));
    return true;
}

bool Handlers::accepts(const std::string& name, std::optional<int> index, std::string& error) const {
    auto it = table_.find(name);
    if (it == table_.end()) {
        error = "unknown handler " + name;
        return false;
    }
    if (it->second.takesIndex && !index) {
        error = name + " needs an integer argument";
        return false;
    }
    if (!it->second.takesIndex && index) {
        error = name + " takes no argument";
        return false;
    }
    // With 0 and 2 bound, index 1 fails with "takes 0, 2, not 1"; a name without bindings accepts
    // whatever index comes.
    if (auto b = bound_.find(name); index && b != bound_.end() && !b->second.count(*index)) {
        error = name + " takes";
        for (int i : b->second) error += (i == *b->second.begin() ? " " : ", ") + std::to_string(i);
        error += ", not " + std::to_string(*index);
        return false;
    }
    return true;
}

// The name is looked up at each click, so binding may precede add, but the returned function must
// not outlive this object.
std::function<void()> Handlers::bind(const std::string& name, int index) const {
    bound_[name].insert(index);
    return [this, name, index] {
        std::string ignored;
        call(name, takesIndex(name) ? std::optional<int>(index) : std::nullopt, ignored);
    };
}

}  // namespace xh
