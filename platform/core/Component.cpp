// Component helpers that need the full World.
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace xh {

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // world_ is null until the component is attached, so the flag can be set before that.
    if (parked_ && world_) world_->noteParkedChange(this);
    if (watching_) onWatchedChange();
}

// Needs world_, so a change may be made only once attached, in awake() at the earliest.
void Component::setDormant(bool on) {
    if (dormant_ == on) return;
    dormant_ = on;
    world_->noteDormancy(this);
}

void Component::Release::operator()(Component* c) const noexcept {
    // The pool and size are read first, since the destructor ends the life of the fields holding
    // them.
    Pool& pool = c->world_->pool();
    const size_t bytes = c->bytes_;
    c->~Component();
    pool.give(c, bytes);
}

void Component::noteUnhandled(uint8_t kind) {
    // Keeps only bits not yet set, so the owner's count for a handler drops once per component,
    // however often the default runs.
    const uint8_t fresh = kind & ~unhandled_;
    if (!fresh) return;
    unhandled_ |= fresh;
    owner_->noteUnhandled(fresh);
}

void Component::setWatching(bool on) {
    if (watching_ == on) return;
    watching_ = on;
    // The owner's count lets it skip its components when none is watching.
    if (on)
        ++owner_->watching_;
    else
        --owner_->watching_;
}

bool Component::isActiveAndEnabled() const {
    // Tested before the cache, because changing these flags does not clear activeKnown_.
    if (!enabled_ || destroying_) return false;
    // The hierarchy walk is cached until this object or an ancestor is (de)activated or moved.
    if (!activeKnown_) {
        activeCache_ = owner_->activeInHierarchy();
        activeKnown_ = true;
    }
    return activeCache_;
}

void Component::startRoutine(const std::string& name, Routine routine) {
    world().routines().start(this, name, std::move(routine));
}

void Component::stopRoutine(const std::string& name) {
    // A pointer to the name picks the routines to end; stopAllRoutines() passes null to end them
    // all.
    world().routines().stop(this, &name);
}

void Component::stopAllRoutines() {
    world().routines().stop(this, nullptr);
}

bool Component::isRoutineRunning(const std::string& name) const {
    return world().routines().isRunning(this, name);
}

}  // namespace xh
