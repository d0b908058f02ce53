// The crowd pass on its own: a crowd pressing on a hero that is never pushed, inside four walls,
// stepped as the physics steps it (each step starts from where the last one's pushes left it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/CrowdPass.h"

namespace xh {
namespace {

struct Block {
    Vec2 lo, hi;
};

void addBlock(CrowdPass& pass, const Block& b, float skin) {
    const Vec2 points[4] = {{b.lo.x, b.lo.y}, {b.hi.x, b.lo.y}, {b.hi.x, b.hi.y}, {b.lo.x, b.hi.y}};
    const Vec2 normals[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    pass.addWall(points, normals, 4, skin);
}

// How deep a circle at p of radius r lies in the block (0 when clear of it).
float depthIn(const Block& b, Vec2 p, float r) {
    const Vec2 nearest{std::clamp(p.x, b.lo.x, b.hi.x), std::clamp(p.y, b.lo.y, b.hi.y)};
    const bool inside = nearest.x == p.x && nearest.y == p.y;
    if (inside) return r + std::min({p.x - b.lo.x, b.hi.x - p.x, p.y - b.lo.y, b.hi.y - p.y});
    return std::max(0.0f, r - (p - nearest).length());
}

TEST(CrowdPassTest, APackedCrowdStaysApartOutOfTheWallsAndOffTheHero) {
    struct Case {
        const char* name;
        int members;
        float radius;
        float speed;  // how far a member walks at the hero per step
    };
    const Case cases[] = {
        {"a few walking", 40, 0.4f, 0.02f},
        {"hundreds pressing", 400, 0.3f, 0.05f},
        {"mixed sizes and weights", 300, 0.0f, 0.05f},
    };
    constexpr float kSkin = 0.01f;
    const Block walls[] = {
        {{-13, -13}, {13, -12}}, {{-13, 12}, {13, 13}}, {{-13, -12}, {-12, 12}}, {{12, -12}, {13, 12}}};
    const Vec2 hero{10, -9.5f};  // in a corner: the crowd presses on the walls too
    constexpr float kHeroRadius = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> in(-11, 11), size(0.2f, 0.6f), weight(0.5f, 3);
        std::vector<Vec2> at(static_cast<size_t>(c.members));
        std::vector<float> radius(at.size()), invMass(at.size());
        std::vector<Vec2> last(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            at[i] = {in(rng), in(rng)};
            radius[i] = c.radius > 0 ? c.radius : size(rng);
            invMass[i] = 1 / weight(rng);
        }
        CrowdPass pass;
        float worstPair = 0, worstWall = 0;
        std::vector<float> sunk;  // depths of the pairs overlapping more than the slop allows
        for (int step = 0; step < 300; ++step) {
            pass.clear();
            for (size_t i = 0; i < at.size(); ++i) {
                const Vec2 toHero = hero - at[i];
                const float d = toHero.length();
                const Vec2 walk = d > 1e-3f ? toHero * (c.speed / d) : Vec2{};
                const uint32_t b = pass.addBody(at[i] + walk, invMass[i], last[i]);
                pass.addCircle(b, {}, radius[i]);
            }
            const uint32_t heroBody = pass.addBody(hero, 0);
            pass.addCircle(heroBody, {}, kHeroRadius);
            for (const Block& w : walls) addBlock(pass, w, kSkin);
            pass.solve();
            ASSERT_EQ(pass.bodies().size(), at.size() + 1);
            EXPECT_EQ(pass.bodies()[heroBody].push.x, 0);
            EXPECT_EQ(pass.bodies()[heroBody].push.y, 0);
            for (size_t i = 0; i < at.size(); ++i) {
                const CrowdPass::Body& b = pass.bodies()[i];
                EXPECT_LE(b.push.length(), CrowdPass::kMaxPush + 1e-5f);
                last[i] = b.push;
                at[i] = b.at + b.push;
            }
            if (step < 200) continue;  // settled by now: measure
            for (size_t i = 0; i < at.size(); ++i) {
                for (const Block& w : walls) worstWall = std::max(worstWall, depthIn(w, at[i], radius[i] + kSkin));
                worstPair = std::max(worstPair, radius[i] + kHeroRadius - (at[i] - hero).length());
                for (size_t j = i + 1; j < at.size(); ++j) {
                    const float depth = radius[i] + radius[j] - (at[i] - at[j]).length();
                    worstPair = std::max(worstPair, depth);
                    if (depth > 0.01f) sunk.push_back(depth);
                }
            }
        }
        // As Box2D lets a packed crowd sink a little (its own contacts sink deeper in the same
        // crowd): under a tenth for nearly every pair, a fifth at worst. A crowd whose pressed
        // members lose part of their push from step to step sinks past both.
        std::sort(sunk.begin(), sunk.end());
        const float p99 = sunk.empty() ? 0 : sunk[sunk.size() * 99 / 100];
        EXPECT_LT(p99, 0.08f);
        EXPECT_LT(worstPair, 0.18f);
        EXPECT_LT(worstWall, 0.02f);
    }
}

// A plain reference: every pair of circles looked at, and the same pushes repeated until
// nothing moves.
struct Reference {
    struct Disc {
        Vec2 at;
        float r, invMass;
    };
    std::vector<Disc> discs;

