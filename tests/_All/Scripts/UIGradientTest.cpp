// The gradient decoration shades a label top to bottom and turns an image into a gradient.
#include <gtest/gtest.h>

#include "_All/Scripts/UIGradient.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace xh;

namespace {

// Stands in for the screen and records only the colours of text, keeping plain and gradient calls
// apart; everything else is ignored. The test draws one frame into it to see which call the label
// took, while the image is checked through its own fields. Text is measured by a fixed rule, so no
// font is needed.
struct GradientRecorder final : Renderer {
    int width() const override { return 1280; }
    int height() const override { return 720; }
    void beginFrame(Color) override {}
    void drawTriangles(const Vertex*, int, const int*, int) override {}
    void drawText(std::string_view, float, float, int, Color c, TextAlign) override { plain.push_back(c); }
    void drawTextGradient(std::string_view, float, float, int, Color top, Color bottom, TextAlign) override {
        shaded.push_back({top, bottom});
    }
    TextSize measureText(std::string_view t, int px) override { return {static_cast<int>(t.size()) * px / 3, px}; }
    void setClip(int, int, int, int) override {}
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string&) override { return false; }
    std::vector<Color> plain;
    std::vector<std::pair<Color, Color>> shaded;
};

}  // namespace

TEST(UIGradientTest, ShadesTextAndImages) {
    World world;
    GameObject* canvas = world.createObject("canvas");
    canvas->addComponent<Canvas>();
    GameObject* title = world.createObject("title", canvas);
    title->addComponent<UiRect>()->set(Anchor::Center, {0, 0}, {600, 100});
    title->addComponent<Text>()->text = "玄衡学院";
    // The two colours differ, so swapping top and bottom would be noticed.
    const Color top = Color::hex(0xFFE9A8FF), bottom = Color::hex(0xC07A1EFF);
    title->addComponent<UIGradient>(top, bottom);
    GameObject* plate = world.createObject("plate", canvas);
    plate->addComponent<Image>();
    plate->addComponent<UIGradient>(top, bottom);

    GradientRecorder r;
    UiSystem::of(world).draw(r);
    // Stops the test here if the count is wrong, since the lines below read the first entry.
    ASSERT_EQ(r.shaded.size(), 1u);
    EXPECT_EQ(r.shaded[0].first, top);
    EXPECT_EQ(r.shaded[0].second, bottom);
    // The shaded call must replace the plain one, not come on top of it.
    EXPECT_TRUE(r.plain.empty());
    Image* img = plate->getComponent<Image>();
    // The decoration works by changing the image's shape and second colour, so the result can be
    // read from the component.
    EXPECT_EQ(img->shape, ImageShape::VerticalGradient);
    EXPECT_EQ(img->color2, bottom);
}
