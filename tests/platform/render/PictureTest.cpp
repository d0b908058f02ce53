// Pictures painted once and drawn as one quad: painting covers what the driver would (edges
// shared by two triangles once, shapes blended in order); a rig's pose becomes one picture,
// shared by every figure in that pose, mirrored and tinted as its shapes would be; fading
// figures, figures too big and a full atlas fall back to the shapes. The interface's round
// shapes come from the atlas too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/anim/RigLibrary.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"
#include "platform/render/Picture.h"
#include "platform/ui/UiDrawList.h"

#ifndef XH_TEST_DIR
#define XH_TEST_DIR "tests"
#endif

namespace xh {
namespace {

uint32_t alphaOf(uint32_t px) {
    return px >> 24;
}

TEST(PictureCanvasTest, SharedEdgesAreCoveredOnceAndShapesBlendInOrder) {
    const Color half = Color::hex(0x00000080);
    // A square split along either diagonal, wound either way: every pixel inside gets exactly
    // one layer of the half-transparent colour (a seam would show twice as dark).
    struct Split {
        const char* name;
        Vec2 a, b, c, d, e, f;
    } splits[] = {
        {"main diagonal", {2, 2}, {12, 2}, {12, 12}, {2, 2}, {12, 12}, {2, 12}},
        {"other diagonal, reversed", {12, 2}, {2, 12}, {2, 2}, {12, 2}, {12, 12}, {2, 12}},
        {"off the pixel grid",
         {2.3f, 1.7f},
         {12.6f, 2.2f},
         {11.9f, 12.4f},
         {2.3f, 1.7f},
         {11.9f, 12.4f},
         {1.8f, 12.1f}},
    };
    for (const Split& s : splits) {
        PictureCanvas c(14, 14);
        c.triangle(s.a, s.b, s.c, half);
        c.triangle(s.d, s.e, s.f, half);
        std::map<uint32_t, int> alphas;
        for (uint32_t px : c.pixels()) ++alphas[alphaOf(px)];
        alphas.erase(0);
        ASSERT_EQ(alphas.size(), 1u) << s.name << ": some pixels were painted twice";
        EXPECT_EQ(alphas.begin()->first, 128u) << s.name;
        EXPECT_NEAR(alphas.begin()->second, 100, 12) << s.name;
    }

    // A fan around a centre (how polygons are drawn), half-transparent: no spokes.
    PictureCanvas fan(40, 40);
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        float a0 = 6.2831853f * float(i) / n, a1 = 6.2831853f * float(i + 1) / n;
        fan.triangle({20, 20}, {20 + 15 * std::cos(a0), 20 + 9 * std::sin(a0)},
                     {20 + 15 * std::cos(a1), 20 + 9 * std::sin(a1)}, half);
    }
    for (uint32_t px : fan.pixels()) EXPECT_TRUE(alphaOf(px) == 0 || alphaOf(px) == 128) << std::hex << px;

