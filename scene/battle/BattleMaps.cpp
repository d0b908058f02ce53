// The three battle maps: the academy's exam ground, the spirit-beast valley and the hall of
// Xuanming, each with its floor art, the polygon that confines the camera, and the fence of
// solid walls along its edge. And sp_map, the drifting motes over the later two.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/battle/UI_Game.h"
#include "platform/physics/Collider2D.h"
#include "scene/battle/BattleSceneParts.h"
#include "scene/battle/CombatArt.h"
#include "scene/battle/CombatPrefabs.h"

namespace xh::battle {

namespace {

// Fixed decoration layouts: the same map every run, apart from the game's own random numbers.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : s_(seed) {}
    float unit() {
        s_ = s_ * 1664525u + 1013904223u;
        return static_cast<float>(s_ >> 8) / 16777216.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

private:
    uint32_t s_;
};

Color mix(Color a, Color b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Color withAlpha(Color c, uint8_t a) {
    return {c.r, c.g, c.b, a};
}

std::vector<Vec2> circlePoints(Vec2 c, float r, int n, float from = 0, float to = 360) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) {
        float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(n)) * kDegToRad;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

// Tiles of `size` over the whole map, each a shade of the base colour, on grout lines.
void tiles(DrawList& out, Vec2 half, float size, Color grout, Color a, Color b, uint32_t seed) {
    // The grout shows only in the joints, so it is laid in strips along them, a little wider
    // than the joints (the tiles cover the rest), rather than as one sheet under the whole
    // floor, which a rasteriser would fill twice over.
    constexpr float kReach = 0.04f + 0.05f;  // half a joint, and a little under the tiles
    for (float x = -half.x; x <= half.x; x += size) {
        const float x0 = std::max(-half.x, x - kReach), x1 = std::min(half.x, x + kReach);
        out.rect({(x0 + x1) / 2, 0}, {x1 - x0, half.y * 2}, grout);
    }
    for (float y = -half.y; y <= half.y; y += size) {
        const float y0 = std::max(-half.y, y - kReach), y1 = std::min(half.y, y + kReach);
        out.rect({0, (y0 + y1) / 2}, {half.x * 2, y1 - y0}, grout);
    }
    Scatter sc(seed);
    for (float x = -half.x; x < half.x; x += size)
        for (float y = -half.y; y < half.y; y += size)
            out.rect({x + size / 2, y + size / 2}, {size - 0.08f, size - 0.08f}, mix(a, b, sc.unit()));
}

struct Dot {
    Vec2 at;
    float r;
    float k;  // 0..1, picks colour or phase
};

std::vector<Dot> dots(int n, Vec2 half, float rmin, float rmax, uint32_t seed, float margin = 0) {
    Scatter sc(seed);
    std::vector<Dot> out;
    for (int i = 0; i < n; ++i)
        out.push_back({{sc.range(-half.x + margin, half.x - margin), sc.range(-half.y + margin, half.y - margin)},
                       sc.range(rmin, rmax),
                       sc.unit()});
    return out;
}

// Points every `step` along the inside of the map's edge, `inset` from it.
std::vector<Vec2> edgePoints(Vec2 half, float inset, float step) {
    std::vector<Vec2> pts;
    const float x0 = -half.x + inset, x1 = half.x - inset, y0 = -half.y + inset, y1 = half.y - inset;
    for (float x = x0; x <= x1 + 0.01f; x += step) {
        pts.push_back({x, y0});
        pts.push_back({x, y1});
    }
    for (float y = y0 + step; y < y1 - 0.01f; y += step) {
        pts.push_back({x0, y});
        pts.push_back({x1, y});
    }
    return pts;
}

// The exam ground: flagstones, the taiji in the middle, a red wooden fence, lanterns and racks.
ShapeArt::Paint examGround(Vec2 half) {
    const Color grout = Color::hex(0x8A7650FF), stoneA = Color::hex(0xC9B68AFF), stoneB = Color::hex(0xB7A176FF);
    std::vector<Vec2> posts = edgePoints(half, 0.8f, 2);
    return [=](DrawList& out, const ShapeArt&, float) {
        tiles(out, half, 2, grout, stoneA, stoneB, 7);
        // The taiji the disciples are examined on.
        const Color light = Color::hex(0xE6DCBC60), dark = Color::hex(0x5A4A3060);
        out.ring({0, 0}, 3.3f, 0.16f, Color::hex(0x6E5B3A90), 48);
        out.circle({0, 0}, 3.1f, light, 48);
        std::vector<Vec2> half_disc = circlePoints({0, 0}, 3.1f, 24, 90, 270);
        half_disc.push_back({0, 0});
        out.polygon(half_disc, dark);
        out.circle({0, 1.55f}, 1.55f, dark, 32);
        out.circle({0, -1.55f}, 1.55f, light, 32);
        out.circle({0, 1.55f}, 0.4f, light, 16);
        out.circle({0, -1.55f}, 0.4f, dark, 16);
        // Outside the fence: trodden earth.
        const Color earth = Color::hex(0x6E5E3EFF);
        out.rect({0, half.y - 0.4f}, {half.x * 2, 0.8f}, earth);
        out.rect({0, -half.y + 0.4f}, {half.x * 2, 0.8f}, earth);
        out.rect({half.x - 0.4f, 0}, {0.8f, half.y * 2}, earth);
        out.rect({-half.x + 0.4f, 0}, {0.8f, half.y * 2}, earth);
        // The fence: lacquered rails and posts.
        const Color rail = Color::hex(0x9E3B26FF), post = Color::hex(0x5E2416FF);
        const float ix = half.x - 0.8f, iy = half.y - 0.8f;
        out.line({-ix, -iy}, {ix, -iy}, 0.16f, rail);
        out.line({-ix, iy}, {ix, iy}, 0.16f, rail);
        out.line({-ix, -iy}, {-ix, iy}, 0.16f, rail);
        out.line({ix, -iy}, {ix, iy}, 0.16f, rail);
        for (Vec2 p : posts) {
            out.rect(p, {0.36f, 0.36f}, post);
            out.rect(p + Vec2{0, 0.06f}, {0.22f, 0.22f}, Color::hex(0xC8553AFF));
        }
        // Stone lanterns in the corners.
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                Vec2 c{sx * (half.x - 2.6f), sy * (half.y - 2.4f)};
                out.rect(c, {0.8f, 0.8f}, Color::hex(0x7C7C80FF));
                out.rect(c + Vec2{0, 0.1f}, {0.5f, 0.5f}, Color::hex(0xFFD98AFF));
                out.circle(c + Vec2{0, 0.1f}, 0.7f, Color::hex(0xFFD98A30), 20);
            }
        // Weapon racks along the top.
        for (float x : {-8.0f, 8.0f}) {
            Vec2 c{x, half.y - 2.2f};
            out.rect(c, {3.2f, 0.25f}, Color::hex(0x6B4A2BFF));
            for (int i = 0; i < 5; ++i) {
                float sx = c.x - 1.3f + 0.65f * static_cast<float>(i);
                out.line({sx, c.y - 0.5f}, {sx, c.y + 1.1f}, 0.07f, Color::hex(0x8C6A45FF));
                out.triangle({sx - 0.1f, c.y + 1.1f}, {sx + 0.1f, c.y + 1.1f}, {sx, c.y + 1.4f},
                             Color::hex(0xCFD6E0FF));
            }
        }
    };
}

// The spirit-beast valley: grass, flowers, a trodden clearing, and a tree line round it.
ShapeArt::Paint valley(Vec2 half) {
    std::vector<Dot> patches = dots(90, half, 0.5f, 1.4f, 11);
    std::vector<Dot> tufts = dots(260, half, 0.12f, 0.22f, 12, 1.2f);
    std::vector<Dot> flowers = dots(60, half, 0.06f, 0.1f, 13, 1.5f);
    std::vector<Dot> stones = dots(14, half, 0.25f, 0.55f, 14, 2.5f);
    std::vector<Vec2> trees = edgePoints(half, 0.7f, 1.6f);
    return [=](DrawList& out, const ShapeArt&, float) {
        out.rectGradient({0, 0}, half * 2, Color::hex(0x679A55FF), Color::hex(0x4B7A3CFF));
        for (const Dot& d : patches)
            out.circle(d.at, d.r, d.k < 0.5f ? Color::hex(0x7FAE6A30) : Color::hex(0x3E6E3338), 18);
        out.circle({0, 0}, 4.2f, Color::hex(0x8E7C5448), 40);
        out.circle({0, 0}, 3.0f, Color::hex(0x9C8A6050), 40);
        for (const Dot& d : stones) {
            out.circle(d.at + Vec2{0.05f, -0.06f}, d.r, Color::hex(0x2A3A2480), 10);
            out.circle(d.at, d.r, Color::hex(0x8D9088FF), 10);
            out.circle(d.at + Vec2{-d.r * 0.3f, d.r * 0.3f}, d.r * 0.4f, Color::hex(0xB3B6AEFF), 8);
        }
        for (const Dot& d : tufts) {
            Color c = d.k < 0.5f ? Color::hex(0x3C6A30FF) : Color::hex(0x2F5A27FF);
            for (int i = -1; i <= 1; ++i) {
                float x = d.at.x + static_cast<float>(i) * d.r * 0.5f;
                out.triangle({x - d.r * 0.2f, d.at.y}, {x + d.r * 0.2f, d.at.y},
                             {x + static_cast<float>(i) * d.r * 0.4f, d.at.y + d.r * 1.6f}, c);
            }
        }
        const Color petals[] = {Color::hex(0xF4A8C4FF), Color::hex(0xFFE27AFF), Color::hex(0xFFFFFFFF)};
        for (const Dot& d : flowers) {
            out.circle(d.at, d.r, petals[static_cast<int>(d.k * 2.99f)], 8);
            out.circle(d.at, d.r * 0.4f, Color::hex(0xE08A2AFF), 6);
        }
        // The tree line: the valley's walls.
        for (Vec2 p : trees) {
            out.circle(p + Vec2{0.1f, -0.15f}, 1.0f, Color::hex(0x1E3A1AC0), 16);
            out.circle(p, 0.95f, Color::hex(0x2F5A2AFF), 16);
            out.circle(p + Vec2{-0.25f, 0.25f}, 0.55f, Color::hex(0x3F7636FF), 14);
        }
    };
}

// The hall of Xuanming: dark tiles, a glowing rune circle, pillars with violet flames.
ShapeArt::Paint hall(Vec2 half) {
    std::vector<Vec2> pillars = edgePoints(half, 0.9f, 3);
    std::vector<Dot> glyphs = dots(40, half, 0.1f, 0.2f, 21, 2);
    return [=](DrawList& out, const ShapeArt&, float t) {
        tiles(out, half, 2.5f, Color::hex(0x15111DFF), Color::hex(0x2C2540FF), Color::hex(0x241E34FF), 23);
        const Color rune = Color::hex(0x8E5CD0A0);
        out.ring({0, 0}, 4.4f, 0.12f, rune, 56);
        out.ring({0, 0}, 3.6f, 0.08f, rune, 48);
        for (int k = 0; k < 2; ++k) {
            Vec2 v[3];
            for (int i = 0; i < 3; ++i) {
                float a = (90.0f + 120.0f * static_cast<float>(i) + 60.0f * static_cast<float>(k)) * kDegToRad;
                v[i] = {3.6f * std::cos(a), 3.6f * std::sin(a)};
            }
            for (int i = 0; i < 3; ++i) out.line(v[i], v[(i + 1) % 3], 0.08f, rune);
        }
        const float pulse = 0.5f + 0.5f * std::sin(t * 1.5f);
        out.circle({0, 0}, 1.2f, withAlpha(Color::hex(0xB57CFF00), static_cast<uint8_t>(40 + 40 * pulse)), 32);
        for (int i = 0; i < 8; ++i) {
            float a = 45.0f * static_cast<float>(i) * kDegToRad;
            Vec2 d{std::cos(a), std::sin(a)};
            out.line(d * 4.6f, d * 9.0f, 0.06f, Color::hex(0x8E5CD050));
        }
        for (const Dot& g : glyphs) out.rect(g.at, {g.r, g.r * 2}, Color::hex(0x8E5CD040));
        // Walls and pillars.
        const Color wall = Color::hex(0x0E0B14FF);
        out.rect({0, half.y - 0.45f}, {half.x * 2, 0.9f}, wall);
        out.rect({0, -half.y + 0.45f}, {half.x * 2, 0.9f}, wall);
        out.rect({half.x - 0.45f, 0}, {0.9f, half.y * 2}, wall);
        out.rect({-half.x + 0.45f, 0}, {0.9f, half.y * 2}, wall);
        for (size_t i = 0; i < pillars.size(); ++i) {
            Vec2 p = pillars[i];
            out.rect(p, {0.9f, 0.9f}, Color::hex(0x3A3150FF));
            out.rect(p, {0.6f, 0.6f}, Color::hex(0x1C1728FF));
            float f = 0.8f + 0.2f * std::sin(t * 6 + static_cast<float>(i));
            out.circle(p, 0.55f * f, Color::hex(0xB57CFF40), 14);
            out.circle(p, 0.22f * f, Color::hex(0xE6CCFFFF), 10);
        }
    };
}

// Motes of spirit light drifting slowly over the field.
ShapeArt::Paint motes() {
    std::vector<Dot> ds = dots(60, kMapHalfSize[2], 0.05f, 0.1f, 31);
    return [ds](DrawList& out, const ShapeArt&, float t) {
        for (const Dot& d : ds) {
            float ph = d.k * 6.2831853f;
            Vec2 p = d.at + Vec2{std::sin(t * 0.3f + ph) * 1.2f, std::sin(t * 0.5f + ph * 1.7f) * 0.6f};
            auto a = static_cast<uint8_t>(60 + 60 * (0.5f + 0.5f * std::sin(t * 2 + ph)));
            out.circle(p, d.r * 3, Color::rgba(170, 255, 220, static_cast<uint8_t>(a / 4)), 10);
            out.circle(p, d.r, Color::rgba(210, 255, 230, a), 8);
        }
    };
}

// The fence's inner face lies this far inside the map's edge, where the art draws it.
constexpr float kFenceInset = 0.8f;

// A solid wall of the map's fence; bodies stay inside, and enemy shots that reach it go. The
// hero's shots pass over it and go at the view's edge: a hero with its back to the fence fires
// from a point a shot's width from it, and the fence must not take those shots at their start.
void fenceWall(World& w, GameObject* map, Vec2 center, Vec2 size) {
    GameObject* go = w.createObject("side", map);
    go->setTag("side");
    go->transform().setLocalPosition({center.x, center.y, 0});
    auto* box = go->addComponent<BoxCollider2D>(size);
    box->setLayer(layers::kWall, layers::kHeroBody | layers::kEnemyBody | layers::kEnemyShot);
}

}  // namespace

