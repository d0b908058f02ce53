/*
 * Checks the drawing side of the platform layer in three parts: the headless renderer's text sizes
 * and counters, the search for a Chinese font, and the SDL renderer's real pixels. The pixel tests
 * share a fixture that opens a window and builds a renderer on it. Their usual path is to ask for
 * the next frame to be kept, draw it, save it as a PNG, load that PNG back and compare single
 * pixels with a tolerance. The request has to come before the frame begins and the save after it
 * ends. Environment changes and scratch files are confined to one test, so that neither the order
 * of tests nor a neighbouring process changes a result.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/SdlWindow.h"
#include "platform/render/FontLocator.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/SdlRenderer.h"
#include "tests/platform/render/HeadlessVideo.h"

namespace xh {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // An empty optional removes the variable for the test, which is not the same as setting it to
    // an empty string.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a string before setenv or unsetenv runs, because the pointer from getenv may
        // stop being valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was not set before is removed again rather than left empty, so code that
    // asks whether it exists gets the old answer.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a bare pointer and used again in the destructor, so the name must outlive the
    // object. The callers pass string literals.
    const char* name_;
    // Empty means the variable did not exist when the object was built.
    std::optional<std::string> old_;
};

// Test processes may run side by side: every scratch file gets the process id in its name.
std::string tempPath(const std::string& name) {
    // In process 123, "shot.png" becomes "xh_123_shot.png" in the test directory. The same name
    // gives the same path again within one process, so a second write replaces the first.
    return testing::TempDir() + "xh_" + std::to_string(getpid()) + "_" + name;
}

// ---- NullRenderer -------------------------------------------------------------------------

TEST(NullRenderer, MeasuresCjkFullWidthAndAsciiHalfWidth) {
    // At size 20 an ASCII character counts 10 and a Chinese one 20, so "abc" is 30 wide and four
    // Chinese characters are 80. In the mixed case 3 * 10.5 + 21 = 52.5 becomes 53. An empty
    // string still has the line's height, while size 0 gives zero both ways.
    struct Case {
        const char* text;
        int size;
        TextSize expected;
    } cases[] = {
        {"", 20, {0, 20}},          {"abc", 20, {30, 20}},
        {"玄衡学院", 20, {80, 20}}, {"HP 玄", 21, {53, 21}},  // 3 half-width + 1 full-width at 21 px, rounded
        {"abc", 0, {0, 0}},
    };
    NullRenderer r;
    for (const Case& c : cases) {
        TextSize s = r.measureText(c.text, c.size);
        EXPECT_EQ(s.w, c.expected.w) << c.text << " @" << c.size;
        EXPECT_EQ(s.h, c.expected.h) << c.text << " @" << c.size;
    }
}

TEST(NullRenderer, CountsFramesTrianglesAndText) {
    NullRenderer r(640, 360);
    EXPECT_EQ(r.width(), 640);
    EXPECT_EQ(r.height(), 360);
    EXPECT_EQ(NullRenderer().width(), 1280);
    EXPECT_EQ(NullRenderer().height(), 720);

    // Four corners make two triangles that share the diagonal from corner 0 to corner 2.
    const Vertex quad[4] = {{0, 0, {}}, {10, 0, {}}, {10, 10, {}}, {0, 10, {}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    r.beginFrame(Color::hex(0x000000ff));
    r.drawTriangles(quad, 4, idx, 6);      // 2, by indices
    r.drawTriangles(quad, 3, nullptr, 0);  // 1, plain list
    r.drawText("开始", 0, 0, 16, {});
    r.endFrame();
    r.beginFrame(Color::hex(0x000000ff));
    r.drawText("设置", 0, 0, 16, {});
    r.endFrame();

    // Frames, triangles and text draws add up over both frames (2 + 1 triangles, 1 + 1 texts), but
    // the list of texts starts afresh with a frame: the first frame's label must be gone from it.
    EXPECT_EQ(r.frames(), 2);
    EXPECT_EQ(r.triangles(), 3);
    EXPECT_EQ(r.textDraws(), 2);
    EXPECT_EQ(r.frameTexts(), std::vector<std::string>{"设置"});
}

TEST(NullRenderer, ScreenshotFailsWithReason) {
    NullRenderer r;
    // A whole frame is drawn first, so the refusal comes from the renderer having no picture and
    // not from a missing frame.
    r.beginFrame({});
    r.endFrame();
    std::string error;
    EXPECT_FALSE(r.saveScreenshot(tempPath("null.png"), error));
    EXPECT_EQ(error, "no frame to save in headless mode");
}

// ---- FontLocator --------------------------------------------------------------------------

TEST(FontLocator, FindsInstalledFontWithTheGameGlyphs) {
    // A value of XH_FONT in the developer's shell would decide the result, so it is taken away and
    // the real search has to run.
    ScopedEnv noOverride("XH_FONT", std::nullopt);
    FontFile font = FontLocator::find();
    ASSERT_TRUE(std::filesystem::is_regular_file(font.path)) << font.path;

    // Check with SDL_ttf itself, the library that will draw with it.
    ASSERT_EQ(TTF_Init(), 0);
    // The index picks one face inside a font collection, which is why the path alone is not enough
    // to open what was found.
    TTF_Font* f = TTF_OpenFontIndex(font.path.c_str(), 16, font.index);
    ASSERT_NE(f, nullptr) << TTF_GetError();
    // TTF_GlyphIsProvided32 takes one full code point and returns 0 when the font lacks it. A
    // failure prints the missing one in hex.
    for (Uint32 c : {0x7384u, 0x8861u, 0x5B66u, 0x9662u, 0x5F00u /* 开 */})
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, c)) << std::hex << c;
    TTF_CloseFont(f);
    TTF_Quit();
}

