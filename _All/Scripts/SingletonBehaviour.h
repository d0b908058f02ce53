// Base of the components that exist once per run (App, CsvManager, UI_Game, ...): the first
// instance created registers itself and is reached through Instance(); a later duplicate
// removes its own object.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace xh {

template <class T>
class SingletonBehaviour : public Component {
public:
    // The registered instance, or null when none is registered or it has been destroyed.
    static T* Instance() { return uniqueInstance.get(); }
    static bool Exists() { return exists_; }

    // Derived classes with their own awake call this first.
    void awake() override {
        T* current = uniqueInstance.get();
        if (!current) {
            uniqueInstance = static_cast<T*>(this);
            exists_ = true;
        } else if (&current->gameObject() != &gameObject()) {
            world().destroy(&gameObject());
        }
    }

    void onDestroy() override {
        if (uniqueInstance.get() == static_cast<T*>(this)) {
            uniqueInstance.reset();
            exists_ = false;
        }
    }

protected:
    static inline Ref<T> uniqueInstance;

private:
    static inline bool exists_ = false;
};

}  // namespace xh
