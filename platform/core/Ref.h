// Non-owning handles to engine objects. A Ref reads as empty once its target is destroyed,
// so game code can keep references to objects it does not own without dangling.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace xh {

struct Lifeline {
    bool alive = true;
};

// Every object and component has a lifeline, and a battle makes and drops thousands a step:
// their blocks are kept for reuse on the thread that dropped them (Ref.cpp) rather than
// handed back to the heap each time. A lifeline itself is never reused while a Ref holds it.
void* takeLifelineBlock(size_t bytes);
void giveLifelineBlock(void* p, size_t bytes) noexcept;
template <class T>
struct LifelineAllocator {
    using value_type = T;
    LifelineAllocator() = default;
    template <class U>
    LifelineAllocator(const LifelineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(takeLifelineBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { giveLifelineBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LifelineAllocator<U>&) const {
        return true;
    }
};

// Base of everything a Ref can point to (GameObject, Component).
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    bool alive() const { return life_->alive; }
    const std::shared_ptr<Lifeline>& lifeline() const { return life_; }

protected:
    void kill() { life_->alive = false; }

private:
    std::shared_ptr<Lifeline> life_ = std::allocate_shared<Lifeline>(LifelineAllocator<Lifeline>());
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->lifeline();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifeline> life_;
};

}  // namespace xh