TEST(FontLocator, OverrideFromEnvironment) {
    const std::string existing = tempPath("font_override.ttf");
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    // Its one byte is no font: an override is expected to come back as given, without its contents
    // being judged here.
    std::ofstream(existing) << "x";
    const std::string missing = tempPath("no_such_font.ttf");
    // Clears away a leftover from an earlier process that had the same id.
    std::remove(missing.c_str());

    {
        // The inner block ends the override before the next one is set up.
        ScopedEnv env("XH_FONT", existing);
        EXPECT_EQ(FontLocator::find().path, existing);
    }
    {
        ScopedEnv env("XH_FONT", missing);
        // Caught by hand rather than with EXPECT_THROW so that the message can be compared.
        // Reaching the line after the call means nothing was thrown.
        try {
            FontLocator::find();
            ADD_FAILURE() << "a missing XH_FONT file was accepted";
        } catch (const RenderError& e) {
            EXPECT_EQ(std::string(e.what()), "XH_FONT=" + missing + ": no such font file");
        }
    }
    std::remove(existing.c_str());
}

TEST(FontLocator, RefusesFontsWithoutChineseGlyphs) {
    // fontconfig always answers with something; a Latin-only font must not be taken.
    const struct {
        const char* name;
        // XML placed inside the fontconfig element; left empty, the configuration names no font
        // directory.
        std::string fontDirs;
    } cases[] = {
        {"no fonts at all", ""},
        {"Latin only", "<dir>/usr/share/fonts/truetype/dejavu</dir>"},
    };
    ScopedEnv noOverride("XH_FONT", std::nullopt);
    for (const auto& c : cases) {
        // Both passes use the same path. Opening the stream truncates it, so the second
        // configuration does not mix with the first.
        const std::string conf = tempPath("fonts.conf");
        std::ofstream(conf) << "<?xml version=\"1.0\"?><fontconfig>" << c.fontDirs << "</fontconfig>";
        // FONTCONFIG_FILE makes fontconfig load this file in place of the system's configuration,
        // which hides installed fonts that it does not list. It is restored at the end of each
        // pass.
        ScopedEnv env("FONTCONFIG_FILE", conf);
        try {
            FontFile f = FontLocator::find();
            ADD_FAILURE() << c.name << ": accepted " << f.path;
        } catch (const RenderError& e) {
            EXPECT_STREQ(e.what(), "no Chinese font found: install the package fonts-wqy-microhei") << c.name;
        }
        std::remove(conf.c_str());
    }
}

// ---- SdlRenderer --------------------------------------------------------------------------

struct Rgb {
    // Wider than a byte, so differences and maxima can be taken without wrapping.
    int r, g, b;
};

