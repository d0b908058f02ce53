// Checking that a built scene is fully wired: each component names the fields its builder
// must set, and the check over the scene reports every one left empty, naming the component,
// the field and the object, so a mis-wired scene stops at start-up instead of playing on with
// parts that quietly do nothing.
#pragma once
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace xh {

class Component;
class GameObject;
class World;

class WiringError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Handed to Component::checkWiring; collects the fields found empty.
class Wiring {
public:
    // A reference, template or callback: it must be set. A fixed array: every entry. A list:
    // at least one entry, and every entry.
    template <class F>
    void require(const char* field, const F& value) {
        if (!static_cast<bool>(value)) missing(field);
    }
    template <class F, size_t N>
    void require(const char* field, const std::array<F, N>& values) {
        for (size_t i = 0; i < N; ++i)
            if (!static_cast<bool>(values[i])) missing(indexed(field, i));
    }
    template <class F>
    void require(const char* field, const std::vector<F>& values) {
        if (values.empty()) missing(std::string(field) + " (empty list)");
        for (size_t i = 0; i < values.size(); ++i)
            if (!static_cast<bool>(values[i])) missing(indexed(field, i));
    }

    // A field the scene may leave empty: not a problem, but said once in the log at the check
    // (with why it may be empty), so an empty one is never a silent surprise.
    template <class F>
    void optional(const char* field, const F& value, const char* because) {
        if (!static_cast<bool>(value)) emptyOptional(field, because);
    }

    // Every problem so far, one line each: "Class.field: not set (object path)".
    const std::vector<std::string>& problems() const { return problems_; }
    // The optional fields found empty, one line each.
    const std::vector<std::string>& notes() const { return notes_; }

    // Checks one component (the check calls this for each one it visits).
    void visit(const Component& component);

private:
    void missing(const std::string& field);
    void emptyOptional(const char* field, const char* because);
    // "Class.field", and " (object path)".
    std::string label(const std::string& field) const;
    std::string place() const;
    static std::string indexed(const char* field, size_t i);

    const Component* current_ = nullptr;
    std::vector<std::string> problems_;
    std::vector<std::string> notes_;
};

// The problems of every component of this object and its descendants, active or not.
std::vector<std::string> wiringProblems(const GameObject& root);
// Checks every object of the world; throws WiringError naming each empty field. Optional
// fields found empty are logged, one line each, when `logOptional` is set (a verbose start):
// they are the scene's choice, not a problem to show every player.
void checkWiring(World& world, bool logOptional = true);

// "UI_Game" for a component of class xh::UI_Game.
std::string componentName(const Component& component);
// "canvas/ui_game/txt_time": the object's name after its ancestors'.
std::string objectPath(const GameObject& object);

}  // namespace xh
