// A node of the scene: name, tag, active flag, transform, components and children.
// Created and owned by a World; everything else holds Refs.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Pool.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace xh {

class World;

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    void setActive(bool on);
    bool activeSelf() const { return active_; }
    // Active itself and every ancestor active; only such objects run, collide and draw.
    bool activeInHierarchy() const;

    // Marked for removal at the end of the current step or frame phase.
    bool isDestroying() const { return destroying_; }

    // Adds a component; its awake() runs before this returns.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        T* raw = pool().make<T>(std::forward<Args>(args)...);  // from the World's pool
        // A kind whose hook is still Component's own has none: the World leaves it out of that
        // hook's round. Read from the type, since calling the default could not tell an
        // override that calls it first.
        Component* base = raw;
        base->bytes_ = sizeof(T);
        base->noHook_[Component::kFixedHook] = std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
        base->noHook_[Component::kFrameHook] = std::is_same_v<decltype(&T::update), void (Component::*)()>;
        base->noStart_ = std::is_same_v<decltype(&T::start), void (Component::*)()>;
        attach(base);
        return raw;
    }

    // The first component that is a T. Answers are remembered per type (components are only
    // ever added, and adding one forgets them), since the game asks the same objects every step;
    // the search of a subtree below uses them too.
    template <class T>
    T* getComponent() const {
        return static_cast<T*>(lookup<T>().found);
    }
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    // This object and all its descendants, depth first.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const {
        const Lookup l = lookup<T>();
        if (l.count == 1)
            out.push_back(static_cast<T*>(l.found));
        else if (l.count > 1)
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children()) ch->gameObject().getComponentsInChildren(out);
    }
    using ComponentPtr = std::unique_ptr<Component, Component::Release>;
    using ComponentList = std::vector<ComponentPtr, PoolAllocator<ComponentPtr>>;
    const ComponentList& components() const { return components_; }
    // The contact handlers (Component::kNo... bits) that none of its components has, as far
    // as they are known: an object whose components all ignore a kind need not be looked at.
    uint8_t unhandledContacts() const { return unhandledAll_; }

    // Shorthand for transform().setParent.
    void setParent(GameObject* parent, bool keepWorld = true) {
        transform_.setParent(parent ? &parent->transform() : nullptr, keepWorld);
    }
    GameObject* parent() const { return transform_.parent() ? &transform_.parent()->gameObject() : nullptr; }
    // Direct child with this name, or null.
    GameObject* findChild(const std::string& name) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    // Frees an object the way the World made it: from its pool.
    struct Release {
        void operator()(GameObject* go) const noexcept;
    };
    Pool& pool() const { return *components_.get_allocator().pool; }
    void attach(Component* c);
    void markDestroying();
    // Forgets the cached activity of every component in this subtree.
    void invalidateActivity();
    // Tells this object's watching components that it changed.
    void noteChange() {
        if (watching_) tellWatchers();
    }
    void tellWatchers();
    void die() {
        dead_ = true;
        kill();
    }
    // A component's contact handlers became known (Component::noteUnhandled).
    void noteUnhandled(uint8_t newlyKnown);

    struct Lookup {
        const std::type_info* type;
        void* found;     // the first T*, or null when there is none
        uint32_t count;  // how many components are a T
    };
    static constexpr size_t kKeptLookups = 8;
    template <class T>
    Lookup lookup() const {
        const std::type_info* want = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == want) return l;
        Lookup l{want, nullptr, 0};
        for (auto& c : components_)
            if (T* t = dynamic_cast<T*>(c.get())) {
                if (!l.found) l.found = t;
                ++l.count;
            }
        if (lookups_.size() < kKeptLookups) lookups_.push_back(l);
        return l;
    }

    World& world_;
    mutable std::vector<Lookup, PoolAllocator<Lookup>> lookups_;
    std::string name_;
    std::string tag_;
    // The flags the step's loops read sit beside the transform, which they read too.
    bool active_ = true;
    bool destroying_ = false;
    bool dead_ = false;      // removed: its Refs read empty
    bool gathered_ = false;  // taken into the World's flush of the destroyed, which frees it
    uint16_t watching_ = 0;  // components watching this object
    uint8_t unhandledAll_ = 0xFF;
    // Per contact handler: how many components are not known to lack it.
    std::array<uint16_t, 3> handling_{};
    size_t slot_ = 0;  // place in the World's object list
    Transform transform_;
    ComponentList components_;
};

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

}  // namespace xh
