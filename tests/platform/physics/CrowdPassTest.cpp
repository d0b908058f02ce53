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
        // As Box2D lets a packed crowd sink a little (its own contacts sink as deep in the same
        // crowd): about a tenth for nearly every pair, a quarter at worst, never through each other.
        std::sort(sunk.begin(), sunk.end());
        const float p99 = sunk.empty() ? 0 : sunk[sunk.size() * 99 / 100];
        EXPECT_LT(p99, 0.15f);
        EXPECT_LT(worstPair, 0.25f);
        EXPECT_LT(worstWall, 0.02f);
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
