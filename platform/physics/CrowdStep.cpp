// The crowd step: the crowd pass on the positions Box2D's integration is about to give the
// crowd, and members taken out of Box2D's step or tree while nothing moving touches them,
// moved by the one copy of Box2D's step of a lone body (stepAlone, PhysicsImpl.h). Owns
// crowdMembers, obstacles and the out-of-tree / asleep-this-step choices.
#include "platform/physics/PhysicsImpl.h"

namespace xh {

void PhysicsSystem::Impl::separateCrowd() {
    crowd.clear();
    crowdMembers.clear();
    ++stepNo;
    if (liveCrowd.size() < 2) {
        for (Collider2D* c : liveCrowd) putBackInTree(st(c).rb);  // no crowd: Box2D moves it again
        return;
    }
    for (Collider2D* c : liveCrowd) {
        Rigidbody2D* rb = st(c).rb;
        b2Body* b = st(rb).body;
        if (b->GetType() != b2_dynamicBody) continue;
        if (st(rb).crowdStep != stepNo) {
            const bool wasMember = st(rb).crowdStep + 1 == stepNo;
            const float invMass = 1 / b->GetMass();
            const Vec2 after = fromB2(pushedAndDamped(b, b->GetLinearVelocity(), st(rb).stepForce));
            st(rb).crowdStep = stepNo;
            st(rb).crowdIndex =
                crowd.addBody(fromB2(b->GetPosition()) + after * kDt, invMass, wasMember ? st(rb).crowdPush : Vec2{});
            crowdMembers.push_back({rb, after, {}, false, {}, 0, 0});
        }
        const b2Rot& q = b->GetTransform().q;
        const Vec2 centre = fromB2(b2Mul(q, toB2(st(c).roundCenter)));
        crowd.addCircle(st(rb).crowdIndex, centre, st(c).roundRadius);
        CrowdMember& m = crowdMembers[st(rb).crowdIndex];
        ++m.circles;
        m.reach = std::max(m.reach, centre.length() + st(c).roundRadius);
    }
    uint16_t categories = 0, masks = 0;
    for (Collider2D* c : liveCrowd) {
        categories |= c->category();
        masks |= c->mask();
    }
    addOthers(categories, masks);
    crowd.solve();
    const bool mayLeave = findObstacles(categories, masks);
    for (size_t i = 0; i < crowdMembers.size(); ++i) {
        prefetchAhead(crowdMembers, i);
        const Vec2 push = crowd.bodies()[i].push;
        CrowdMember& m = crowdMembers[i];
        st(m.rb).crowdPush = push;
        b2Body* b = st(m.rb).body;
        if (push.x != 0 || push.y != 0) {
            m.push = push * (1 / kDt);
            m.expected += m.push;
            b->SetLinearVelocity(b->GetLinearVelocity() + toB2(m.push * (1 + kDt * b->GetLinearDamping())));
        }
        // A member touching nothing that moves is left out of Box2D's step (it would be an
        // island of its own, with its clock reads): asleep for the step, it is moved below
        // as Box2D would move it. The pass has kept it out of the crowd and the walls.
        const Touch touch = touching(b);
        if (touch != Touch::Moving) {
            m.resting = true;
            st(m.rb).restStep = stepNo;
            m.velocity = b->GetLinearVelocity();
            // Far from anything it can meet in Box2D, it also leaves Box2D's tree, where
            // a crowd's moves cost a query each for pairs the crowd pass has already.
            const bool away = mayLeave && m.circles == st(m.rb).solidFixtures && touch == Touch::Nothing &&
                              clearOfObstacles(fromB2(b->GetPosition()), crowd.bodies()[i].at + push, m.reach);
            setMode(m.rb, away ? Mode::OutOfTree : Mode::Solid);
            b->SetAwake(false);
        }
    }
}

void PhysicsSystem::Impl::addOthers(uint16_t categories, uint16_t masks) {
    for (Collider2D* c : liveRound) {
        if (!(c->category() & masks) || !(c->mask() & categories)) continue;
        const b2Body* b = bodyOf(c);
        const b2Vec2 at = b->GetPosition() + kDt * b->GetLinearVelocity();
        const uint32_t i = crowd.addBody(fromB2(at), 0);
        crowd.addCircle(i, fromB2(b2Mul(b->GetTransform().q, toB2(st(c).roundCenter))), st(c).roundRadius);
    }
    for (Collider2D* c : liveWalls) {
        if (!(c->category() & masks) || !(c->mask() & categories)) continue;
        const b2Transform& xf = bodyOf(c)->GetTransform();
        for (b2Fixture* f : st(c).fixtures) {
            if (f->GetType() != b2Shape::e_polygon) continue;
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            Vec2 points[b2_maxPolygonVertices], normals[b2_maxPolygonVertices];
            for (int i = 0; i < poly->m_count; ++i) {
                points[i] = fromB2(b2Mul(xf, poly->m_vertices[i]));
                normals[i] = fromB2(b2Mul(xf.q, poly->m_normals[i]));
            }
            crowd.addWall(points, normals, poly->m_count, poly->m_radius);
        }
    }
}

bool PhysicsSystem::Impl::findObstacles(uint16_t categories, uint16_t masks) {
    constexpr size_t kMaxObstacles = 64;
    constexpr float kMargin = 0.25f;
    obstacles.clear();
    for (Collider2D* c : liveSolids) {
        if (st(c).crowd || !(c->category() & masks) || !(c->mask() & categories)) continue;
        const b2Body* b = bodyOf(c);
        const b2Vec2 travel = kDt * b->GetLinearVelocity();
        for (b2Fixture* f : st(c).fixtures)
            for (int k = 0; k < f->GetShape()->GetChildCount(); ++k) {
                if (obstacles.size() == kMaxObstacles) return false;
                b2AABB box = f->GetAABB(k);
                box.lowerBound += b2Min(travel, b2Vec2_zero) - b2Vec2(kMargin, kMargin);
                box.upperBound += b2Max(travel, b2Vec2_zero) + b2Vec2(kMargin, kMargin);
                obstacles.push_back(box);
            }
    }
    return true;
}

bool PhysicsSystem::Impl::clearOfObstacles(Vec2 from, Vec2 to, float reach) const {
    b2AABB box;
    box.lowerBound = b2Vec2(std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach);
    box.upperBound = b2Vec2(std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach);
    for (const b2AABB& o : obstacles)
        if (b2TestOverlap(box, o)) return false;
    return true;
}

PhysicsSystem::Impl::Touch PhysicsSystem::Impl::touching(const b2Body* b) {
    Touch t = Touch::Nothing;
    for (const b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
        if (!e->contact->IsTouching()) continue;
        if (e->other->GetType() != b2_staticBody) return Touch::Moving;
        t = Touch::Fixed;
    }
    return t;
}

void PhysicsSystem::Impl::moveRestingMembers() {
    for (size_t i = 0; i < crowdMembers.size(); ++i) {
        prefetchAhead(crowdMembers, i);
        const CrowdMember& m = crowdMembers[i];
        if (!m.resting) continue;
        b2Body* b = st(m.rb).body;
        if (b->IsAwake()) continue;
        b->SetAwake(true);
        stepAlone(b, m.velocity, 0, st(m.rb).stepForce);  // put to sleep, it has no velocity until then
    }
}

void PhysicsSystem::Impl::settleCrowd() {
    for (const CrowdMember& m : crowdMembers) {
        if (st(m.rb).driven || (m.push.x == 0 && m.push.y == 0)) continue;  // driven: restored anyway
        b2Body* b = st(m.rb).body;
        const Vec2 v = fromB2(b->GetLinearVelocity());
        const float len = m.push.length();
        if (!(len > 0)) continue;
        const Vec2 along = m.push * (1 / len);
        const float taken = std::clamp(-Vec2::dot(v - m.expected, along), 0.0f, len);
        b->SetLinearVelocity(toB2(v - m.push + along * taken));
    }
}

}  // namespace xh
