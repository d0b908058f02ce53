// Overlaps of trigger shapes with whatever they may touch, found on a uniform grid rebuilt every
// step. Triggers never need the solver, and in Box2D's tree every hit box and shot would pair
// with the crowd around it only to be filtered out; here a pair costs a bit test unless the
// layers agree, and the exact test is Box2D's b2TestOverlap (answered directly for circles).
//
// What the caller keeps to: entries added since clear() belong to this step; resting ones stay
// until unrest(), and their shapes and boxes must not change meanwhile (a change means unrest
// and rest again). An entry marked still, and every resting one, stands exactly as at the
// last matching: pairs of two such are not tested again, and the caller hands the ones it had
// in `out`, sorted. An added entry's shape is the caller's and must hold until the step's
// overlaps() is done; a resting entry's shape is copied into the grid (restShapes_), so nothing
// the grid keeps from step to step points outside it.
// What the grid keeps: restSquares_ holds each resting entry that fits under every square it
// covers, restBig_ the rest; a square left empty is dropped, so the field follows the resting
// entries there are. restCategories_ / restMasks_ count the resting entries' layers.
// How it pairs (overlaps): moving entries by cells; still ones against the moving ones (directly
// against the few of their kind, else by cells); moving against resting by squares; entries
// too big for the cells against everything. Each pair is tested once, in the cell or square
// where the two boxes' overlap begins.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

namespace xh {

// A collider as the grid, its callers and the contact events know it, from step to step: its
// slot in the physics' per-collider tables and that slot's generation. A slot is reused once
// its collider is gone, under the next generation, so a stale reference finds nobody.
struct ColliderRef {
    uint32_t slot = 0, generation = 0;
    bool operator==(const ColliderRef&) const = default;
};

class SensorGrid {
public:
    // One shape of a collider, placed for this step.
    struct Entry {
        b2AABB box;
        const b2Shape* shape;  // the caller's, for this step only (a circle or a polygon)
        b2Transform xf;
        uint32_t body;  // which body it is on, as a number: entries of one body never pair
        ColliderRef collider;
        uint32_t id;  // the collider's serial: the order of pairs
        uint16_t category, mask;
        bool trigger;
        bool dynamic;
        bool still;  // its collider is placed exactly as at the last matching: its pairs are known
    };
    // Two colliders overlapping, the lower serial first.
    struct Hit {
        uint32_t lo, hi;
        ColliderRef a, b;
    };

    // This step's entries.
    void clear() { entries_.clear(); }
    void add(const Entry& e) { entries_.push_back(e); }
    size_t size() const { return entries_.size(); }
    const Entry& last() const { return entries_.back(); }

    // Entries lying still from step to step, until taken out: they meet this step's moving
    // entries like still ones, without being added again each step. rest() keeps a copy of
    // the entry and its shape and answers the entry's place; unrest() moves the last entry
    // into the freed place and answers the collider of the entry now there (slot kNoSlot if
    // none).
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    uint32_t rest(const Entry& e);
    ColliderRef unrest(uint32_t place);
    size_t restingSize() const { return resting_.size(); }
    // Categories of the resting entries, and what they touch.
    uint16_t restingCategories() const { return restCategories_.any(); }
    uint16_t restingMasks() const { return restMasks_.any(); }