// The saved PNG, read back as plain RGB.
class Image {
public:
    // Whatever pixel format the PNG loads as, it is converted to three bytes per pixel in the
    // order red, green, blue, which at() relies on. If loading or converting fails, the pointer
    // stays null and ok() says so.
    explicit Image(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            s_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
            // The conversion returns a new surface, so the loaded one has to be freed on its own.
            SDL_FreeSurface(loaded);
        }
    }
    // SDL_FreeSurface accepts null, so an image that failed to load needs no special case.
    ~Image() { SDL_FreeSurface(s_); }
    // A copy would hold the same surface and free it a second time.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    bool ok() const { return s_ != nullptr; }
    // The size and pixel getters follow the pointer without a check: ask ok() first.
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    // There is no bounds check either, so callers keep x and y within w() and h().
    Rgb at(int x, int y) const {
        // Rows are stepped by the pitch, not by width * 3, because SDL may pad them. With a pitch
        // of 2400, pixel (5, 2) starts at byte 2 * 2400 + 5 * 3 = 4815.
        const auto* p = static_cast<const Uint8*>(s_->pixels) + ptrdiff_t{y} * s_->pitch + ptrdiff_t{x} * 3;
        return {p[0], p[1], p[2]};
    }

private:
    SDL_Surface* s_ = nullptr;
};

// Channels are compared one by one. With the default tolerance a wanted 0xe0, which is 224, passes
// from 221 to 227.
void expectNear(Rgb got, Rgb want, const char* what, int tolerance = 3) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

class SdlRendererTest : public testing::Test {
protected:
    void SetUp() override {
        // Comes before the window, because SDL chooses its video driver when video is initialised.
        test::useDummyVideoWithoutDisplay();
        window_.emplace(WindowOptions{.width = 800, .height = 600});
        renderer_.emplace(window_->handle());
    }
    void TearDown() override {
        // The renderer was built on the window's handle, so it has to go while the window still
        // exists.
        renderer_.reset();
        window_.reset();
        // Tests that saved nothing have no file here; remove then just fails, and its result is
        // not looked at.
        std::remove(shot_.c_str());
    }

