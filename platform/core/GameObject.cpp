// GameObject bookkeeping; the World does the creating and removing.
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace xh {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

GameObject* GameObject::findChild(const std::string& name) const {
    for (Transform* ch : transform_.children())
        if (ch->gameObject().name() == name) return &ch->gameObject();
    return nullptr;
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    invalidateActivity();
}

void GameObject::invalidateActivity() {
    for (auto& c : components_) {
        c->activeKnown_ = false;
        if (c->parked_) world_.noteParkedChange(c.get());
    }
    noteChange();
    for (Transform* ch : transform_.children()) ch->gameObject().invalidateActivity();
}

void GameObject::sumContacts() const {
    uint8_t none = 0xFF;
    for (const auto& c : components_) none &= c->unhandled_;
    unhandledAll_ = none;
    contactsKnown_ = true;
}

void GameObject::tellWatchers() {
    // By index: a watcher may add components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i].get(); c->watching_) c->onWatchedChange();
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->transform_ = &transform_;
    raw->world_ = &world_;
    raw->destroying_ = destroying_;
    if (destroying_) world_.noteDoomedWaiting();
    components_.push_back(std::move(c));
    lookups_.clear();
    contactsKnown_ = false;
    world_.registerComponent(raw);
    raw->awake();
}

void GameObject::markDestroying() {
    if (destroying_) return;
    destroying_ = true;
    for (auto& c : components_) {
        c->destroying_ = true;
        if (!c->started_) world_.noteDoomedWaiting();
    }
    noteChange();
    for (Transform* ch : transform_.children()) ch->gameObject().markDestroying();
}

}  // namespace xh