void buildMaps(World& w, GameObject* root, UI_Game& game) {
    const ShapeArt::Paint paints[3] = {examGround(kMapHalfSize[0]), valley(kMapHalfSize[1]), hall(kMapHalfSize[2])};
    for (int i = 0; i < 3; ++i) {
        const Vec2 half = kMapHalfSize[i];
        GameObject* map = w.createObject("game_map[" + std::to_string(i) + "]", root);
        auto* art = map->addComponent<ShapeArt>();
        art->sortingLayer = kGround;
        art->interpolate = false;
        // Beyond the top edge lies the band the camera may rise into: the map's border colour.
        art->paint = [inner = paints[i], half, border = kMapBorder[i]](DrawList& out, const ShapeArt& self, float t) {
            out.rect({0, half.y + kHudBand / 2}, {half.x * 2, kHudBand}, border);
            inner(out, self, t);
        };
        // The map's edge: it bounds the camera (which may rise kHudBand past its top), the field
        // the enemies keep to and the autopilot's walks. The shape touches nothing.
        auto* bounds = map->addComponent<PolygonCollider2D>(
            std::vector<Vec2>{{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
        bounds->setTrigger(true);
        bounds->setEnabled(false);
        // The fence's inner face is 0.8 inside the edge, where the art draws it.
        const float t = 4, in = kFenceInset;
        fenceWall(w, map, {0, half.y - in + t / 2}, {half.x * 2 + 2 * t, t});
        fenceWall(w, map, {0, -half.y + in - t / 2}, {half.x * 2 + 2 * t, t});
        fenceWall(w, map, {half.x - in + t / 2, 0}, {t, half.y * 2});
        fenceWall(w, map, {-half.x + in - t / 2, 0}, {t, half.y * 2});
        map->setActive(false);
        game.game_map[static_cast<size_t>(i)] = map;
    }
    game.fence_inset = kFenceInset;
    GameObject* dressing = w.createObject("sp_map", root);
    auto* art = dressing->addComponent<ShapeArt>();
    art->sortingLayer = kAtmosphere;
    art->interpolate = false;
    art->paint = motes();
    dressing->setActive(false);
    game.sp_map = dressing;
}

}  // namespace xh::battle
