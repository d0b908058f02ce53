// A pickup lying on the battlefield: flies to the hero once it is close, or when pulled.
#pragma once
#include <vector>

#include "Scripts/battle/RestingField.h"
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"
#include "platform/tween/Tween.h"

namespace xh {

enum class ItemType : int32_t { Money1 = 0, Money10 = 1, Magnet = 2, Bomb = 3, Book = 4 };

class SpItem : public Component {
public:
    ItemType item_index = ItemType::Money1;
    std::vector<Ref<GameObject>> img_item;  // one picture per kind
    void checkWiring(Wiring& w) const override { w.require("img_item", img_item); }

    void init(ItemType index);
    // The coins this pickup books when the hero collects it (none for the other kinds).
    int32_t coins() const;
    void fixedUpdate() override;
    // Flies to pos (the hero's position) in 0.1 s.
    void moveTo(Vec3 pos);

private:
    void flyTo(Vec3 target, float duration);
    // Drops lie about in their thousands and are asked every step where they are: each keeps
    // its own placement and parent at hand, told by its object whenever either changes.
    // Any such change also wakes it if it lies resting.
    void onWatchedChange() override {
        placeKnown_ = false;
        RestingField::lift(*this, rest_);
    }
    TweenHandle move_;
    RestingField::Spot rest_;
    bool placeKnown_ = false;
    Vec3 local_{};
    const Transform* parent_ = nullptr;
};

}  // namespace xh
