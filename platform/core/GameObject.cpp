// GameObject bookkeeping; the World does the creating and removing.
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace xh {

GameObject::GameObject(World& world, std::string name)
    : world_(world),
      lookups_(PoolAllocator<Lookup>(world.pool())),
      name_(std::move(name)),
      transform_(*this),
      components_(PoolAllocator<ComponentPtr>(world.pool())) {}

void GameObject::Release::operator()(GameObject* go) const noexcept {
    Pool& pool = go->pool();
    go->~GameObject();
    pool.give(go, sizeof(GameObject));
}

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

// Walks the whole subtree because a descendant's activity depends on its ancestors. At each object
// the caches are cleared before the watchers are told, so a watcher that asks about its own
// activity gets a fresh answer.
void GameObject::invalidateActivity() {
    for (auto& c : components_) {
        c->activeKnown_ = false;
        if (c->parked_) world_.noteParkedChange(c.get());
    }
    noteChange();
    for (Transform* ch : transform_.children()) ch->gameObject().invalidateActivity();
}

void GameObject::noteUnhandled(uint8_t newlyKnown) {
    // Kept as counts, so that neither a new component nor a newly known default handler
    // sends anything through the components: contacts ask every object they touch.
    uint8_t none = 0;
    for (size_t k = 0; k < handling_.size(); ++k) {
        if (newlyKnown & (1u << k)) --handling_[k];
        if (handling_[k] == 0) none |= static_cast<uint8_t>(1u << k);
    }
    // Bits for no handler at all are set only while there are no components, as an AND over
    // the components' own bits would give.
    unhandledAll_ = components_.empty() ? 0xFF : none;
}

void GameObject::tellWatchers() {
    // By index: a watcher may add components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i].get(); c->watching_) c->onWatchedChange();
}

void GameObject::attach(Component* raw) {
    raw->owner_ = this;
    raw->transform_ = &transform_;
    raw->world_ = &world_;
    components_.emplace_back(raw);  // freed through its world_ from here on
    raw->destroying_ = destroying_;
    if (destroying_) world_.noteDoomedWaiting();
    lookups_.clear();
    for (size_t k = 0; k < handling_.size(); ++k)
        if (!(raw->unhandled_ & (1u << k))) ++handling_[k];
    noteUnhandled(0);
    world_.registerComponent(raw);
    raw->awake();
}

// Only marks the subtree; nothing is freed here. All of this object's components are flagged
// before its watchers hear of it, so they already count as inactive. The early return keeps a
// second call from reporting the waiting components again.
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
