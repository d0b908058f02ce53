/*
 * A grid of squares holds the sleeping components: lay files an entry and puts its component to
 * sleep, wakeNear searches the squares around the hero, and remove takes one entry out and wakes
 * it. An entry points at the caller's Spot and the Spot names the entry's square and index, so a
 * Spot must keep its address while it lies here. A hash table of the objects runs beside the grid
 * to answer holds.
 */
#include "Scripts/battle/RestingField.h"

#include <cmath>

namespace xh {

bool RestingField::lay(Component& c, Spot& spot, Vec2 at, const Transform* frame) {
    if (spot.field == this) return true;
    if (spot.field) lift(c, spot);
    // The first to lie down fixes the frame for all and records the version of each ancestor,
    // which frameUnchanged compares later.
    if (count_ == 0) {
        frame_ = frame;
        frameChain_.clear();
        for (const Transform* t = frame; t; t = t->parent()) frameChain_.emplace_back(t, t->version());
    } else if (frame != frame_) {
        return false;
    }
    // Floor, not a cast, keeps squares equal in size across zero: x = -0.5 gives square -1, where
    // truncation would give 0.
    const uint64_t k =
        key(static_cast<int32_t>(std::floor(at.x / kCell)), static_cast<int32_t>(std::floor(at.y / kCell)));
    std::vector<Entry>& cell = cells_[k];
    spot = {this, k, static_cast<uint32_t>(cell.size())};
    cell.push_back({&c, &spot, at});
    // Counted before insert, which sizes the table for the new total.
    ++count_;
    insert(&c.gameObject());
    c.setDormant(true);
    return true;
}

void RestingField::remove(Component& c, Spot& spot) {
    std::vector<Entry>& cell = cells_[spot.cell];
    // The last entry fills the hole, so its Spot must learn the new index: removing 0 of three
    // moves entry 2 to 0.
    if (spot.index + 1 < cell.size()) {
        cell[spot.index] = cell.back();
        cell[spot.index].spot->index = spot.index;
    }
    cell.pop_back();
    --count_;
    erase(&c.gameObject());
    spot.field = nullptr;
    c.setDormant(false);
}

bool RestingField::frameUnchanged() const {
    const Transform* t = frame_;
    for (const auto& [was, version] : frameChain_) {
        // The pointer test comes first, so a chain that has become shorter stops here before a
        // null t is read.
        if (t != was || t->version() != version) return false;
        t = t->parent();
    }
    // Anything left above the recorded root means the frame was put under a new parent.
    return t == nullptr;
}

void RestingField::wakeNear(Vec2 hero) {
    if (count_ == 0) return;
    if (!frameUnchanged()) {
        wakeAll();
        return;
    }
    // With reach 2, r is 2.5; a hero at x = 1 then searches squares -1 to 1.
    const float r = reach_ + kMargin;
    const auto x0 = static_cast<int32_t>(std::floor((hero.x - r) / kCell));
    const auto x1 = static_cast<int32_t>(std::floor((hero.x + r) / kCell));
    const auto y0 = static_cast<int32_t>(std::floor((hero.y - r) / kCell));
    const auto y1 = static_cast<int32_t>(std::floor((hero.y + r) / kCell));
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) {
            auto it = cells_.find(key(x, y));
            if (it == cells_.end()) continue;
            std::vector<Entry>& cell = it->second;
            // Runs backwards because remove fills slot i from the end, with an entry this loop has
            // already tested.
            for (size_t i = cell.size(); i-- > 0;)
                if ((cell[i].at - hero).sqrLength() < r * r) remove(*cell[i].c, *cell[i].spot);
        }
}

void RestingField::wakeAll() {
    for (auto& [k, cell] : cells_)
        for (Entry& e : cell) {
            e.spot->field = nullptr;
            e.c->setDormant(false);
        }
    cells_.clear();
    count_ = 0;
    table_.clear();
}

bool RestingField::holds(const GameObject* go) const {
    if (table_.empty()) return false;
    for (size_t i = slotOf(go);; i = (i + 1) & (table_.size() - 1)) {
        if (table_[i] == go) return true;
        if (!table_[i]) return false;
    }
}

void RestingField::insert(const GameObject* go) {
    // At 33 objects a table of 64 is over half full and grows to 256. The free slots are what end
    // the probing in holds. An object with two resting components is entered twice and loses one
    // entry per erase.
    if (2 * count_ > table_.size()) {
        std::vector<const GameObject*> old;
        old.swap(table_);
        size_t size = 64;
        while (size < 4 * count_) size *= 2;
        table_.assign(size, nullptr);
        for (const GameObject* o : old)
            if (o) insert(o);
    }
    size_t i = slotOf(go);
    while (table_[i]) i = (i + 1) & (table_.size() - 1);
    table_[i] = go;
}

void RestingField::erase(const GameObject* go) {
    const size_t mask = table_.size() - 1;
    size_t i = slotOf(go);
    while (table_[i] != go) i = (i + 1) & mask;
    table_[i] = nullptr;
    // Close the gap: move back each following one that would otherwise be cut off from its
    // home slot.
    for (size_t j = (i + 1) & mask; table_[j]; j = (j + 1) & mask) {
        const size_t home = slotOf(table_[j]);
        // True when the home slot lies after the gap, so the entry can still be found. Round the
        // end of 64 slots, with the gap at 62 and an entry at 1, home 63 stays but home 62 moves.
        const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (between) continue;
        table_[i] = table_[j];
        table_[j] = nullptr;
        i = j;
    }
}

}  // namespace xh