    size_t pairsWithin(float margin) const {
        size_t n = 0;
        for (size_t i = 0; i < discs.size(); ++i)
            for (size_t j = i + 1; j < discs.size(); ++j)
                n += (discs[i].at - discs[j].at).length() < discs[i].r + discs[j].r + margin;
        return n;
    }
    float worstOverlap() const {
        float worst = 0;
        for (size_t i = 0; i < discs.size(); ++i)
            for (size_t j = i + 1; j < discs.size(); ++j)
                if (discs[i].invMass + discs[j].invMass > 0)  // two fixed ones stay as they are
                    worst = std::max(worst, discs[i].r + discs[j].r - (discs[i].at - discs[j].at).length());
        return worst;
    }
    void solve(int rounds) {
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < discs.size(); ++i)
                for (size_t j = i + 1; j < discs.size(); ++j) {
                    Disc& a = discs[i];
                    Disc& b = discs[j];
                    const float w = a.invMass + b.invMass, reach = a.r + b.r - CrowdPass::kSlop;
                    const Vec2 d = b.at - a.at;
                    const float dist = d.length();
                    if (w <= 0 || dist >= reach || dist < 1e-6f) continue;
                    const Vec2 move = d * ((reach - dist) / dist);
                    a.at -= move * (a.invMass / w);
                    b.at += move * (b.invMass / w);
                }
    }
};

TEST(CrowdPassTest, OnRandomCrowdsItMatchesAPlainReference) {
    struct Case {
        const char* name;
        int members;
        float spread;      // members start in a square of this half side
        float minR, maxR;  // radii drawn between these
        bool outliers;     // a few far away, so the cells are coarsened
        bool fixed;        // some never pushed
    };
    const Case cases[] = {
        {"loose, one size", 150, 8, 0.3f, 0.3f, false, false},
        {"loose, mixed sizes and weights", 150, 8, 0.15f, 0.6f, false, false},
        {"far outliers coarsen the cells", 150, 8, 0.2f, 0.5f, true, false},
        {"some fixed", 150, 8, 0.2f, 0.5f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned seed = 1; seed <= 5; ++seed) {
            std::mt19937 rng(seed);
            std::uniform_real_distribution<float> in(-c.spread, c.spread), size(c.minR, c.maxR), weight(0.5f, 3),
                unit(0, 1);
            Reference ref;
            CrowdPass pass;
            // Sunk into one another at most 0.15, so that no push is cut short at kMaxPush.
            while (ref.discs.size() < static_cast<size_t>(c.members)) {
                Vec2 at{in(rng), in(rng)};
                if (c.outliers && ref.discs.size() % 50 == 0) at = at * 400.0f;
                const float r = size(rng);
                const float invMass = c.fixed && unit(rng) < 0.2f ? 0 : 1 / weight(rng);
                if (std::any_of(ref.discs.begin(), ref.discs.end(),
                                [&](const Reference::Disc& d) { return d.r + r - (d.at - at).length() > 0.15f; }))
                    continue;
                ref.discs.push_back({at, r, invMass});
                pass.addCircle(pass.addBody(at, invMass), {}, r);
            }
            const float before = ref.worstOverlap();
            pass.solve();
            // The cells find every pair the plain search finds.
            EXPECT_EQ(pass.pairCount(), ref.pairsWithin(CrowdPass::kMargin));
            // Pushes between free bodies move the crowd's centre of mass nowhere.
            Reference after = ref;
            Vec2 momentum{};
            float mass = 0;
            for (size_t i = 0; i < ref.discs.size(); ++i) {
                const CrowdPass::Body& b = pass.bodies()[i];
                after.discs[i].at = b.at + b.push;
                if (b.invMass == 0) {
                    EXPECT_EQ(b.push.x, 0);
                    EXPECT_EQ(b.push.y, 0);
                } else {
                    ASSERT_LT(b.push.length(), CrowdPass::kMaxPush);
                    momentum += b.push / b.invMass;
                    mass += 1 / b.invMass;
                }
            }
            if (!c.fixed) {
                EXPECT_LT((momentum / mass).length(), 1e-4f);
            }
            // A few rounds come close to what the reference reaches when let run to the end.
            ref.solve(400);
            EXPECT_GT(before, 0.1f);  // the case has work to do
            if (!c.fixed) {
                EXPECT_LT(ref.worstOverlap(), 0.01f);  // one caught between fixed ones may stay
            }
            EXPECT_LT(after.worstOverlap(), std::max(0.05f, ref.worstOverlap() + 0.5f * before));
            // and a few steps more, each from where the last left the crowd, reach it.
            for (int step = 0; step < 4; ++step) {
                std::vector<Vec2> last;
                for (const CrowdPass::Body& b : pass.bodies()) last.push_back(b.push);
                pass.clear();
                for (size_t i = 0; i < after.discs.size(); ++i)
                    pass.addCircle(pass.addBody(after.discs[i].at, after.discs[i].invMass, last[i]), {},
                                   after.discs[i].r);
                pass.solve();
                for (size_t i = 0; i < after.discs.size(); ++i)
                    after.discs[i].at = pass.bodies()[i].at + pass.bodies()[i].push;
            }
            EXPECT_LT(after.worstOverlap(), ref.worstOverlap() + 0.01f);
        }
    }
}

TEST(CrowdPassTest, TheResultDependsOnlyOnTheCalls) {
    auto run = [] {
        CrowdPass pass;
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> in(-3, 3);
        for (int i = 0; i < 200; ++i) pass.addCircle(pass.addBody({in(rng), in(rng)}, 1), {}, 0.3f);
        pass.solve();
        std::vector<float> out;
        for (const CrowdPass::Body& b : pass.bodies()) out.insert(out.end(), {b.push.x, b.push.y});
        return out;
    };
    const std::vector<float> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](float v) { return v != 0; }));
}

}  // namespace
}  // namespace xh