    // Every pair that Box2D would report touching: layers agree both ways, at least one
    // trigger and one dynamic body, not on the same body, shapes overlapping. Pairs of two
    // still or resting entries are not tested: out comes holding those the caller kept from
    // the last matching, in order. Sorted by (lo, hi), each collider pair once.
    void overlaps(std::vector<Hit>& out);

private:
    bool test(const Entry& p, const Entry& q) const {
        if (!(p.category & q.mask) || !(q.category & p.mask)) return false;
        if (!p.trigger && !q.trigger) return false;  // solid pairs are Box2D's
        if (!p.dynamic && !q.dynamic) return false;  // as Box2D: two non-dynamic bodies never touch
        if (p.body == q.body) return false;
        return boxesMeet(p.box, q.box);
    }
    static bool boxesMeet(const b2AABB& p, const b2AABB& q) {
        return p.lowerBound.x <= q.upperBound.x && q.lowerBound.x <= p.upperBound.x &&
               p.lowerBound.y <= q.upperBound.y && q.lowerBound.y <= p.upperBound.y;
    }
    // A hit when the two shapes overlap (an entry's own shape, or the one given for it).
    static inline void emit(const Entry& p, const Entry& q, std::vector<Hit>& out);
    static inline void emit(const Entry& p, const b2Shape& ps, const Entry& q, const b2Shape& qs,
                            std::vector<Hit>& out);
    static void finish(std::vector<Hit>& out, size_t kept);
    // (Helpers marked inline are called per entry or pair, and defined in SensorGrid.cpp.)
    // The ways of pairing, in overlaps' order: this step's cells over the moving entries,
    // moving with moving in them, still with moving, moving with resting, too big with all.
    void sortIntoCells();
    [[gnu::always_inline]] inline void pair(uint32_t i, uint32_t j, std::vector<Hit>& out) const;
    void pairInCells(std::vector<Hit>& out);
    void stillAgainstMoving(std::vector<Hit>& out);
    void movingAgainstResting(std::vector<Hit>& out);
    void bigAgainstAll(std::vector<Hit>& out);
    template <class With>
    inline void inCells(const Entry& e, int x0, int y0, int x1, int y1, With&& with) const;
    // The cells of this step: over the moving entries' bounds, `inv` cells per unit.
    struct Field {
        b2AABB bounds{};
        float inv = 1;
        int nx = 1, ny = 1;
        inline int cx(float x) const;
        inline int cy(float y) const;
        inline size_t at(int x, int y) const;
        // The cells a box covers, and how many.
        inline int span(const b2AABB& box, int& x0, int& y0, int& x1, int& y1) const;
    };
    Field field_;

    std::vector<Entry> entries_;
    // Resting entries, found by the moving ones through squares of the field that stay put
    // from step to step; those spanning too many squares are kept apart.
    std::vector<Entry> resting_;
    // Their shapes, side by side.
    using HeldShape = std::variant<b2CircleShape, b2PolygonShape>;
    std::vector<HeldShape> restShapes_;
    static const b2Shape& shapeOf(const HeldShape& h) {
        if (const auto* c = std::get_if<b2CircleShape>(&h)) return *c;
        return std::get<b2PolygonShape>(h);
    }
    std::unordered_map<uint64_t, std::vector<uint32_t>> restSquares_;
    std::vector<uint32_t> restBig_;
    struct LayerCount {
        int bits[16] = {};
        void add(uint16_t v, int by) {
            for (int i = 0; i < 16; ++i)
                if (v & (1u << i)) bits[i] += by;
        }
        uint16_t any() const {
            uint16_t v = 0;
            for (int i = 0; i < 16; ++i)
                if (bits[i] > 0) v = static_cast<uint16_t>(v | (1u << i));
            return v;
        }
    };
    LayerCount restCategories_, restMasks_;
    template <class F>
    static bool forSquares(const b2AABB& box, F&& f);
    void placeResting(uint32_t place, bool in);
    std::vector<uint32_t> moving_, still_;
    std::vector<uint32_t> big_;        // entries spanning too many cells: tested against all
    std::vector<uint32_t> busy_;       // cells holding two or more entries
    std::vector<uint32_t> cellStart_;  // counting sort of entries into cells
    std::vector<uint32_t> cellItems_;
    std::vector<uint32_t> cursor_;
    struct Brief {
        uint16_t category, mask;
        int x, y;  // the cell of the entry's lower corner
        bool trigger;
    };
    std::vector<Brief> brief_, cellBrief_;
    std::vector<uint32_t> order_, runs_, kindsHere_;  // a crowded cell's entries by kind, and where each kind begins
    std::vector<uint16_t> cellLayers_;                // categories of the entries in each cell
    std::vector<uint8_t> cellTriggers_;               // whether a cell holds a trigger: pairs need one
    // For the still entries of one kind: the few moving entries they may meet, and their box.
    struct Kind {
        uint16_t category, mask;
        std::vector<uint32_t> few;
        b2AABB reach;
        bool direct;
    };
    std::vector<Kind> kinds_;
    const Kind& kindOf(uint16_t category, uint16_t mask);
    std::vector<bool> isBig_;
};

}  // namespace xh
