// A template: a named recipe that builds a fresh object tree and wires its fields.
#pragma once
#include <functional>
#include <string>

namespace xh {

class GameObject;
class World;

struct Prefab {
    std::string name;
    std::function<GameObject*(World&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace xh
