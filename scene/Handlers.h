// The named control handlers of the live screens ("UI_Main.btnMain", "Logo.btnPress", ...).
// Buttons are bound to a name and an index; the automation interface calls them by name.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace xh {

class Handlers {
public:
    using Fn = std::function<void(int)>;
    // takesIndex: the handler reads an integer index (buttons pass theirs).
    void add(const std::string& name, bool takesIndex, Fn fn) { table_[name] = {takesIndex, std::move(fn)}; }
    bool has(const std::string& name) const { return table_.count(name) != 0; }
    bool takesIndex(const std::string& name) const {
        auto it = table_.find(name);
        return it != table_.end() && it->second.takesIndex;
    }
    // Calls a handler; returns false with a reason when the name or argument does not fit. A
    // handler that controls are bound to accepts only the indexes those controls pass.
    bool call(const std::string& name, std::optional<int> index, std::string& error) const;
    // Whether call would take these: false with the reason it gives.
    bool accepts(const std::string& name, std::optional<int> index, std::string& error) const;
    // A button's click: the handler with the button's own index (which the handler then accepts).
    std::function<void()> bind(const std::string& name, int index) const;

private:
    struct Entry {
        bool takesIndex;
        Fn fn;
    };
    std::map<std::string, Entry> table_;
    mutable std::map<std::string, std::set<int>> bound_;  // indexes the scene's controls pass
};

}  // namespace xh