    // Opaque red over a half-transparent shadow is red; the shadow alone stays as it was; a
    // half-transparent white over it mixes to grey with the alpha of both layers.
    PictureCanvas over(10, 4);
    auto box = [&](float x0, float x1, Color col) {
        over.triangle({x0, 0}, {x1, 0}, {x1, 4}, col);
        over.triangle({x0, 0}, {x1, 4}, {x0, 4}, col);
    };
    box(0, 10, Color::hex(0x00000050));
    box(0, 3, Color::hex(0xFF0000FF));
    box(6, 10, Color::hex(0xFFFFFF80));
    const std::vector<uint32_t> px = over.pixels();
    EXPECT_EQ(px[1 * 10 + 1], 0xFFFF0000u);
    EXPECT_EQ(px[1 * 10 + 4], 0x50000000u);
    const uint32_t mixed = px[1 * 10 + 8];
    EXPECT_NEAR(alphaOf(mixed), 128 + 0x50 * 127.0 / 255, 1);
    const int grey = (mixed >> 16) & 255;
    EXPECT_NEAR(grey, std::lround(255.0 * 128 / (128 + 0x50 * 127.0 / 255)), 2);
    EXPECT_EQ(grey, static_cast<int>(mixed & 255)) << "white over black stays grey";
}

// A renderer with an atlas that hands out pictures until `room` runs out, keeping what it got.
class PictureRenderer final : public Renderer {
public:
    int width() const override { return 1280; }
    int height() const override { return 720; }
    void beginFrame(Color) override {}
    void drawTriangles(const Vertex*, int, const int*, int) override {}
    void drawText(std::string_view, float, float, int, Color, TextAlign) override {}
    TextSize measureText(std::string_view, int) override { return {}; }
    void setClip(int, int, int, int) override {}
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    UvRect roundSprite(int, float) override { return {0.9f, 0.9f, 1.0f, 1.0f}; }
    UvRect addPicture(int w, int h, const uint32_t* pixels) override {
        if (room <= 0) return {};
        --room;
        pictures.emplace_back(pixels, pixels + static_cast<ptrdiff_t>(w) * h);
        sizes.push_back({w, h});
        float u = 0.1f * float(pictures.size());
        return {u, 0.1f, u + 0.05f, 0.2f};
    }
    int room = 100;
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<TextSize> sizes;
};

std::shared_ptr<const Rig> testHero() {
    static RigLibrary lib(XH_TEST_DIR "/fixtures/rigs");
    return lib.get("test_hero");
}

struct Figure {
    GameObject* go;
    SkeletonAnimation* anim;
};

Figure figure(World& world, Vec3 at) {
    GameObject* go = world.createObject("actor");
    go->transform().setPosition(at);
    auto* anim = go->addComponent<SkeletonAnimation>();
    anim->setRig(testHero());
    return {go, anim};
}

// Draws the figure as the world renderer would, at 16 pixels per unit.
std::vector<Vertex> draw(const Figure& f, PictureCache& cache, Renderer& r) {
    DrawList out;
    out.setPixelsPerUnit(16);
    out.setSprites(&r);
    out.setPictures(&cache);
    out.setTransform(f.go->transform().localToWorld());
    f.anim->draw(out);
    return out.vertices();
}

// Whether p lies inside the convex polygon (either way round), edges included.
bool insideConvex(const std::vector<Vec2>& poly, Vec2 p) {
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (std::fabs(c) < 1e-3f) continue;
        if (sign == 0) sign = c > 0 ? 1 : -1;
        if ((c > 0 ? 1 : -1) != sign) return false;
    }
    return true;
}

