// The atlas of white pictures: packing with clear borders, round shapes, starting afresh; and
// the world renderer's use of it (round shapes as quads, nothing sent for what is out of view).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/render/Atlas.h"
#include "platform/render/Graphic.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SceneRenderer.h"

namespace xh {
namespace {

// Pixels are packed with alpha in the top byte and stored row by row, size() to a row. There is no
// range check, so x and y must lie within 0 to size() - 1.
uint8_t alphaAt(const Atlas& a, int x, int y) {
    return static_cast<uint8_t>(a.pixels()[y * a.size() + x] >> 24);
}

TEST(AtlasTest, PacksCellsApartAndReportsWhenFull) {
    Atlas a(64);
    EXPECT_EQ(a.pixels()[0], 0xFFFFFFFFu) << "plain colour samples the solid corner at (0, 0)";
    std::vector<Atlas::Cell> cells;
    while (auto c = a.allocate(10, 7)) cells.push_back(*c);
    // Between columns 1 and 62, five 10-pixel cells fit across with a clear pixel between them (5
    // * 10 + 4 = 54), and seven rows of 7 fit down. The ideal is 35 cells, so 12 is a loose floor
    // that doesn't tie the test to one packing order.
    ASSERT_GE(cells.size(), 12u);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Atlas::Cell& c = cells[i];
        EXPECT_GE(c.x, 1);
        EXPECT_GE(c.y, 1);
        EXPECT_LE(c.x + c.w, 63);
        EXPECT_LE(c.y + c.h, 63);
        // A cell may start in the first five columns or in the first five rows, but not in both,
        // so none can overlap the 5 x 5 square at the origin.
        EXPECT_FALSE(c.x < 5 && c.y < 5) << "the solid corner stays";
        for (size_t j = 0; j < i; ++j) {
            const Atlas::Cell& d = cells[j];
            // A clear pixel between any two pictures keeps filtering from bleeding across.
            bool apart = c.x >= d.x + d.w + 1 || d.x >= c.x + c.w + 1 || c.y >= d.y + d.h + 1 || d.y >= c.y + c.h + 1;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    EXPECT_FALSE(a.allocate(65, 1)) << "wider than the atlas";
    EXPECT_FALSE(a.allocate(0, 4));

    // Clearing gives the space away again, so cells handed out earlier no longer stand for their
    // pictures. The higher generation is how a holder of old cells can tell.
    const int before = a.generation();
    a.clear();
    EXPECT_GT(a.generation(), before);
    EXPECT_TRUE(a.allocate(10, 7)) << "room again after a fresh start";
    EXPECT_EQ(a.pixels()[0], 0xFFFFFFFFu);
}

TEST(AtlasTest, RoundShapesAreCachedBySizeAndRatio) {
    Atlas a(512);
    const UvRect disc = a.round(30, 0);  // the 32-pixel picture
    ASSERT_TRUE(disc.valid());
    EXPECT_NEAR((disc.u1 - disc.u0) * 512, 32, 1e-3);
    EXPECT_EQ(a.round(31, 0).u0, disc.u0) << "the same picture serves nearby sizes";
    // Texture coordinates are fractions of 512 held as floats. Rounding gets the whole pixel back,
    // where plain truncation could land one short.
    const int x = static_cast<int>(std::lround(disc.u0 * 512)), y = static_cast<int>(std::lround(disc.v0 * 512));
    EXPECT_EQ(alphaAt(a, x + 16, y + 16), 255) << "centre";
    EXPECT_EQ(alphaAt(a, x, y), 0) << "corner of the square";
    EXPECT_EQ(alphaAt(a, x - 1, y + 16), 0) << "the border is clear";

    // The second argument is the hole's radius as a share of the outer one. In a 32-pixel picture
    // 0.5 clears the inner 8 of 16 pixels, so row 4, about 12 from the centre, lies in the band.
    const UvRect ring = a.round(30, 0.5f);
    ASSERT_TRUE(ring.valid());
    EXPECT_NE(ring.u0, disc.u0);
    const int rx = static_cast<int>(std::lround(ring.u0 * 512)), ry = static_cast<int>(std::lround(ring.v0 * 512));
    EXPECT_EQ(alphaAt(a, rx + 16, ry + 16), 0) << "a ring's hole";
    EXPECT_EQ(alphaAt(a, rx + 16, ry + 4), 255) << "a ring's band, 3/4 of the way out";

    EXPECT_FALSE(a.round(Atlas::kLargestRound + 1, 0).valid()) << "too big: drawn from triangles";
}

// A renderer with an atlas: hands out one fixed picture for every round shape.
class AtlasRenderer final : public Renderer {
public:
    int width() const override { return 1280; }
    int height() const override { return 720; }
    void beginFrame(Color) override {}
    // With indices the triangle count comes from them, otherwise from the vertices. A vertex
    // counts as textured when its u isn't 0, which works because roundSprite below hands out only
    // 0.25 and 0.5, while plain colour samples the corner at 0.
    void drawTriangles(const Vertex* v, int n, const int* idx, int ni) override {
        triangles_ += (idx ? ni : n) / 3;
        for (int i = 0; i < n; ++i) textured_ += v[i].u != 0;
    }
    void drawText(std::string_view, float, float, int, Color, TextAlign) override {}
    TextSize measureText(std::string_view, int) override { return {}; }
    void setClip(int, int, int, int) override {}
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    UvRect roundSprite(int pixels, float) override {
        lastPixels = pixels;
        return {0.25f, 0.25f, 0.5f, 0.5f};
    }
    int triangles() const { return triangles_; }
    int textured() const { return textured_; }
    int lastPixels = 0;

private:
    int triangles_ = 0, textured_ = 0;
};

// Draws around its own origin; the object's transform puts it in the world.
struct Dot : Graphic {
    float radius = 0.5f;
    void draw(DrawList& out) override { out.circle({0, 0}, radius, Color::hex(0xFF0000FF)); }
};

TEST(SceneRendererTest, RoundShapesBecomeQuadsAndWhatIsOutOfViewIsNotSent) {
    World world;
    GameObject* camObj = world.createObject("camera");
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 5;  // 720 pixels for 10 units: 72 per unit
    auto dot = [&](Vec3 at) {
        GameObject* go = world.createObject("dot");
        go->transform().setPosition(at);
        return go->addComponent<Dot>();
    };
    dot({0, 0, 0});
    // Half the view is 5 * 1280 / 720 = 8.89 units wide. This dot spans x -9 to -8 and y 4.2 to
    // 5.2, so it crosses both edges and has to be kept.
    dot({-8.5f, 4.7f, 0});  // its edge pokes into the top-left corner of the 17.8 x 10 view
    dot({30, 0, 0});        // far outside
    // Its top is at -5.6 + 0.5 = -5.1, a tenth of a unit outside the view.
    dot({0, -5.6f, 0});     // just below the bottom edge

    AtlasRenderer r;
    SceneRenderer::of(world).draw(world, *cam, r, 0, 0, 1280, 720);
    EXPECT_EQ(r.triangles(), 2 * 2) << "two dots in view, one quad each";
    EXPECT_EQ(r.textured(), 2 * 6) << "every corner samples the picture";
    EXPECT_EQ(SceneRenderer::of(world).lastDrawn(), 2);
    EXPECT_EQ(SceneRenderer::of(world).lastCulled(), 2);
    // A diameter of 1 unit at 72 pixels per unit.
    EXPECT_EQ(r.lastPixels, 72) << "asked for the size it has on screen";

    // Without an atlas the same dots are fans of triangles.
    NullRenderer plain;
    SceneRenderer::of(world).draw(world, *cam, plain, 0, 0, 1280, 720);
    EXPECT_GT(plain.triangles(), 2 * 8);
}

struct Label : Graphic {
    std::string name;
    void draw(DrawList& out) override { out.text(name, {0, 0}, 0.5f, Color::hex(0xFFFFFFFF)); }
};

// Graphics on the same layer and height draw in the order they were made, wherever memory put
// them: later ones are made in the places freed by earlier ones (lower addresses than the ones
// still alive), and still draw last.
TEST(SceneRendererTest, TiesOfLayerAndHeightDrawInCreationOrder) {
    World world;
    auto* cam = world.createObject("camera")->addComponent<Camera>();
    cam->orthographicSize = 5;
    auto label = [&](const std::string& name) {
        GameObject* go = world.createObject(name);
        go->addComponent<Label>()->name = name;
        return go;
    };
    std::vector<GameObject*> gone;
    for (int i = 0; i < 8; ++i) gone.push_back(label("gone"));
    label("a");
    label("b");
    for (GameObject* go : gone) world.destroy(go);
    world.flushDestroyed();
    label("c");
    label("d");

    NullRenderer r;
    r.beginFrame(Color::hex(0x000000FF));
    SceneRenderer::of(world).draw(world, *cam, r, 0, 0, 1280, 720);
    EXPECT_EQ(r.frameTexts(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace xh
