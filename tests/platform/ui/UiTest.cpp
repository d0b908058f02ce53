// Interface widgets: letterboxing, anchored layout, colour mark-up, wrapping, pointer routing
// (topmost wins, layers block, inactive screens are out), group alpha, fills and handlers
// that tear down their own screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace xh;

namespace {

// Keeps everything drawn; text is 10 px wide per character at size 20.
class RecordingRenderer final : public Renderer {
public:
    // One drawText call as it arrived. The string is an owned copy, because the view passed in
    // need not outlive the call.
    struct TextCall {
        std::string text;
        float x, y;
        int size;
        Color color;
        TextAlign align;
    };

    // The default size matches the 1280x720 reference canvas, so the scale is 1 and one canvas
    // unit is one pixel.
    explicit RecordingRenderer(int w = 1280, int h = 720) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void beginFrame(Color) override { clear(); }
    // Indexed and plain input both end up as a flat list, three consecutive entries of tris per
    // triangle. area() walks the list in threes and relies on that.
    void drawTriangles(const Vertex* v, int n, const int* idx, int ni) override {
        if (idx)
            for (int i = 0; i < ni; ++i) tris.push_back(v[idx[i]]);
        else
            tris.insert(tris.end(), v, v + n);
    }
    void drawText(std::string_view s, float x, float y, int size, Color c, TextAlign a) override {
        texts.push_back({std::string(s), x, y, size, c, a});
    }
    TextSize measureText(std::string_view s, int size) override {
        int chars = 0;
        // Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx): "字" is
        // three bytes and counts once.
        for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
        // Width grows in step with the size: three characters at size 30 give 3 * 10 * 30 / 20 =
        // 45. The cases below work out their wrapping and positions from this rule, so changing it
        // changes their expected numbers.
        return {static_cast<int>(std::lround(chars * 10.0 * size / 20)), size};
    }
    void setClip(int x, int y, int w, int h) override { clips.push_back({x, y, w, h}); }
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string& error) override {
        error = "recording only";
        return false;
    }

    void clear() {
        tris.clear();
        texts.clear();
        clips.clear();
    }
    // Area in window pixels of the triangles drawn in this colour (alpha ignored).
    float area(Color c) const {
        float sum = 0;
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            if (sameRgb(tris[i].color, c)) {
                const Vertex &a = tris[i], &b = tris[i + 1], &d = tris[i + 2];
                // Half the cross product of two edges; fabs makes the winding order irrelevant.
                // The triangle (0,0), (200,0), (0,100) adds 10000. Overlapping triangles are
                // counted twice, so a shape drawn over itself shows up as too much area.
                sum += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
            }
        return sum;
    }
    // Returns copies, so the result stays usable after the next clear(). Empty means nothing was
    // drawn in that colour at whatever alpha.
    std::vector<Vertex> verticesOf(Color c) const {
        std::vector<Vertex> out;
        for (const Vertex& v : tris)
            if (sameRgb(v.color, c)) out.push_back(v);
        return out;
    }
    std::vector<std::string> textStrings() const {
        std::vector<std::string> out;
        for (auto& t : texts) out.push_back(t.text);
        return out;
    }

    std::vector<Vertex> tris;
    std::vector<TextCall> texts;
    // One {x, y, w, h} per setClip call, in call order.
    std::vector<std::array<int, 4>> clips;

private:
    // Leaves alpha out so that faded shapes are still found and the caller can check their alpha
    // itself.
    static bool sameRgb(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    int w_, h_;
};

constexpr Color kRed = Color::rgba(255, 0, 0), kBlue = Color::rgba(0, 0, 255), kGreen = Color::rgba(0, 255, 0);

// A canvas in a 1280x720 window, with builders for the pieces the cases need.
struct UiScene {
    // The initialisers below depend on this order: root is made by world, canvas sits on root, and
    // ui is looked up from world. Moving a member above the one it uses would read it before it is
    // built.
    World world;
    GameObject* root = world.createObject("UI");
    Canvas* canvas = root->addComponent<Canvas>();
    UiSystem& ui = UiSystem::of(world);
    RecordingRenderer out;
    // Names of the clicked buttons, in the order their handlers ran. It grows until a case clears
    // it.
    std::vector<std::string> clicks;

