// Trigger matching: where triggers and what they may touch stand before Box2D moves anything,
// handed to the grid; the pairs kept from the last matching, those found now, and which began.
// Owns the grid's entries of a step, overlapsNow / overlapsBefore and the still marks.
#include "platform/physics/PhysicsImpl.h"

namespace xh {

bool PhysicsSystem::Impl::markStill(Collider2D* c, const b2Body* body) {
    const b2Transform& xf = body->GetTransform();
    const bool dynamic = body->GetType() == b2_dynamicBody;
    float* pose = c->gridPose_;
    const bool still = c->gridRound_ + 1 == matchRound && pose[0] == xf.p.x && pose[1] == xf.p.y && pose[2] == xf.q.s &&
                       pose[3] == xf.q.c && meetsAsMarked(c, body, dynamic);
    c->gridRound_ = matchRound;
    if (!still) {
        pose[0] = xf.p.x, pose[1] = xf.p.y, pose[2] = xf.q.s, pose[3] = xf.q.c;
        c->gridBody_ = body;
        c->gridCategory_ = c->category_, c->gridMask_ = c->mask_;
        c->gridTrigger_ = c->trigger_, c->gridDynamic_ = dynamic;
        return false;
    }
    slots[c->tableSlot_].stillAt = matchRound;
    return true;
}

SensorGrid::Entry PhysicsSystem::Impl::entryOf(const Collider2D* c, const b2Shape& shape, const b2AABB& box,
                                               const b2Body* body, bool still) const {
    SensorGrid::Entry e;
    e.xf = body->GetTransform();
    e.box = box;
    e.shape = &shape;
    e.body = body;
    e.collider = refOf(c);
    e.id = c->id_;
    e.category = c->category_;
    e.mask = c->mask_;
    e.trigger = c->trigger_;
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
        wantedBy |= c->mask_;
        wanting |= c->category_;
        if (still && c->gridShape_) {
            // Placed as at the last matching: the same box, and its shapes stay unread.
            addToGrid(c, *c->gridShape_, c->gridBox_, body, true);
            continue;
        }
        const SensorShapes& s = sensorStore[c->sensor_];
        for (const b2CircleShape& shape : s.circles) addToGrid(c, shape, body, still);
        for (const b2PolygonShape& shape : s.polygons) addToGrid(c, shape, body, still);
        const bool single = s.circles.size() + s.polygons.size() == 1;
        c->gridShape_ = single ? grid.last().shape : nullptr;
        if (single) c->gridBox_ = grid.last().box;
    }
    if (grid.size() > 0 || grid.restingSize() > 0)
        for (Collider2D* c : liveSolids) {
            if (!(c->category_ & wantedBy) || !(c->mask_ & wanting)) continue;
            const bool still = markStill(c, bodyOf(c));
            for (b2Fixture* f : c->fixtures_) addToGrid(c, *f->GetShape(), f->GetBody(), still);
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
