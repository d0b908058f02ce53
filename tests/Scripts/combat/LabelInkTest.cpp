// The ink the floating numbers are kept apart by is the ink the window draws: numbers drawn
// centred on a point, as the world's text is, stay inside the box SpNum gives them and fill
// its width.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "Scripts/battle/SpNum.h"
#include "platform/app/SdlWindow.h"
#include "platform/render/SdlRenderer.h"
#include "tests/platform/render/HeadlessVideo.h"

using namespace xh;

namespace {

TEST(LabelInk, NumbersDrawnInTheWindowStayInsideTheirInkAndFillItsWidth) {
    test::useDummyVideoWithoutDisplay();
    SdlWindow window(WindowOptions{.width = 800, .height = 300});
    SdlRenderer renderer(window.handle());
    const std::string shot = (std::filesystem::temp_directory_path() / "xh_label_ink.png").string();
    constexpr int kPx = 100;  // the text size in pixels: one world unit is 100 pixels here
    constexpr float kX = 400, kY = 150;
    for (const char* text : {"10", "8", "+36", "1234567"}) {
        SCOPED_TRACE(text);
        renderer.keepNextFrame();
        renderer.beginFrame(Color::hex(0x000000ff));
        // As the scene draws a world text: centred, its line's top half a size above the point.
        renderer.drawText(text, kX, kY - kPx * 0.5f, kPx, Color::hex(0xffffffff), TextAlign::Center);
        renderer.endFrame();
        std::string error;
        ASSERT_TRUE(renderer.saveScreenshot(shot, error)) << error;
        SDL_Surface* loaded = IMG_Load(shot.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
        int minX = img->w, maxX = -1, minY = img->h, maxY = -1;
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x)
                if (static_cast<const Uint8*>(img->pixels)[ptrdiff_t{y} * img->pitch + ptrdiff_t{x} * 3] > 40) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        SDL_FreeSurface(img);
        ASSERT_GE(maxX, 0) << "nothing was drawn";
        // The box in pixels, without the shadow, which is drawn 0.08 of the size right and down.
        const SpNum::Ink ink = SpNum::inkOf(std::string(text).size(), 1);
        const float left = kX - ink.left * kPx, right = kX + (ink.right - 0.08f) * kPx;
        const float top = kY - ink.above * kPx, bottom = kY + (ink.below - 0.08f) * kPx;
        EXPECT_GE(minX, left - 1);
        EXPECT_LE(maxX, right + 1);
        EXPECT_GE(minY, top - 1);
        EXPECT_LE(maxY, bottom + 1);
        EXPECT_GE(maxX - minX, 0.75f * (right - left)) << "columns no wider than the numbers need";
        EXPECT_GE(maxY - minY, 0.85f * (bottom - top));
    }
    std::remove(shot.c_str());
}

}  // namespace