    GameObject* node(GameObject* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size) {
        GameObject* go = world.createObject(name, parent);
        go->addComponent<UiRect>()->set(a, pos, size);
        return go;
    }
    // Builds a centre-anchored button with an Image, so it can be seen as well as pressed. The
    // default 200x80 size means a button at (0, 0) covers x -100..100 and y -40..40, which the
    // overlap cases count on.
    Button* button(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size = {200, 80}) {
        GameObject* go = node(parent, name, Anchor::Center, pos, size);
        go->addComponent<Image>();
        auto* b = go->addComponent<Button>();
        // The bound name is what findButtons looks up, for example "UI_Test.start". The handler
        // holds this, so the scene must stay where it is while its buttons live.
        b->bind("UI_Test." + name, -1, [this, name] { clicks.push_back(name); });
        return b;
    }
    // A plain object with no UiRect of its own, used to switch a group of widgets on and off
    // together.
    GameObject* screen(const std::string& name) { return world.createObject(name, root); }
    // Canvas point to window pixels (scale 1, no bars).
    static Vec2 at(Vec2 p) { return {640 + p.x, 360 - p.y}; }
    // Presses and releases at one canvas point and returns whether the interface took the press.
    // The release has to give the same answer as the press.
    bool tap(Vec2 p, long long id = 0) {
        // Canvas y points up and window y points down, so (100, 100) becomes pixel (740, 260).
        Vec2 w = at(p);
        bool down = ui.pointerDown(w.x, w.y, id);
        bool up = ui.pointerUp(w.x, w.y, id);
        EXPECT_EQ(down, up);
        return down;
    }
    void draw() {
        // Nothing else here empties the recorder between draws, and leftovers from an earlier one
        // would upset the checks for absent shapes and exact text lists.
        out.clear();
        ui.draw(out);
    }
};

// Inheriting the scene lets cases use root, ui and clicks directly. Cases whose rows would disturb
// one another build a separate UiScene for each row instead.
class UiTest : public ::testing::Test, public UiScene {};

void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.w, want.w, 1e-3f);
    EXPECT_NEAR(got.h, want.h, 1e-3f);
}

}  // namespace

// The scale is the smaller of w / 1280 and h / 720, and the remainder is split into two equal
// bars. For 1000x1000 it is 1000 / 1280 = 0.78125, so the content is 720 * 0.78125 = 562.5 high
// and starts at (1000 - 562.5) / 2 = 218.75. Two bars make four triangles.
TEST(CanvasTest, FitsTheReferenceCanvasCentredWithBlackBars) {
    struct Case {
        int w, h;
        float scale;
        Rect viewport;
        int barTriangles;
    } cases[] = {
        {1280, 720, 1, {0, 0, 1280, 720}, 0},
        {1920, 1080, 1.5f, {0, 0, 1920, 1080}, 0},
        {1000, 1000, 0.78125f, {0, 218.75f, 1000, 562.5f}, 4},
        {3000, 1000, 1000 / 720.0f, {(3000 - 1280 * 1000 / 720.0f) / 2, 0, 1280 * 1000 / 720.0f, 1000}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        World world;
        Canvas* canvas = world.createObject("UI")->addComponent<Canvas>();
        RecordingRenderer out(c.w, c.h);
        // Drawing has to come first: the renderer is the only thing that carries the row's window
        // size to the canvas.
        UiSystem::of(world).draw(out);

        EXPECT_NEAR(canvas->scale(), c.scale, 1e-4f);
        expectRect(canvas->viewport(), c.viewport);
        Vec2 tl = canvas->canvasToWindow(Canvas::anchorPoint(Anchor::TopLeft));
        Vec2 br = canvas->canvasToWindow(Canvas::anchorPoint(Anchor::BottomRight));
        EXPECT_NEAR(tl.x, c.viewport.x, 1e-3f);
        EXPECT_NEAR(tl.y, c.viewport.y, 1e-3f);
        EXPECT_NEAR(br.x, c.viewport.x + c.viewport.w, 1e-2f);
        EXPECT_NEAR(br.y, c.viewport.y + c.viewport.h, 1e-2f);
        // The window's centre is the canvas origin whatever bars there are, since the bars are
        // equal on both sides.
        Vec2 mid = canvas->windowToCanvas({c.w / 2.0f, c.h / 2.0f});
        EXPECT_NEAR(mid.x, 0, 1e-3f);
        EXPECT_NEAR(mid.y, 0, 1e-3f);
        Vec2 back = canvas->windowToCanvas(canvas->canvasToWindow({123, -45}));
        EXPECT_NEAR(back.x, 123, 1e-3f);
        EXPECT_NEAR(back.y, -45, 1e-3f);

        // Content is clipped to the viewport; the bars are the only thing drawn here.
        ASSERT_FALSE(out.clips.empty());
        // The expected width is the difference of the two rounded edges, not a rounded width. For
        // 3000x1000 the edges 611.11 and 2388.89 become 611 and 2389, giving 1778.
        EXPECT_EQ(out.clips[0][2], static_cast<int>(std::lround(c.viewport.x + c.viewport.w)) -
                                       static_cast<int>(std::lround(c.viewport.x)));
        EXPECT_EQ(static_cast<int>(out.tris.size()), c.barTriangles * 3);
        float window = static_cast<float>(c.w) * static_cast<float>(c.h);
        // The bars must cover just what the viewport leaves over: for 1000x1000 that is 1000000 -
        // 562500 = 437500 pixels, within 100.
        EXPECT_NEAR(out.area(Color::rgba(0, 0, 0)), window - c.viewport.w * c.viewport.h, window * 1e-4f);
    }
}

TEST_F(UiTest, AnchorsPlaceChildrenInTheirParentsRect) {
    // A 400x200 panel centred at (100, 50), inside a screen object that has no layout of its own.
    GameObject* panel = node(screen("screen"), "panel", Anchor::Center, {100, 50}, {400, 200});
    // Canvas rectangles are given by their lower left corner with y up: 100 - 400 / 2 = -100 and
    // 50 - 200 / 2 = -50.
    expectRect(panel->getComponent<UiRect>()->canvasRect(), {-100, -50, 400, 200});
    // The corner is the parent's anchor point plus pos minus pivot times size. In the TopLeft row
    // the anchor point is (-100, 150), pos moves it to (-90, 140), and pivot (0, 1) puts the
    // bottom at 140 - 50 = 90. With Stretch, size is added to the parent's: 400 - 20 = 380 wide
    // and 200 - 20 = 180 high, still centred on (100, 50) until pos shifts it.
    struct Case {
        Anchor anchor;
        Vec2 pivot, pos, size;
        Rect want;
    } cases[] = {
        {Anchor::Center, {0.5f, 0.5f}, {0, 0}, {100, 50}, {50, 25, 100, 50}},
        {Anchor::TopLeft, {0, 1}, {10, -10}, {100, 50}, {-90, 90, 100, 50}},
        {Anchor::Top, {0.5f, 0.5f}, {0, -25}, {100, 50}, {50, 100, 100, 50}},
        {Anchor::TopRight, {1, 1}, {0, 0}, {100, 50}, {200, 100, 100, 50}},
        {Anchor::Left, {0, 0.5f}, {0, 0}, {100, 50}, {-100, 25, 100, 50}},
        {Anchor::Right, {0.5f, 0.5f}, {-50, 0}, {100, 50}, {200, 25, 100, 50}},
        {Anchor::BottomLeft, {0, 0}, {5, 5}, {100, 50}, {-95, -45, 100, 50}},
        {Anchor::Bottom, {0.5f, 0}, {0, 0}, {100, 50}, {50, -50, 100, 50}},
        {Anchor::BottomRight, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, -75, 100, 50}},
        {Anchor::Stretch, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-90, -40, 380, 180}},
        {Anchor::Stretch, {0.5f, 0.5f}, {30, 0}, {0, 0}, {-70, -50, 400, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << static_cast<int>(c.anchor) << " pos " << c.pos.x << ","
                                        << c.pos.y);
        GameObject* child = node(panel, "child", c.anchor, c.pos, c.size);
        child->getComponent<UiRect>()->pivot = c.pivot;
        expectRect(child->getComponent<UiRect>()->canvasRect(), c.want);
        world.destroy(child);
        // Flushing completes the removal before the next row adds its own "child" to the same
        // panel.
        world.flushDestroyed();
    }
    // Scale turns about the pivot (pop-in tweens scale widgets from nothing).
    GameObject* popped = node(panel, "popped", Anchor::Center, {0, 0}, {100, 50});
    popped->transform().setLocalScale({0.5f, 0.5f, 1});
    // The pivot stays at the panel's centre (100, 50) while the size halves to 50x25, so the
    // corner is 100 - 25 = 75 and 50 - 12.5 = 37.5.
    expectRect(popped->getComponent<UiRect>()->canvasRect(), {75, 37.5f, 50, 25});
}

