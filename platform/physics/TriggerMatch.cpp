// Trigger matching: where triggers and what they may touch stand before Box2D moves anything,
// handed to the grid; the pairs kept from the last matching, those found now, and which began.
// Owns the grid's entries of a step, overlapsNow / overlapsBefore and the still marks.
#include "platform/physics/PhysicsImpl.h"

namespace xh {

bool PhysicsSystem::Impl::markStill(Collider2D* c, const b2Body* body) {
    ColliderState& s = st(c);
    const b2Transform& xf = body->GetTransform();
    const bool dynamic = body->GetType() == b2_dynamicBody;
    const uint32_t key = bodyKey(c);
    float* pose = s.gridPose;
    const bool still = s.gridRound + 1 == matchRound && pose[0] == xf.p.x && pose[1] == xf.p.y && pose[2] == xf.q.s &&
                       pose[3] == xf.q.c && meetsAsMarked(c, key, dynamic);
    s.gridRound = matchRound;
    if (!still) {
        pose[0] = xf.p.x, pose[1] = xf.p.y, pose[2] = xf.q.s, pose[3] = xf.q.c;
        s.gridBody = key;
        s.gridCategory = c->category(), s.gridMask = c->mask();
        s.gridTrigger = c->isTrigger(), s.gridDynamic = dynamic;
        return false;
    }
    slots[s.slot].stillAt = matchRound;
    return true;
}

SensorGrid::Entry PhysicsSystem::Impl::entryOf(const Collider2D* c, const b2Shape& shape, const b2AABB& box,
                                               const b2Body* body, bool still) const {
    SensorGrid::Entry e;
    e.xf = body->GetTransform();
    e.box = box;
    e.shape = &shape;
    e.body = bodyKey(c);
    e.collider = refOf(c);
    e.id = st(c).id;
    e.category = c->category();
    e.mask = c->mask();
    e.trigger = c->isTrigger();
    e.dynamic = body->GetType() == b2_dynamicBody;
    e.still = still;
    return e;
}

void PhysicsSystem::Impl::matchTriggers() {
    grid.clear();
    ++matchRound;
    // Categories the triggers touch, and their own.
    uint16_t wantedBy = grid.restingMasks(), wanting = grid.restingCategories();
    for (Collider2D* c : liveSensors) {
        const b2Body* body = bodyOf(c);
        const bool still = markStill(c, body);
        wantedBy |= c->mask();
        wanting |= c->category();
        if (still && st(c).gridSingle) {
            // Placed as at the last matching: the same box, and its shape's box stays unread.
            addToGrid(c, singleShape(c), st(c).gridBox, body, true);
            continue;
        }
        const SensorShapes& s = sensorStore[st(c).sensor];
        for (const b2CircleShape& shape : s.circles) addToGrid(c, shape, body, still);
        for (const b2PolygonShape& shape : s.polygons) addToGrid(c, shape, body, still);
        const bool single = s.circles.size() + s.polygons.size() == 1;
        st(c).gridSingle = single;
        if (single) st(c).gridBox = grid.last().box;
    }
    if (grid.size() > 0 || grid.restingSize() > 0)
        for (Collider2D* c : liveSolids) {
            if (!(c->category() & wantedBy) || !(c->mask() & wanting)) continue;
            const bool still = markStill(c, bodyOf(c));
            for (b2Fixture* f : st(c).fixtures) addToGrid(c, *f->GetShape(), f->GetBody(), still);
        }
    overlapsBefore.swap(overlapsNow);
    overlapsNow.clear();
    for (const SensorGrid::Hit& h : overlapsBefore)
        if ((stillNow(h.a) || lyingNow(h.a)) && (stillNow(h.b) || lyingNow(h.b))) overlapsNow.push_back(h);
    grid.overlaps(overlapsNow);
    // Began this step: not among the last step's overlaps (both lists sorted).
    overlapBegan.assign(overlapsNow.size(), 1);
    size_t j = 0;
    for (size_t i = 0; i < overlapsNow.size(); ++i) {
        const SensorGrid::Hit& h = overlapsNow[i];
        while (j < overlapsBefore.size() &&
               (overlapsBefore[j].lo < h.lo || (overlapsBefore[j].lo == h.lo && overlapsBefore[j].hi < h.hi)))
            ++j;
        if (j < overlapsBefore.size() && overlapsBefore[j].lo == h.lo && overlapsBefore[j].hi == h.hi)
            overlapBegan[i] = 0;
    }
}

}  // namespace xh
