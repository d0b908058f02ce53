// The wiring check: visits every component and names each field it finds empty.
#include "platform/core/Wiring.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace xh {

// Uses the object's runtime type, so a reference to the base still yields the derived name, cut to
// what follows the last "::": xh::Mover becomes "Mover".
std::string componentName(const Component& component) {
    const char* raw = typeid(component).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter; if it fails,
    // the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : raw;
    if (size_t at = name.rfind("::"); at != std::string::npos) name.erase(0, at + 2);
    return name;
}

// Prepends each ancestor in turn, so the root comes first: "Ship/Turret/Barrel".
std::string objectPath(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// current_ is set only while checkWiring runs, which lets label() and place() name the component
// without its passing itself along.
void Wiring::visit(const Component& component) {
    current_ = &component;
    component.checkWiring(*this);
    current_ = nullptr;
}

std::string Wiring::label(const std::string& field) const {
    return current_ ? componentName(*current_) + "." + field : field;
}

std::string Wiring::place() const {
    return current_ ? " (" + objectPath(current_->gameObject()) + ")" : std::string();
}

// Gives, for example, "Mover.target: not set (Ship/Turret)".
void Wiring::missing(const std::string& field) {
    problems_.push_back(label(field) + ": not set" + place());
}

// Goes to the notes, not the problems, so it never makes checkWiring(World&, bool) throw.
void Wiring::emptyOptional(const char* field, const char* because) {
    notes_.push_back("wiring: " + label(field) + place() + " is empty: " + because);
}

std::string Wiring::indexed(const char* field, size_t i) {
    return std::string(field) + "[" + std::to_string(i) + "]";
}

namespace {
void visitTree(Wiring& w, const GameObject& go) {
    // Returning here leaves out the whole subtree; inactive objects are still checked.
    if (go.isDestroying()) return;
    for (const auto& c : go.components()) w.visit(*c);
    for (const Transform* ch : go.transform().children()) visitTree(w, ch->gameObject());
}
}  // namespace

std::vector<std::string> wiringProblems(const GameObject& root) {
    Wiring w;
    visitTree(w, root);
    return w.problems();
}

// Walks every root before throwing, so one error lists all the problems; notes are logged first
// and so appear even when it throws.
void checkWiring(World& world, bool logOptional) {
    Wiring w;
    for (const GameObject* root : world.roots()) visitTree(w, *root);
    if (logOptional)
        for (const std::string& note : w.notes()) world.log().info(note);
    if (w.problems().empty()) return;
    std::string message = "the scene is not fully wired: ";
    for (size_t i = 0; i < w.problems().size(); ++i) message += (i ? "; " : "") + w.problems()[i];
    throw WiringError(message);
}

}  // namespace xh