    // One colour on all four corners gives a flat rectangle. Texture coordinates are left at their
    // defaults, so this is the plain, untextured case in the tests below.
    void quad(float x0, float y0, float x1, float y1, Color c) {
        const Vertex v[4] = {{x0, y0, c}, {x1, y0, c}, {x1, y1, c}, {x0, y1, c}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(v, 4, idx, 6);
    }

    // Draws one frame with `draw` and returns its screenshot.
    std::unique_ptr<Image> shoot(Color clear, const std::function<void()>& draw) {
        // Has to come before beginFrame. Without it the frame goes straight to the window and
        // saveScreenshot has nothing to write.
        renderer_->keepNextFrame();
        renderer_->beginFrame(clear);
        draw();
        renderer_->endFrame();
        std::string error;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one. The image comes back even when loading failed, so
        // its user should still check ok().
        EXPECT_TRUE(renderer_->saveScreenshot(shot_, error)) << error;
        auto img = std::make_unique<Image>(shot_);
        EXPECT_TRUE(img->ok()) << IMG_GetError();
        return img;
    }

    SdlRenderer& r() { return *renderer_; }

    // Shots of one test overwrite each other on disk. Images loaded earlier are unaffected, as
    // they hold their pixels in memory.
    const std::string shot_ = tempPath("shot.png");
    // Declared before the renderer, so that plain member destruction would also take the renderer
    // down first.
    std::optional<SdlWindow> window_;
    std::optional<SdlRenderer> renderer_;
};

// The hex digits are red, green, blue and alpha: kBlue reads back from a screenshot as {0x20,
// 0x40, 0xa0}.
const Color kBlue = Color::hex(0x2040a0ff), kRed = Color::hex(0xe02020ff), kBlack = Color::hex(0x000000ff);

TEST_F(SdlRendererTest, ScreenshotHoldsShapesAndChineseText) {
    std::string error;
    EXPECT_FALSE(r().saveScreenshot(shot_, error)) << "nothing has been drawn yet";
    EXPECT_FALSE(error.empty());

    const TextSize text = r().measureText("玄衡学院", 48);
    // At 48 px, four glyphs must average more than 40 px across, which leaves room for the metrics
    // of whichever font was found.
    EXPECT_GT(text.w, 4 * 40);
    EXPECT_GT(text.h, 40);
    auto img = shoot(kBlue, [&] {
        quad(100, 100, 300, 200, kRed);
        r().drawText("玄衡学院", 400, 300, 48, Color::hex(0xffffffff));
    });
    ASSERT_TRUE(img->ok());
    // The size is asserted because the probes below read fixed positions that must lie inside the
    // image.
    ASSERT_EQ(img->w(), r().width());
    ASSERT_EQ(img->h(), r().height());
    expectNear(img->at(200, 150), {0xe0, 0x20, 0x20}, "inside the quad");
    expectNear(img->at(50, 50), {0x20, 0x40, 0xa0}, "background");

    // The text is there, within its measured box, and has the detail of real glyphs.
    int lit = 0, litOutside = 0;
    // The scan goes 20 px past the measured box on each side, so a glyph that sticks out of it is
    // caught.
    for (int y = 280; y < 300 + text.h + 20; ++y)
        for (int x = 380; x < 400 + text.w + 20; ++x) {
            Rgb p = img->at(x, y);
            // The blue background has just 0x20 in red, so asking for 200 in all three channels
            // lets nearly white pixels through and drops the softened edges.
            if (p.r < 200 || p.g < 200 || p.b < 200) continue;
            ++lit;
            if (x < 400 || x >= 400 + text.w || y < 300 || y >= 300 + text.h) ++litOutside;
        }
    // The lower bound shows that something was drawn. The upper one, half the box, would fail for
    // a solid white rectangle in place of strokes.
    EXPECT_GT(lit, 500);
    EXPECT_LT(lit, text.w * text.h / 2);
    EXPECT_EQ(litOutside, 0);

    // A later frame replaces the saved one.
    img = shoot(kRed, [] {});
    expectNear(img->at(50, 50), {0xe0, 0x20, 0x20}, "second frame");
}

TEST_F(SdlRendererTest, PresentsTheFrameToTheWindow) {
    // Only the software renderer lets us look at what reached the window: it draws into the
    // window's own surface.
    if (r().driverName() != "software") GTEST_SKIP() << "window contents not readable with " << r().driverName();
    r().beginFrame(kBlue);
    quad(100, 100, 300, 200, kRed);
    r().endFrame();
    // This surface belongs to the window and must not be freed here; the converted copy below is
    // the test's own.
    SDL_Surface* surface = SDL_GetWindowSurface(window_->handle());
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // The window's pixel format depends on the display, so the bytes are brought into a known
    // order before they are read.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    ASSERT_NE(rgb, nullptr) << SDL_GetError();
    const auto* p = static_cast<const Uint8*>(rgb->pixels) + ptrdiff_t{150} * rgb->pitch + ptrdiff_t{200} * 3;
    expectNear({p[0], p[1], p[2]}, {0xe0, 0x20, 0x20}, "quad on the window");
    p = static_cast<const Uint8*>(rgb->pixels) + ptrdiff_t{50} * rgb->pitch + ptrdiff_t{50} * 3;
    expectNear({p[0], p[1], p[2]}, {0x20, 0x40, 0xa0}, "background on the window");
    SDL_FreeSurface(rgb);
}

TEST_F(SdlRendererTest, AlphaBlendsAndClips) {
    auto img = shoot(kBlack, [&] {
        // White at alpha 128 over black gives 255 * 128 / 255 = 128 in each channel.
        quad(0, 0, 100, 100, Color::rgba(255, 255, 255, 128));
        // The clip is x, y, width, height, so it shows 200 to 250 both ways. The point (175, 175)
        // lies in the quad but outside the clip, and (225, 225) lies in both.
        r().setClip(200, 200, 50, 50);
        quad(150, 150, 400, 400, kRed);
        // Negative sizes switch clipping off. A size of zero is different: it is a clip that lets
        // nothing through.
        r().setClip(0, 0, -1, -1);
        quad(500, 0, 600, 100, kRed);
    });
    expectNear(img->at(50, 50), {128, 128, 128}, "half-transparent white over black", 4);
    expectNear(img->at(225, 225), {0xe0, 0x20, 0x20}, "inside the clip");
    expectNear(img->at(175, 175), {0, 0, 0}, "outside the clip");
    expectNear(img->at(550, 50), {0xe0, 0x20, 0x20}, "after the clip is cleared");

    // Text takes its colour and alpha: half-transparent red over black is at most half red.
    img = shoot(kBlack, [&] { r().drawText("玄衡学院", 10, 10, 48, Color::rgba(255, 0, 0, 128)); });
    // Glyph edges are softened, so single pixels vary. The largest value of each channel shows the
    // colour where a stroke covers a pixel fully, and also that no green or blue crept in.
    Rgb brightest{0, 0, 0};
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 220; ++x) {
            Rgb p = img->at(x, y);
            brightest = {std::max(brightest.r, p.r), std::max(brightest.g, p.g), std::max(brightest.b, p.b)};
        }
    expectNear(brightest, {128, 0, 0}, "half-transparent red text", 4);
}