TEST(RichTextTest, ColourMarkupBecomesRuns) {
    const Color red = Color::hex(0xFF0000FF), blue = Color::hex(0x0000FFFF);
    // A run is its text, whether a tag coloured it, and that colour. Six digits mean full alpha,
    // eight include it, and either letter case works. A closing tag goes back to the enclosing
    // colour, and a tag left open runs to the end. Whatever is not a valid colour tag, such as a
    // stray close, five digits or another tag name, stays in the text as written.
    struct Case {
        const char* src;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain 文字", {{"plain 文字", false, {}}}},
        {"获得<color=#FFD70080>100</color>金币",
         {{"获得", false, {}}, {"100", true, Color::hex(0xFFD70080)}, {"金币", false, {}}}},
        {"<color=#00ff00>绿</color>", {{"绿", true, Color::hex(0x00FF00FF)}}},
        {"<color=#FF0000FF>a<color=#0000FFFF>b</color>c</color>d",
         {{"a", true, red}, {"b", true, blue}, {"c", true, red}, {"d", false, {}}}},
        {"<color=#FF0000FF>没有结尾", {{"没有结尾", true, red}}},
        {"a</color>b", {{"a</color>b", false, {}}}},
        {"<b>粗</b>", {{"<b>粗</b>", false, {}}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", false, {}}}},
        {"<color=#GG0000>x", {{"<color=#GG0000>x", false, {}}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(parseRichText(c.src), c.runs);
        std::string visible;
        // The stripped text must equal the runs joined together, so both functions have to agree
        // on which tags are real, including the malformed ones that stay visible.
        for (auto& r : c.runs) visible += r.text;
        EXPECT_EQ(stripRichText(c.src), visible);
    }
}

TEST_F(UiTest, TextWrapsAtCjkCharactersAndSpaces) {
    // At size 20 a width of 50 holds five characters, so "获得100" just fits. A run of Latin letters
    // or digits is kept whole, the space at a break is dropped, colour tags take no width, and a
    // newline breaks the line however wide the label is.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        // 20 characters fit; the comma hangs on the line it follows instead of starting one.
        {"玄衡学院的弟子们每天清晨都要在演武场上练，然后前往藏经阁研读古籍直到夕阳西下才回到各自的住处休息",
         200,
         {"玄衡学院的弟子们每天清晨都要在演武场上练，", "然后前往藏经阁研读古籍直到夕阳西下才回到", "各自的住处休息"}},
        {"the quick brown fox jumps", 100, {"the quick", "brown fox", "jumps"}},
        {"获得100金币", 50, {"获得100", "金币"}},
        {"<color=#FF0000FF>红色的字很长很长</color>", 50, {"红色的字很", "长很长"}},
        {"第一行\n第二行", 1000, {"第一行", "第二行"}},
        {"短", 1000, {"短"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameObject* go = node(root, "label", Anchor::Center, {0, 0}, {c.width, 100});
        auto* t = go->addComponent<Text>();
        t->text = c.text;
        t->fontSize = 20;
        // The renderer is passed in for measuring, so the breaks follow its 10 px per character.
        EXPECT_EQ(t->lines(out), c.lines);
        world.destroy(go);
        world.flushDestroyed();
    }
}

TEST_F(UiTest, TextDrawsColouredRunsAtTheScaledPixelSize) {
    RecordingRenderer big(1920, 1080);  // canvas scale 1.5
    auto* t = node(root, "label", Anchor::Center, {0, 0}, {400, 100})->addComponent<Text>();
    t->text = "获得<color=#FFD700FF>100</color>金币";
    t->fontSize = 20;
    t->color = Color::rgba(255, 255, 255, 128);
    ui.draw(big);
    // Every colour run is a draw call of its own, in reading order, with the tags gone.
    ASSERT_EQ(big.textStrings(), (std::vector<std::string>{"获得", "100", "金币"}));
    // Seven characters at 30 px are 105 px wide, centred on x = 960; the line's glyphs sit
    // 10 canvas units above the centre (line height 24, one line).
    float x = 960 - 52.5f;
    for (auto& call : big.texts) {
        EXPECT_EQ(call.size, 30);
        EXPECT_FLOAT_EQ(call.x, x);
        EXPECT_FLOAT_EQ(call.y, 540 - 10 * 1.5f);
        // The next run starts where this one ends: 907.5, then 937.5 after two characters, then
        // 982.5 after "100".
        x += static_cast<float>(big.measureText(call.text, 30).w);
    }
    EXPECT_EQ(big.texts[0].color, Color::rgba(255, 255, 255, 128));
    EXPECT_EQ(big.texts[1].color, Color::rgba(0xFF, 0xD7, 0x00, 128));  // the tag's colour, the label's alpha
    EXPECT_EQ(t->visibleText(), "获得100金币");
}

TEST_F(UiTest, AMarkupOutlineRingsOnlyTheHighlightedWords) {
    auto* t = node(root, "label", Anchor::Center, {0, 0}, {400, 100})->addComponent<Text>();
    t->text = "快去<color=#FFFF00FF>学院</color>吧";
    t->fontSize = 20;
    t->outlineMarkup = true;
    t->markupOutlineColor = kBlue;
    RecordingRenderer r;
    ui.draw(r);
    int rings = 0;
    // The outline is the marked word drawn again in the outline colour, four times over. Counting
    // calls in that colour shows that the words outside the tag got none.
    for (auto& call : r.texts)
        if (call.color == kBlue) {
            ++rings;
            EXPECT_EQ(call.text, "学院");
        }
    EXPECT_EQ(rings, 4);
    // The words themselves come last, in their own colours and places.
    ASSERT_GE(r.texts.size(), 3u);
    const auto& last = r.texts.back();
    EXPECT_EQ(last.text, "吧");
    EXPECT_EQ(r.texts[r.texts.size() - 2].color, Color::rgba(255, 255, 0));
}

TEST_F(UiTest, TheTopmostButtonUnderThePointerTakesTheClick) {
    struct Case {
        const char* name;
        // Each row builds into a new scene, so buttons from one row cannot cover those of the
        // next.
        std::function<void(UiScene&)> build;
        const char* winner;  // null: nothing clicked and the event is not the interface's
        Vec2 point{0, 0};
    };
    std::vector<Case> cases = {
        {"later sibling",
         [](UiScene& u) {
             // A covers x -100..100 and B covers x -50..150, so the tap at (0, 0) lies inside both
             // and only their order decides.
             u.button(u.root, "A", {0, 0});
             u.button(u.root, "B", {50, 0});
         },
         "B"},
        {"later sibling above an earlier one's child",
         [](UiScene& u) {
             // C is a child of A, so it lies above A but still below B: a later sibling is above
             // the whole subtree of an earlier one.
             u.button(&u.button(u.root, "A", {0, 0})->gameObject(), "C", {0, 0});
             u.button(u.root, "B", {50, 0});
         },
         "B"},
        {"child above its parent",
         [](UiScene& u) {
             u.button(&u.button(u.root, "A", {0, 0})->gameObject(), "C", {0, 0});
         },
         "C"},
        {"label on a button lets it through",
         [](UiScene& u) {
             Button* a = u.button(u.root, "A", {0, 0});
             u.world.createObject("label", &a->gameObject())->addComponent<Text>()->text = "开始";
         },
         "A"},
        {"icon inside a button clicks the button",
         [](UiScene& u) {
             // The icon is hit first, being above the button, and the click passes up to the
             // button that contains it.
             u.node(&u.button(u.root, "A", {0, 0})->gameObject(), "icon", Anchor::Center, {}, {40, 40})
                 ->addComponent<Image>();
         },
         "A"},
        {"higher sort order canvas, created first",
         [](UiScene& u) {
             // Sort order outranks creation order: the second canvas is made later, keeps its
             // default order and still lies below.
             u.canvas->sortOrder = 1;
             u.button(u.root, "A", {0, 0});
             GameObject* below = u.world.createObject("Below");
             below->addComponent<Canvas>();
             u.button(below, "T", {0, 0});
         },
         "A"},
        {"miss",
         [](UiScene& u) {
             u.button(u.root, "A", {0, 0});
         },
         nullptr,
         {-500, -300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene u;
        c.build(u);
        // A tap on nothing must also report false, so that the press is left for whatever is
        // behind the interface.
        EXPECT_EQ(u.tap(c.point), c.winner != nullptr);
        EXPECT_EQ(u.clicks, c.winner ? std::vector<std::string>{c.winner} : std::vector<std::string>{});
    }
}

TEST_F(UiTest, AFullScreenLayerAboveBlocksTheButtonBelow) {
    // What blocks is being a raycast target in an active layer whose group allows it. Alpha plays
    // no part: a layer faded to 0 still takes the press.
    struct Case {
        const char* name;
        std::function<void(GameObject& layer, Image& img)> setup;
        bool blocked;
    } cases[] = {
        {"opaque layer", [](GameObject&, Image&) {}, true},
        {"faded out but still there", [](GameObject& l, Image&) { l.addComponent<CanvasGroup>()->setAlpha(0); }, true},
        {"not a raycast target", [](GameObject&, Image& i) { i.raycastTarget = false; }, false},
        {"group lets rays through",
         [](GameObject& l, Image&) { l.addComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
        {"layer hidden", [](GameObject& l, Image&) { l.setActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene u;
        u.button(u.root, "A", {100, 100});
        // Stretch with zero pos and size covers the parent's whole rectangle, and being added
        // after the button puts the layer above it.
        GameObject* layer = u.node(u.root, "mask", Anchor::Stretch, {}, {});
        Image* img = layer->addComponent<Image>();
        c.setup(*layer, *img);
        // True in every row, because either the layer or the button takes the press. Only the
        // click list tells the two apart.
        EXPECT_EQ(u.tap({100, 100}), true);
        EXPECT_EQ(u.clicks.empty(), c.blocked);
        EXPECT_EQ(u.tap({-500, -300}), c.blocked);  // away from the button only the layer matters
    }
}

TEST_F(UiTest, InactiveScreensNeitherDrawNorTakeClicks) {
    GameObject* menu = screen("menu");
    GameObject* game = screen("game");
    // Both buttons sit on the same spot, so the active screen alone decides which of them a tap at
    // (0, 0) reaches.
    button(menu, "start", {0, 0});
    button(game, "pause", {0, 0});
    node(menu, "title", Anchor::Top, {0, -60}, {600, 80})->addComponent<Text>()->text = "玄衡学院";
    node(game, "hud", Anchor::Top, {0, -60}, {600, 80})->addComponent<Text>()->text = "第一关";

    struct Case {
        bool menuOn, gameOn;
        std::vector<std::string> texts, clicks;
        size_t startButtons;
    } cases[] = {
        {true, false, {"玄衡学院"}, {"start"}, 1},
        {false, true, {"第一关"}, {"pause"}, 0},
        {false, false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menuOn << c.gameOn);
        menu->setActive(c.menuOn);
        game->setActive(c.gameOn);
        clicks.clear();
        draw();
        EXPECT_EQ(out.textStrings(), c.texts);
        tap({0, 0});
        EXPECT_EQ(clicks, c.clicks);
        // The search by name skips inactive screens too, in line with what a tap can reach.
        EXPECT_EQ(ui.findButtons("UI_Test.start").size(), c.startButtons);
    }
    root->setActive(false);  // the whole canvas
    draw();
    EXPECT_TRUE(out.tris.empty());
    EXPECT_FALSE(tap({0, 0}));
}

TEST_F(UiTest, CanvasGroupAlphaMultipliesDownTheTree) {
    GameObject* outer = screen("outer");
    GameObject* inner = world.createObject("inner", outer);
    GameObject* box = node(inner, "box", Anchor::Center, {}, {100, 100});
    auto* img = box->addComponent<Image>();
    img->color = Color::rgba(255, 0, 0, 200);
    auto* label = node(inner, "label", Anchor::Center, {}, {100, 100})->addComponent<Text>();
    label->text = "字";
    label->color = Color::rgba(255, 255, 255, 200);
    // Despite its name, go is the outer group and not a game object. The rows change only this
    // one; the inner group stays at 0.5.
    auto* go = outer->addComponent<CanvasGroup>();
    inner->addComponent<CanvasGroup>()->setAlpha(0.5f);

    // Own alpha times both groups: 200 * 1 * 0.5 = 100 and 200 * 0.5 * 0.5 = 50. At 0 nothing may
    // be submitted at all, not even transparent triangles or text.
    struct Case {
        float outerAlpha;
        int want;  // alpha of what is drawn, -1 for nothing
    } cases[] = {{1, 100}, {0.5f, 50}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outerAlpha);
        go->setAlpha(c.outerAlpha);
        draw();
        std::vector<Vertex> vs = out.verticesOf(kRed);
        if (c.want < 0) {
            EXPECT_TRUE(vs.empty());
            EXPECT_TRUE(out.texts.empty());
            continue;
        }
        ASSERT_FALSE(vs.empty());
        for (const Vertex& v : vs) EXPECT_EQ(v.color.a, c.want);
        ASSERT_EQ(out.texts.size(), 1u);
        EXPECT_EQ(out.texts[0].color.a, c.want);
    }
}

TEST_F(UiTest, FillAmountCutsTheShape) {
    // 200x100 at the centre of a 1280x720 window: x 540..740, y 310..410.
    auto* bar = node(root, "bar", Anchor::Center, {}, {200, 100})->addComponent<Image>();
    bar->color = kGreen;
    // Horizontal fills from the left edge. Radial starts at twelve o'clock and runs clockwise: a
    // quarter is the upper right, a half is the right side, and three quarters add the lower left,
    // so the bounds are already the full box although the area is 15000 of 20000.
    struct Case {
        FillMethod method;
        float amount, areaFraction;
        Rect bounds;  // of what is drawn, window pixels
    } cases[] = {
        {FillMethod::Horizontal, 1, 1, {540, 310, 200, 100}},
        {FillMethod::Horizontal, 0.25f, 0.25f, {540, 310, 50, 100}},
        {FillMethod::Horizontal, 0, 0, {}},
        {FillMethod::Radial, 0.25f, 0.25f, {640, 310, 100, 50}},  // upper-right quarter
        {FillMethod::Radial, 0.5f, 0.5f, {640, 310, 100, 100}},
        {FillMethod::Radial, 0.75f, 0.75f, {540, 310, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.amount);
        bar->fillMethod = c.method;
        bar->fillAmount = c.amount;
        draw();
        EXPECT_NEAR(out.area(kGreen), 200 * 100 * c.areaFraction, 0.5f);
        std::vector<Vertex> vs = out.verticesOf(kGreen);
        // An amount of 0 draws nothing, so there are no bounds to compare; the area check above
        // has covered that row.
        if (vs.empty()) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vertex& v : vs) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        expectRect({x0, y0, x1 - x0, y1 - y0}, c.bounds);
    }
}

TEST_F(UiTest, AClickIsDownAndUpOnTheSameButton) {
    button(root, "A", {-200, 0});
    button(root, "B", {200, 0});
    enum Kind { Down, Move, Up };
    struct Step {
        Kind kind;
        Vec2 p;
        long long id = 0;
    };
    // A covers x -300..-100 and B covers x 100..300, so (0, 0) is off both. Only where the pointer
    // is at release matters: sliding off and back still clicks. The rows share one interface, so
    // every press in a row needs its release there, or it would leak into the next row.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> clicks;
    } cases[] = {
        {"down and up on A", {{Down, {-200, 0}}, {Up, {-200, 0}}}, {"A"}},
        {"down on A, up on B", {{Down, {-200, 0}}, {Up, {200, 0}}}, {}},
        {"down on A, up on nothing", {{Down, {-200, 0}}, {Up, {0, 300}}}, {}},
        {"slide off and back", {{Down, {-200, 0}}, {Move, {0, 0}}, {Move, {-190, 5}}, {Up, {-190, 5}}}, {"A"}},
        {"up with no down", {{Up, {-200, 0}}}, {}},
        {"two fingers", {{Down, {-200, 0}, 1}, {Down, {200, 0}, 2}, {Up, {200, 0}, 2}, {Up, {-200, 0}, 1}}, {"B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        for (const Step& s : c.steps) {
            Vec2 w = at(s.p);
            if (s.kind == Down) ui.pointerDown(w.x, w.y, s.id);
            if (s.kind == Move) ui.pointerMove(w.x, w.y, s.id);
            if (s.kind == Up) ui.pointerUp(w.x, w.y, s.id);
        }
        // Order counts: with two fingers B is released first, so it comes before A although A was
        // pressed first.
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(UiTest, APressOffTheInterfaceIsLeftToTheGame) {
    button(root, "A", {0, 0});
    Vec2 w = at({-500, -250});  // where the joystick lives
    // Who owns a pointer is settled when it goes down. This press misses the button, so pointer 3
    // stays outside the interface until it is lifted, even if that happens over the button.
    EXPECT_FALSE(ui.pointerDown(w.x, w.y, 3));
    EXPECT_FALSE(ui.pointerMove(0, 0, 3));  // dragging over the button stays the joystick's
    EXPECT_FALSE(ui.pointerUp(at({0, 0}).x, at({0, 0}).y, 3));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, AHeldButtonIsTintedAndGoesInertWhenHidden) {
    Button* a = button(root, "A", {0, 0});
    a->getComponent<Image>()->color = kBlue;
    Vec2 w = at({0, 0});
    ui.pointerDown(w.x, w.y);
    EXPECT_TRUE(a->isPressed());
    draw();
    // Holding darkens the image's colour: blue 255 is drawn as 200. The plain blue must be gone as
    // well, which shows that the tint replaces the colour and is not drawn on top of it.
    EXPECT_FALSE(out.verticesOf(Color::rgba(0, 0, 200)).empty());
    EXPECT_TRUE(out.verticesOf(kBlue).empty());
    ui.pointerMove(0, 0);  // off it
    EXPECT_FALSE(a->isPressed());
    a->gameObject().setActive(false);
    // The release comes back to the button's old place, but the button was hidden while the
    // pointer was still down, so it must not click.
    ui.pointerUp(w.x, w.y);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, FindButtonsListsOnlyWhatAPlayerCouldPress) {
    GameObject* stages = screen("stages");
    auto* group = stages->addComponent<CanvasGroup>();
    std::vector<Button*> bs;
    for (int i = 0; i < 3; ++i) {
        bs.push_back(button(stages, "stage" + std::to_string(i), {-300.0f + 300.0f * static_cast<float>(i), 0}));
        // Replaces the name and index that button() bound, so the three share one handler name and
        // differ only by index. Their click callbacks stay, and so clicks still fills up.
        bs.back()->handler = "UI_Main.btnStage";
        bs.back()->index = i;
    }
    // Each change acts on the middle button or on the group around all three. Searching and
    // clicking part ways on alpha: a faded button is not listed, yet click() still runs its
    // handler.
    struct Case {
        const char* name;
        std::function<void()> change;
        int index;
        size_t found;
        bool clickable;  // by UiSystem::click, which does not look at alpha
    } cases[] = {
        {"by index", [] {}, 1, 1, true},
        {"no such index", [] {}, 7, 0, true},
        {"not interactable", [&] { bs[1]->interactable = false; }, 1, 0, false},
        {"group not interactable", [&] { group->interactable = false; }, 1, 0, false},
        {"faded out", [&] { group->setAlpha(0); }, 1, 0, true},
        {"hidden", [&] { bs[1]->gameObject().setActive(false); }, 1, 0, false},
        {"disabled", [&] { bs[1]->setEnabled(false); }, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        std::vector<Button*> got = ui.findButtons("UI_Main.btnStage", c.index);
        // Must stop the case on a mismatch, since got[0] is read next.
        ASSERT_EQ(got.size(), c.found);
        if (c.found) {
            EXPECT_EQ(got[0], bs[1]);
        }
        clicks.clear();
        // Aims at the middle button in every row, also where the search asked for index 7 and
        // found nothing.
        EXPECT_EQ(ui.click(*bs[1]), c.clickable);
        EXPECT_EQ(clicks.size(), c.clickable ? 1u : 0u);
        // Put everything back.
        bs[1]->interactable = true;
        // The rows share the same buttons and group, so a new row that changes something else must
        // have it restored here, or later rows would start from the wrong state.
        bs[1]->setEnabled(true);
        bs[1]->gameObject().setActive(true);
        group->interactable = true;
        group->setAlpha(1);
    }
}

TEST_F(UiTest, AHandlerMayHideOrDestroyItsOwnScreen) {
    struct Case {
        const char* name;
        std::function<void(UiScene&, GameObject& screen, Button& b)> onClick;
    } cases[] = {
        {"hides its screen", [](UiScene&, GameObject& s, Button&) { s.setActive(false); }},
        {"destroys its screen",
         [](UiScene& u, GameObject& s, Button&) {
             u.world.destroy(&s);
             u.world.flushDestroyed();
         }},
        {"destroys the canvas",
         [](UiScene& u, GameObject&, Button&) {
             // After this u.root and u.canvas point to destroyed objects. The steps that follow go
             // only through u.ui, which takes them with no canvas left.
             u.world.destroy(u.root);
             u.world.flushDestroyed();
         }},
        {"rebinds itself", [](UiScene&, GameObject& s, Button& b) { b.onClick = [&s] { s.setActive(false); }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene u;
        GameObject* s = u.screen("dialog");
        Button* b = u.button(s, "close", {0, 0});
        // The raw pointer s dangles once a handler destroys the screen; this reference can still
        // be tested afterwards.
        Ref<GameObject> screenRef = s;
        int calls = 0;
        // Touches its own captures after the teardown, as a handler that goes on to do more would.
        b->onClick = [&u, s, b, &calls, &c] {
            c.onClick(u, *s, *b);
            // calls is reached through the closure, which must therefore outlive the button that
            // held it.
            ++calls;
        };
        EXPECT_TRUE(u.tap({0, 0}));
        EXPECT_EQ(calls, 1);
        u.draw();
        // Only the row that rebinds gets in here: the first row leaves its screen inactive and the
        // other two leave the reference empty.
        if (screenRef && screenRef->activeInHierarchy()) {
            u.tap({0, 0});  // the rebound handler hides it now
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(screenRef->activeSelf());
        }
        // By now the button is hidden or gone in every row, so this tap must not run a handler
        // again.
        u.tap({0, 0});
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(u.ui.findButtons("UI_Test.close").empty());
    }
}

// Keys move the focus in screen order among what the pointer could press now; a layer above
// takes it, and when the focused control goes, the first one is focused.
TEST_F(UiTest, FocusMovesAmongTheControlsThePointerCouldPress) {
    GameObject* menu = screen("menu");
    // Added before the buttons, so it lies below them and does not keep the focus from them.
    node(menu, "bg", Anchor::Stretch, {}, {})->addComponent<Image>();
    button(menu, "TL", {-300, 200});
    button(menu, "TR", {300, 210});  // a little higher, still the first row
    button(menu, "BL", {-300, -100});
    button(menu, "BR", {300, -100});
    Button* off = button(menu, "Off", {0, -250});
    off->interactable = false;
    // Asks again on every call, so the same helper shows the order before and after the dialog
    // opens.
    auto names = [&] {
        std::vector<std::string> n;
        for (Button* b : ui.focusOrder()) n.push_back(b->gameObject().name());
        return n;
    };
    // Rows go from top to bottom and each row from left to right. TR is 10 units higher than TL
    // but shares its row, so TL still comes first. Off is left out because it is not interactable.
    EXPECT_EQ(names(), (std::vector<std::string>{"TL", "TR", "BL", "BR"}));
    // No key has been pressed yet, so the focus starts on the first control in the order.
    EXPECT_EQ(ui.focused()->gameObject().name(), "TL");
    struct Step {
        Vec2 dir;
        const char* to;
    };
    // Directions use canvas axes, so y = -1 is down. The second step down has nowhere to go, as
    // Off cannot be pressed, and the focus stays on BR instead of wrapping round.
    const Step steps[] = {{{1, 0}, "TR"}, {{0, -1}, "BR"}, {{0, -1}, "BR"}, {{-1, 0}, "BL"}, {{0, 1}, "TL"}};
    for (const Step& s : steps) {
        ui.moveFocus(s.dir);
        EXPECT_EQ(ui.focused()->gameObject().name(), s.to);
    }
    ASSERT_TRUE(ui.pressFocused());
    EXPECT_EQ(clicks, std::vector<std::string>{"TL"});

    // A dialog over the menu: only its control, focused at once; closed, the menu's first again.
    GameObject* dialog = screen("dialog");
    // The stretched background covers the menu, so its buttons can no longer be pressed and drop
    // out of the focus order.
    node(dialog, "bg", Anchor::Stretch, {}, {})->addComponent<Image>();
    button(dialog, "OK", {0, 0});
    ui.moveFocus({1, 0});
    EXPECT_EQ(names(), std::vector<std::string>{"OK"});
    EXPECT_EQ(ui.focused()->gameObject().name(), "OK");
    dialog->setActive(false);
    // Closing the dialog removes the focused OK, so the focus falls back to the first control of
    // the menu.
    EXPECT_EQ(ui.focused()->gameObject().name(), "TL");

    // The ring shows from the first key until the pointer is used.
    ui.showFocus(true);
    draw();
    EXPECT_GT(out.area(Color::hex(0xFFD34AFF)), 0);
    // The point is away from the buttons, so it is the use of the pointer itself, not a click,
    // that hides the ring.
    tap({-500, 300});
    EXPECT_FALSE(ui.focusShown());
}
