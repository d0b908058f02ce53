// Drops and ambushers lie still by the thousand, waiting for the hero to come near; until it
// does, their steps would do nothing. Each lies dormant (Component::setDormant) in a square of
// this field, and the battle's step, which comes before theirs, wakes those the hero may reach.
// A woken one does its own test as always and lies down again if the hero is still too far.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"

namespace xh {

class RestingField {
public:
    // Where one lies, kept by the one lying.
    struct Spot {
        RestingField* field = nullptr;
        uint64_t cell = 0;
        uint32_t index = 0;
    };

    // reach: how near the hero must come for the step of one lying here to do anything.
    explicit RestingField(float reach) : reach_(reach) {}
    RestingField(const RestingField&) = delete;
    RestingField& operator=(const RestingField&) = delete;

    // Puts c to sleep at `at`, the point its test measures from the hero. When that point is
    // relative to a transform (`frame`, or null for world points), every one lying here must
    // share it, and all are woken when it or an ancestor is moved. False when c cannot lie here
    // (it stays awake).
    bool lay(Component& c, Spot& spot, Vec2 at, const Transform* frame = nullptr);
    // Wakes the one lying at spot and forgets it; nothing when it does not lie anywhere.
    static void lift(Component& c, Spot& spot) {
        if (spot.field) spot.field->remove(c, spot);
    }
    // Wakes every one lying within reach of the hero, with room for the hero's walk of one step.
    void wakeNear(Vec2 hero);
    void wakeAll();
    size_t size() const { return count_; }
    // Whether a component of this object lies here. The answer comes from a small table that
    // stays in the cache, so scans of the crowd can pass over those resting without a look.
    bool holds(const GameObject* go) const;

    // What the hero may walk between the waking and the turn of one lying (it walks at most
    // 6 a second, 0.12 a step), with plenty to spare.
    static constexpr float kMargin = 0.5f;

private:
    struct Entry {
        Component* c;
        Spot* spot;
        Vec2 at;
    };
    static constexpr float kCell = 2;
    static uint64_t key(int32_t x, int32_t y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
    void remove(Component& c, Spot& spot);
    // The objects lying here, by open addressing (null: free), at most half full.
    size_t slotOf(const GameObject* go) const {
        const auto v = reinterpret_cast<uintptr_t>(go) >> 4;
        return static_cast<size_t>((v * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
    }
    void insert(const GameObject* go);
    void erase(const GameObject* go);
    // Whether the frame and its ancestors still stand as they did when the first one lay down.
    bool frameUnchanged() const;

    float reach_;
    size_t count_ = 0;
    std::unordered_map<uint64_t, std::vector<Entry>> cells_;
    std::vector<const GameObject*> table_;
    const Transform* frame_ = nullptr;
    std::vector<std::pair<const Transform*, uint32_t>> frameChain_;  // the frame up to the root, with versions
};

}  // namespace xh