// A frame's clips go to SDL with the triangles drawn under them, at the frame's end: each part
// keeps its own clip, and glyphs first drawn after the atlas was drawn from still show.
TEST_F(SdlRendererTest, EachPartOfAFrameKeepsItsClipAndItsNewGlyphs) {
    // Looks at green because kRed has just 0x20 there: a red quad that strays into the area cannot
    // pass for a white glyph.
    auto brightest = [](const Image& img, int x0, int y0, int x1, int y1) {
        int most = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) most = std::max(most, int(img.at(x, y).g));
        return most;
    };
    const Color white = Color::hex(0xffffffff);
    auto img = shoot(kBlack, [&] {
        r().setClip(0, 0, 200, 100);
        r().drawText("玄", 10, 10, 48, white);
        // Of this quad the first clip leaves x 150 to 200 and y 50 to 100. The black probes at
        // (175, 150) and (275, 230) both lie inside the quad, so they would turn red if its clip
        // were lost.
        quad(150, 50, 400, 300, kRed);
        r().setClip(0, 0, 0, 0);  // a clip nothing is drawn in
        // Shows x from 300 to 600 and y from 0 to 300, which cuts the left half off the quad that
        // starts at x = 250.
        r().setClip(300, 0, 300, 300);
        r().drawText("衡", 320, 10, 48, white);  // a glyph new to the atlas, after the atlas was drawn from
        quad(250, 200, 350, 260, kRed);
        r().setClip(0, 0, -1, -1);
        r().drawText("院", 650, 10, 48, white);
    });
    expectNear(img->at(175, 75), {0xe0, 0x20, 0x20}, "inside the first clip");
    expectNear(img->at(175, 150), {0, 0, 0}, "below the first clip");
    expectNear(img->at(320, 230), {0xe0, 0x20, 0x20}, "inside the second clip");
    expectNear(img->at(275, 230), {0, 0, 0}, "left of the second clip");
    EXPECT_GT(brightest(*img, 10, 10, 60, 70), 200) << "the first glyph";
    EXPECT_GT(brightest(*img, 320, 10, 370, 70), 200) << "the glyph drawn under the second clip";
    EXPECT_GT(brightest(*img, 650, 10, 700, 70), 200) << "the glyph drawn unclipped";
}