TEST(PictureOutlineTest, HoldsEveryPixelShownWithOneToSpareAndCutsOnlyWhereItPays) {
    struct Case {
        const char* name;
        int w, h;
        std::function<bool(int, int)> shows;  // x, y
        bool cut;                             // an outline, not the whole box
        double mostArea;                      // of the box, when cut
    };
    const Case cases[] = {
        {"nothing", 20, 20, [](int, int) { return false; }, false, 0},
        {"all", 20, 20, [](int, int) { return true; }, false, 0},
        {"a diagonal spear", 60, 60, [](int x, int y) { return std::abs(x - y) <= 2; }, true, 0.25},
        {"the other diagonal", 60, 40, [](int x, int y) { return std::abs(x * 2 / 3 + y - 39) <= 1; }, true, 0.45},
        {"a large disc", 120, 120,
         [](int x, int y) { return (x - 59.5) * (x - 59.5) + (y - 59.5) * (y - 59.5) < 3600; }, true, 0.9},
        {"a small disc: not worth four more triangles", 40, 40,
         [](int x, int y) { return (x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 400; }, false, 0},
        {"a small dot off centre", 30, 50, [](int x, int y) { return x >= 20 && x < 24 && y >= 5 && y < 9; }, true,
         0.05},
        {"scattered dots", 50, 50, [](int x, int y) { return (x * 7 + y * 13) % 97 == 0; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> px(static_cast<size_t>(c.w) * c.h, 0u);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (c.shows(x, y)) px[static_cast<size_t>(y) * c.w + x] = 0x01000000u;  // barely shown still counts
        const std::vector<Vec2> o = pictureOutline(px, c.w, c.h);
        EXPECT_EQ(!o.empty(), c.cut);
        if (o.empty()) continue;
        EXPECT_LE(o.size(), 8u);
        double twice = 0;
        for (size_t i = 0; i < o.size(); ++i) {
            EXPECT_TRUE(o[i].x >= 0 && o[i].x <= float(c.w) && o[i].y >= 0 && o[i].y <= float(c.h)) << "in the box";
            twice += double(o[i].x) * o[(i + 1) % o.size()].y - double(o[(i + 1) % o.size()].x) * o[i].y;
        }
        EXPECT_LE(0.5 * std::fabs(twice), c.mostArea * c.w * c.h);
        // Each pixel shown, grown by a pixel's distance where the box allows, lies inside.
        const Vec2 spare[] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                              {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                if (!c.shows(x, y)) continue;
                for (Vec2 corner : {Vec2{float(x), float(y)}, Vec2{float(x + 1), float(y)},
                                    Vec2{float(x), float(y + 1)}, Vec2{float(x + 1), float(y + 1)}})
                    for (Vec2 d : spare)
                        ASSERT_TRUE(insideConvex(o, {std::clamp(corner.x + d.x, 0.f, float(c.w)),
                                                     std::clamp(corner.y + d.y, 0.f, float(c.h))}))
                            << "pixel " << x << "," << y;
            }
    }
}

TEST(PictureOutlineTest, AKeptPictureCarriesItsOutlineInTheCallersUnits) {
    PictureRenderer r;
    PictureCache cache;
    cache.beginFrame(r);
    // A spear from the canvas's top-left to its bottom-right (y down): in the caller's units,
    // y up, from (0, 6) to (6, 0).
    PictureCanvas canvas(60, 60);
    canvas.triangle({0, 0}, {6, 0}, {60, 60}, Color::hex(0xFFFFFFFF));
    canvas.triangle({0, 0}, {60, 60}, {54, 60}, Color::hex(0xFFFFFFFF));
    const PictureCache::Entry& e = cache.add({&r, nullptr, 1}, nullptr, canvas, {0, 0}, {6, 6});
    ASSERT_GE(e.outlineCount, 3);
    const std::vector<Vec2> o(e.outline.begin(), e.outline.begin() + e.outlineCount);
    EXPECT_TRUE(insideConvex(o, {0.2f, 5.8f}));
    EXPECT_TRUE(insideConvex(o, {3, 3}));
    EXPECT_TRUE(insideConvex(o, {5.8f, 0.2f}));
    EXPECT_FALSE(insideConvex(o, {0.5f, 0.5f})) << "the clear corner";
    EXPECT_FALSE(insideConvex(o, {5.5f, 5.5f})) << "the other clear corner";
}

TEST(PictureOutlineTest, APictureDrawnInItsOutlineSamplesWhereItsBoxWould) {
    // A box 2 x 1 units from (1, 1), its picture at u 0.2..0.6 and v 0.1..0.3 (top row at v0).
    DrawList out;
    const UvRect uv{0.2f, 0.1f, 0.6f, 0.3f};
    const Vec2 outline[] = {{1.5f, 1}, {3, 1}, {3, 1.5f}, {2, 2}, {1, 2}};
    out.picture({1, 1}, {3, 2}, uv, Color{}, outline, 5);
    const std::vector<Vertex>& v = out.vertices();
    ASSERT_EQ(v.size(), 9u) << "a fan of three triangles";
    for (const Vertex& p : v) {
        EXPECT_NEAR(p.u, 0.2f + 0.4f * (p.x - 1) / 2, 1e-6);
        EXPECT_NEAR(p.v, 0.3f - 0.2f * (p.y - 1), 1e-6);
    }
    out.clear();
    out.picture({1, 1}, {3, 2}, uv, Color{}, outline, 0);
    EXPECT_EQ(out.vertices().size(), 6u) << "no outline: the box";
}

TEST(PosePictureTest, APoseIsPaintedOnceAndDrawnAsOneQuad) {
    World world;
    PictureRenderer r;
    PictureCache cache;
    cache.beginFrame(r);
    Figure a = figure(world, {0, 0, 0}), b = figure(world, {5, 0, 0});

    // Setup pose: body box [0, 2] x [0.5, 1.5], head circle at (2, 1) radius 0.5; at 16 pixels
    // per unit, 40 x 16 pixels of shapes and the head's soft rim: x 0..40.5, y 7.5..24.5.
    std::vector<Vertex> va = draw(a, cache, r);
    ASSERT_EQ(va.size(), 6u) << "one quad";
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.sizes[0].w, 41);
    EXPECT_EQ(r.sizes[0].h, 18);
    auto [lo, hi] = std::minmax_element(va.begin(), va.end(), [](auto& p, auto& q) { return p.x < q.x; });
    EXPECT_NEAR(lo->x, 0, 1e-4);
    EXPECT_NEAR(hi->x, 41 / 16.0f, 1e-4);
    for (const Vertex& v : va) EXPECT_GT(v.u, 0) << "samples the picture";
    // The picture holds the shapes in their own colours: red body, green head, clear around.
    const std::vector<uint32_t>& pic = r.pictures[0];
    EXPECT_EQ(pic[9 * 41 + 10], 0xFFFF0000u) << "inside the body";
    EXPECT_EQ(pic[9 * 41 + 32], 0xFF00FF00u) << "the head's centre, drawn over the body";
    EXPECT_EQ(pic[0], 0u);
    EXPECT_EQ(pic[0 * 41 + 10], 0u) << "above the body";
    EXPECT_EQ(alphaOf(pic[9 * 41 + 40]), 0u) << "beyond the head's rim";
    EXPECT_EQ(alphaOf(pic[9 * 41 + 39]), 251u) << "the rim, its centre 0.02 of a pixel beyond the half";

    // Another figure in the same pose takes the same picture, tinted as its shapes would be.
    b.anim->tint = Color::hex(0xFF8080FF);
    std::vector<Vertex> vb = draw(b, cache, r);
    ASSERT_EQ(vb.size(), 6u);
    EXPECT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(vb[0].u, va[0].u);
    EXPECT_EQ(vb[0].color, Color::hex(0xFF8080FF));
    EXPECT_NEAR(vb[0].x - va[0].x, 5, 1e-4);

    // Mirrored, the same picture covers the mirrored box.
    b.anim->flipX = true;
    vb = draw(b, cache, r);
    std::tie(lo, hi) = std::minmax_element(vb.begin(), vb.end(), [](auto& p, auto& q) { return p.x < q.x; });
    EXPECT_NEAR(lo->x, 5 - 41 / 16.0f, 1e-4);
    EXPECT_NEAR(hi->x, 5, 1e-4);
    EXPECT_EQ(r.pictures.size(), 1u);

    // Another moment of a clip is another picture; the same moment again is not.
    a.anim->play("dj", true);
    a.anim->advance(0.25f);
    draw(a, cache, r);
    EXPECT_EQ(r.pictures.size(), 2u);
    b.anim->play("dj", true);
    b.anim->advance(0.25f);
    draw(b, cache, r);
    EXPECT_EQ(r.pictures.size(), 2u);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(PosePictureTest, AWashAndARimAreTheFiguresSilhouetteOverAndBehindIt) {
    World world;
    PictureRenderer r;
    PictureCache cache;
    cache.beginFrame(r);
    Figure f = figure(world, {0, 0, 0});
    f.anim->tintStyle = SkeletonAnimation::TintStyle::Wash;
    f.anim->washStrength = 0.5f;
    f.anim->tint = Color::hex(0xFF0000FF);

    // Washed: the pose in its own colours, then its silhouette (every shape white) in the
    // tint's colour at the wash's strength.
    std::vector<Vertex> v = draw(f, cache, r);
    ASSERT_EQ(v.size(), 12u) << "two quads";
    ASSERT_EQ(r.pictures.size(), 2u);
    const std::vector<uint32_t>& shape = r.pictures[0];
    EXPECT_EQ(shape[9 * 41 + 10], 0xFFFFFFFFu) << "the body, white";
    EXPECT_EQ(shape[9 * 41 + 32], 0xFFFFFFFFu) << "the head, white";
    EXPECT_EQ(shape[0], 0u);
    EXPECT_EQ(r.pictures[1][9 * 41 + 10], 0xFFFF0000u) << "the art keeps its colours";
    EXPECT_EQ(v[0].color, Color::hex(0xFFFFFFFF));
    EXPECT_NE(v[0].u, v[6].u) << "the art, then the silhouette";
    EXPECT_EQ(v[6].color, Color::hex(0xFF000080));

    // White again, nothing is laid over; rimmed, eight silhouettes two pixels round it first.
    f.anim->tint = Color{};
    EXPECT_EQ(draw(f, cache, r).size(), 6u);
    f.anim->outline = Color::hex(0x00FFFFFF);
    f.anim->outlineWidth = 2;
    v = draw(f, cache, r);
    constexpr size_t kQuad = 6, kRim = kQuad * 8;
    ASSERT_EQ(v.size(), kRim + kQuad);
    float right = 0;
    for (size_t i = 0; i < kRim; ++i) {
        EXPECT_EQ(v[i].color, Color::hex(0x00FFFFFF));
        EXPECT_EQ(v[i].u, v[i % kQuad].u) << "the silhouette each time";
        right = std::max(right, v[i].x);
    }
    EXPECT_NEAR(right, (41 + 2) / 16.0f, 1e-4);
    EXPECT_NE(v[kRim].u, v[0].u) << "then the art";
    EXPECT_EQ(r.pictures.size(), 2u) << "the same two pictures";
}

TEST(PosePictureTest, FadingFiguresAndAFullAtlasDrawTheShapes) {
    World world;
    Figure f = figure(world, {0, 0, 0});
    // The head's 20 triangles are one round quad here; with the body's box, 4 triangles.
    const size_t shapes = 12;  // two quads
    {
        PictureRenderer r;
        PictureCache cache;
        cache.beginFrame(r);
        f.anim->tint = Color::hex(0xFFFFFF80);
        EXPECT_EQ(draw(f, cache, r).size(), shapes) << "fading shape by shape";
        EXPECT_TRUE(r.pictures.empty());
    }
    {
        PictureRenderer r;
        r.room = 0;
        PictureCache cache;
        cache.beginFrame(r);
        f.anim->tint = Color{};
        EXPECT_EQ(draw(f, cache, r).size(), shapes) << "no room in the atlas";
        f.anim->play("dj", true);
        f.anim->advance(0.1f);
        r.room = 5;
        EXPECT_EQ(draw(f, cache, r).size(), shapes) << "not asked again until the atlas starts afresh";
        EXPECT_TRUE(r.pictures.empty());
    }
}

}  // namespace
}  // namespace xh

namespace xh {
namespace {

// Interface round shapes: pictures from the atlas where there is one and nothing is clipped,
// fans of triangles otherwise; the picture covers the shape's box exactly.
TEST(UiRoundShapesTest, ComeFromTheAtlasUnlessClippedOrThereIsNone) {
    PictureRenderer atlas;
    struct Case {
        const char* name;
        Renderer* target;
        bool clip;
        bool pictured;
    } cases[] = {{"atlas", &atlas, false, true},
                 {"atlas, clipped", &atlas, true, false},
                 {"no renderer", nullptr, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiDrawList ellipse(c.target), rounded(c.target);
        Affine twice;  // two window pixels per unit, y down
        twice.a = 2;
        twice.d = -2;
        twice.ty = 400;
        for (UiDrawList* l : {&ellipse, &rounded}) {
            l->setTransform(twice);
            if (c.clip) l->clipHalfPlane({0, 0}, {1, 0});
        }
        ellipse.ellipse({10, 20, 40, 30}, Color::hex(0xFF0000FF));
        rounded.roundedRect({10, 20, 100, 40}, 8, Color::hex(0x00FF00FF));
        const std::vector<Vertex>& e = ellipse.vertices();
        const std::vector<Vertex>& r = rounded.vertices();
        if (!c.pictured) {
            EXPECT_GE(e.size(), 38u * 3) << "a fan";
            EXPECT_TRUE(std::all_of(e.begin(), e.end(), [](const Vertex& v) { return v.u == 0; }));
            continue;
        }
        ASSERT_EQ(e.size(), 6u);
        auto [lo, hi] = std::minmax_element(e.begin(), e.end(), [](auto& p, auto& q) { return p.x < q.x; });
        EXPECT_FLOAT_EQ(lo->x, 20);
        EXPECT_FLOAT_EQ(hi->x, 100);
        EXPECT_EQ(e[0].color, Color::hex(0xFF0000FF));
        // Four corner quarters and three plain rectangles, covering the box.
        ASSERT_EQ(r.size(), 7u * 6);
        float area = 0;
        for (size_t i = 0; i < r.size(); i += 3)
            area += std::fabs((r[i + 1].x - r[i].x) * (r[i + 2].y - r[i].y) -
                              (r[i + 2].x - r[i].x) * (r[i + 1].y - r[i].y)) /
                    2;
        EXPECT_NEAR(area, 200 * 80, 1e-2);
        EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const Vertex& v) { return v.u != 0; }), 4 * 6);
    }
}

}  // namespace
}  // namespace xh
