/*
 * Drives a Runner over a World with a fake renderer that logs calls, to pin down how a screenshot
 * is taken. The runner's draw callback issues the begin and end of a frame, and the fake turns a
 * keep request into a kept picture at the end of the next one. The test compares that log and the
 * world's clock before and after the screenshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Runner.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace xh {
namespace {

// Records what the runner asks of a renderer that, like the window's, only has a picture of a
// frame it was told to keep.
class KeepingRenderer final : public Renderer {
public:
    int width() const override { return 64; }
    int height() const override { return 64; }
    void beginFrame(Color) override {
        // The request is used up here, so it covers one frame, and one made after a frame has
        // begun applies to the following frame.
        keepingThis = keepNext;
        keepNext = false;
        calls.push_back(keepingThis ? "begin kept" : "begin");
    }
    void drawTriangles(const Vertex*, int, const int*, int) override {}
    void drawText(std::string_view, float, float, int, Color, TextAlign) override {}
    TextSize measureText(std::string_view, int) override { return {}; }
    void setClip(int, int, int, int) override {}
    void endFrame() override {
        // An unkept frame drops the earlier picture, so a save has to come before another frame
        // ends.
        kept = keepingThis;
        calls.push_back("end");
    }
    void keepNextFrame() override { keepNext = true; }
    bool saveScreenshot(const std::string& path, std::string& error) override {
        calls.push_back("save " + path);
        if (!kept) return error = "no frame was kept", false;
        // Saving consumes the picture; a second save needs another kept frame.
        kept = false;
        return true;
    }
    bool keepNext = false, keepingThis = false, kept = false;
    std::vector<std::string> calls;
};

TEST(Runner, AScreenshotDrawsTheWorldOnceMoreIntoAKeptFrameWithoutAdvancingIt) {
    World world(1);
    KeepingRenderer r;
    Runner runner(world, r, nullptr);
    runner.draw = [](Renderer& out) {
        out.beginFrame({});
        out.endFrame();
    };
    runner.frame();
    runner.frame();
    const long long frames = world.time().frameCount();
    const double time = world.time().time();

    std::string error;
    ASSERT_TRUE(runner.screenshot("a.png", error)) << error;
    EXPECT_EQ(world.time().frameCount(), frames);
    EXPECT_EQ(world.time().time(), time);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"begin", "end", "begin", "end", "begin kept", "end", "save a.png"}));

    // Frames go on unkept, and a runner with nothing to draw has no picture to give.
    runner.frame();
    EXPECT_EQ(r.calls.back(), "end");
    EXPECT_EQ(r.calls[r.calls.size() - 2], "begin");
    // The expected message differs from the fake's own "no frame was kept", which shows that the
    // runner itself refused.
    runner.draw = nullptr;
    EXPECT_FALSE(runner.screenshot("b.png", error));
    EXPECT_EQ(error, "nothing draws the frames");
}

}  // namespace
}  // namespace xh