TEST_F(SdlRendererTest, AlignsTextOnTheAnchor) {
    const char* label = "学院";
    const TextSize size = r().measureText(label, 40);
    const struct {
        // For a label 80 px wide the box starts at 400, at 400 - 40 = 360 and at 400 - 80 = 320.
        TextAlign align;
        int left;  // where the text box starts for an anchor at x = 400
    } cases[] = {{TextAlign::Left, 400}, {TextAlign::Center, 400 - size.w / 2}, {TextAlign::Right, 400 - size.w}};
    for (const auto& c : cases) {
        auto img = shoot(kBlack, [&] { r().drawText(label, 400, 100, 40, Color::hex(0xffffffff), c.align); });
        // Starts as an impossible range. If no pixel is lit, the width check at the end gets -1 -
        // 800 and fails, although the two edge checks would pass.
        int minX = img->w(), maxX = -1;
        // Rows are read across the full width, so text placed at the wrong side of the anchor is
        // seen too.
        for (int y = 100; y < 100 + size.h; ++y)
            for (int x = 0; x < img->w(); ++x)
                if (img->at(x, y).r > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        EXPECT_GE(minX, c.left - 1) << int(c.align);
        EXPECT_LE(maxX, c.left + size.w + 1) << int(c.align);
        EXPECT_GT(maxX - minX, size.w * 3 / 4) << int(c.align);
    }
}

TEST_F(SdlRendererTest, TextCacheKeepsLabelsAndDropsStaleOnes) {
    // One label stays the same while the score changes with each frame, so 201 different strings
    // are drawn. The upper bound of 130 can hold only if old entries are dropped.
    for (int frame = 0; frame < 200; ++frame) {
        r().beginFrame(kBlack);
        r().drawText("开始游戏", 10, 10, 24, Color::hex(0xffffffff));
        r().drawText("分数 " + std::to_string(frame), 10, 40, 24, Color::hex(0xffffffff));
        r().endFrame();
    }
    // The fixed label plus the score texts of the last couple of seconds, not all 200.
    EXPECT_GE(r().cachedTextCount(), 2u);
    EXPECT_LE(r().cachedTextCount(), 130u);
}

TEST_F(SdlRendererTest, ChangingTextAndShapesGoOutInOneBatchFromCachedGlyphs) {
    for (int frame = 0; frame < 30; ++frame) {
        r().beginFrame(kBlack);
        // Shapes and text take turns 60 times, so a renderer that began a new call at each change
        // of kind would need 120 of them.
        for (int i = 0; i < 60; ++i) {
            quad(float(i * 10), 300, float(i * 10 + 8), 308, kRed);
            // The numbers run from 0 to 1799 without repeating, so a cache of whole strings would
            // never be hit here; frame 2 with i = 5 draws 125.
            r().drawText("伤害 " + std::to_string(frame * 60 + i), float(i * 10), 320, 20, kBlue);
        }
        r().endFrame();
    }
    // One geometry call for the frame's batch and one for showing the kept frame.
    EXPECT_LE(r().lastFrameStats().drawCalls, 2);
    // Sixty quads make 120 triangles, and the texts add at least four glyphs of two triangles
    // each, 480 in all. The last frame's numbers, 1740 to 1799, have four digits after the two
    // characters, so the true count is higher.
    EXPECT_GE(r().lastFrameStats().triangles, 60 * 2 + 60 * 4 * 2);
    // Two characters and the digits (a space draws nothing but is known), however many numbers.
    EXPECT_EQ(r().cachedGlyphCount(), 13u);

    // The glyphs are where measuring says the line is, in the colour asked for.
    const TextSize size = r().measureText("伤害 1234", 32);
    auto img = shoot(kBlack, [&] { r().drawText("伤害 1234", 100, 100, 32, kRed); });
    int minX = img->w(), maxX = -1, lit = 0;
    // Reads 10 px beyond the box, so that the edge checks below are able to fail.
    for (int y = 90; y < 110 + size.h; ++y)
        for (int x = 90; x < 110 + size.w; ++x)
            if (img->at(x, y).r > 128) {
                ++lit;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                // kRed has 32 in blue and kBlue has 160, so a limit of 60 tells the colour asked
                // for from the one used in the frames before.
                EXPECT_LT(img->at(x, y).b, 60) << x << ", " << y;
            }
    EXPECT_GT(lit, 200);
    EXPECT_GE(minX, 99);
    EXPECT_LE(maxX, 101 + size.w);
    EXPECT_GT(maxX - minX, size.w * 3 / 4);
}

TEST_F(SdlRendererTest, PicturesAreDrawnFromTheAtlasWhichGrowsOnceWhenTheyFillIt) {
    // A 160 x 160 picture: blue, with a red top-left quarter.
    std::vector<uint32_t> pic(size_t{160} * 160, 0xFF2040A0u);
    // Row y starts at y * 160 and its first 80 pixels turn red: row 79 covers 12640 to 12719. The
    // words hold alpha, red, green, blue from the top byte down.
    for (int y = 0; y < 80; ++y) std::fill_n(pic.begin() + ptrdiff_t{y} * 160, 80, 0xFFE02020u);
    r().beginFrame(kBlack);
    // A change in this number tells that the atlas was replaced, and with it that coordinates
    // handed out earlier are no longer good.
    const int first = r().atlasGeneration();
    int added = 0;
    UvRect uv;
    while ((uv = r().addPicture(160, 160, pic.data())).valid()) ++added;
    EXPECT_GE(added, 18) << "three quarters of the 1024 atlas it starts with";
    r().endFrame();
    EXPECT_EQ(r().atlasGeneration(), first) << "nothing moves in the middle of a frame";

    auto img = shoot(kBlack, [&] {
        // The drawing function runs after beginFrame, so this shows that the swap happens at the
        // start of the next frame. The picture then has to be added again to get new coordinates.
        EXPECT_NE(r().atlasGeneration(), first) << "a fresh, larger atlas";
        uv = r().addPicture(160, 160, pic.data());
        // Inside the lambda a failed ASSERT leaves just the lambda; the frame is still ended and
        // saved.
        ASSERT_TRUE(uv.valid());
        // Drawn at its own size, so one picture pixel lands on one screen pixel: (120, 120) is
        // picture pixel (20, 20) in the red quarter, and (240, 240) is (140, 140) in the blue
        // part.
        const Vertex v[4] = {{100, 100, Color{}, uv.u0, uv.v0},
                             {260, 100, Color{}, uv.u1, uv.v0},
                             {260, 260, Color{}, uv.u1, uv.v1},
                             {100, 260, Color{}, uv.u0, uv.v1}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        r().drawTriangles(v, 4, idx, 6);
    });
    expectNear(img->at(120, 120), {0xe0, 0x20, 0x20}, "the picture's red quarter");
    expectNear(img->at(240, 240), {0x20, 0x40, 0xa0}, "its blue rest");
    expectNear(img->at(270, 270), {0, 0, 0}, "nothing beyond it");
    // Starts at one for the picture added during the frame above. The calls that follow are made
    // between frames.
    int more = 1;
    while (r().addPicture(160, 160, pic.data()).valid()) ++more;
    EXPECT_GT(more, 3 * added) << "many times the room";
}

TEST_F(SdlRendererTest, RejectsBadGeometryWithoutDrawing) {
    const Vertex v[3] = {{0, 0, kRed}, {100, 0, kRed}, {0, 100, kRed}};
    // Covers an index past the last vertex, an index below zero, two vertices that cannot form a
    // triangle, and a null vertex pointer with a count of three. The probe at (10, 10) lies inside
    // the triangle these vertices describe.
    const int outOfRange[3] = {0, 1, 7};
    const int negative[3] = {0, -1, 2};
    auto img = shoot(kBlack, [&] {
        r().drawTriangles(v, 3, outOfRange, 3);
        r().drawTriangles(v, 3, negative, 3);
        r().drawTriangles(v, 2, nullptr, 0);
        r().drawTriangles(nullptr, 3, nullptr, 0);
    });
    expectNear(img->at(10, 10), {0, 0, 0}, "nothing drawn");
}

TEST_F(SdlRendererTest, LargePlainRunsSkipTheAtlasAndOpaqueOnesTheBlendWithTheSamePicture) {
    // Fetched before a frame begins, and its coordinates are used in both frames below, so the
    // test counts on the atlas not being replaced in between.
    const UvRect disc = r().roundSprite(64, 0);
    ASSERT_TRUE(disc.valid());
    auto sprite = [&](float x0, float y0, float x1, float y1) {
        const Color w = Color::hex(0xffffffff);
        const Vertex v[4] = {{x0, y0, w, disc.u0, disc.v0},
                             {x1, y0, w, disc.u1, disc.v0},
                             {x1, y1, w, disc.u1, disc.v1},
                             {x0, y1, w, disc.u0, disc.v1}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        r().drawTriangles(v, 4, idx, 6);
    };
    auto img = shoot(kBlack, [&] {
        quad(0, 0, 800, 600, kBlue);                       // a floor: opaque, plain, its own call
        sprite(100, 100, 164, 164);                        // from the atlas
        quad(300, 300, 340, 340, Color::hex(0xe0202080));  // translucent plain, and so is the next:
        quad(0, 400, 800, 600, Color::hex(0xffffff80));    // a layer, their call plain and blended
    });
    // Taken before the second shoot, after which the last frame is a different one.
    const FrameStats& s = r().lastFrameStats();
    EXPECT_EQ(s.drawCalls, 3 + 1) << "three runs, and the kept frame's copy";
    // Pixels are counted per shape, overlaps included: 480000 + 4096 + 1600 + 160000 = 645696. The
    // blended count leaves out the opaque floor, and the textured count has the sprite's square
    // alone.
    EXPECT_NEAR(s.pixels, 800 * 600 + 64 * 64 + 40 * 40 + 800 * 200, 1);
    EXPECT_NEAR(s.blendedPixels, 64 * 64 + 40 * 40 + 800 * 200, 1);
    EXPECT_NEAR(s.texturedPixels, 64 * 64, 1);
    expectNear(img->at(50, 50), {0x20, 0x40, 0xa0}, "the floor");
    expectNear(img->at(132, 132), {0xff, 0xff, 0xff}, "the disc's middle");
    // Inside the sprite's square but in its corner, outside the circle, where the sprite is
    // transparent.
    expectNear(img->at(101, 101), {0x20, 0x40, 0xa0}, "the floor shows round the disc");
    // Alpha 0x80 is 128 of 255: for red 224 * 128 / 255 + 32 * 127 / 255 comes to about 128, which
    // is 0x80.
    expectNear(img->at(320, 320), {0x80, 0x30, 0x60}, "red at half over the floor");
    expectNear(img->at(50, 500), {0x90, 0xa0, 0xd0}, "white at half over the floor");

    // Small runs of either kind, one after the other, still go out in one call; so does a
    // triangle partly outside the view, counted for the part inside.
    img = shoot(kBlack, [&] {
        for (int i = 0; i < 10; ++i) {
            sprite(10.f + 40 * i, 10, 40.f + 40 * i, 40);
            quad(10.f + 40 * i, 50, 40.f + 40 * i, 80, kRed);
        }
        // Of this 200 x 200 quad the 800 x 600 view shows x 0 to 100 and y 500 to 600, so it adds
        // 10000 pixels to the 20 * 900 of the small shapes.
        quad(-100, 500, 100, 700, kRed);
    });
    EXPECT_EQ(r().lastFrameStats().drawCalls, 1 + 1);
    EXPECT_NEAR(r().lastFrameStats().pixels, 20 * 30 * 30 + 100 * 100, 1);
    expectNear(img->at(25, 65), {0xe0, 0x20, 0x20}, "a small plain quad");
}

TEST_F(SdlRendererTest, ScreenshotFailureIsReported) {
    // The frame is marked to be kept, so the refusal below comes from its not being finished yet.
    r().keepNextFrame();
    r().beginFrame(kBlack);
    std::string error;
    EXPECT_FALSE(r().saveScreenshot(shot_, error)) << "mid-frame";
    r().endFrame();
    // Emptied so that the search below finds the message of the next call and not the one left
    // from above.
    error.clear();
    EXPECT_FALSE(r().saveScreenshot("/nonexistent-dir/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

TEST_F(SdlRendererTest, TheOffScreenTextureLastsOnlyWhileAScreenshotIsPending) {
    std::string error;
    // The second round shows that a finished screenshot leaves the renderer as it was: not keeping
    // frames until asked again.
    for (int i = 0; i < 2; ++i) {  // frames go straight to the window, before a screenshot and after it
        r().beginFrame(kBlue);
        EXPECT_FALSE(r().holdsFrameTexture());
        r().endFrame();
        EXPECT_FALSE(r().saveScreenshot(shot_, error)) << "no frame was kept";
        EXPECT_FALSE(error.empty());

        r().keepNextFrame();
        EXPECT_FALSE(r().holdsFrameTexture()) << "made for the frame, not before it";
        r().beginFrame(kRed);
        EXPECT_TRUE(r().holdsFrameTexture());
        r().endFrame();
        EXPECT_TRUE(r().holdsFrameTexture());
        error.clear();
        ASSERT_TRUE(r().saveScreenshot(shot_, error)) << error;
        // Saving gives the texture up, which is also why the second save at the end of the round
        // has nothing to write.
        EXPECT_FALSE(r().holdsFrameTexture());
        Image img(shot_);
        ASSERT_TRUE(img.ok());
        expectNear(img.at(5, 5), {0xe0, 0x20, 0x20}, "the kept frame");
        EXPECT_FALSE(r().saveScreenshot(shot_, error)) << "saved once";
    }
}

// Does without the fixture, whose renderer is built with a font that works. Here the window is
// made normally and the renderer's constructor is what must throw.
TEST(SdlRendererFont, UnreadableFontIsAnError) {
    test::useDummyVideoWithoutDisplay();
    SdlWindow window(WindowOptions{.width = 320, .height = 240});
    const std::string notAFont = tempPath("not_a_font.ttf");
    std::ofstream(notAFont) << "not a font";
    // One path exists but holds no font, the other does not exist. The braced list lives as long
    // as the loop, so the reference to its strings stays valid.
    for (const std::string& path : {notAFont, tempPath("no_such_font.ttf")})
        EXPECT_THROW(SdlRenderer(window.handle(), FontFile{path, 0}), RenderError) << path;
    std::remove(notAFont.c_str());
}

}  // namespace
}  // namespace xh
