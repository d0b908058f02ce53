// The real window under Xvfb: the first frames are drawn and can be saved.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/Run.h"

using namespace xh::e2e;

namespace {

// Distinct colours in a sample of the picture; a blank frame has one.
size_t colourCount(const std::string& png) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return 0;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    std::set<uint32_t> colours;
    for (int y = 0; y < s->h; y += 7)
        for (int x = 0; x < s->w; x += 7) colours.insert(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    return colours.size();
}

}  // namespace

TEST(WindowTest, ThirtyFramesThenAScreenshotThatIsNotBlank) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = scratch("window");
    std::string png = (dir / "out.png").string();
    Result r = run("xvfb-run -a -s '-screen 0 1280x720x24' " + binary() + " --frames 30 --screenshot " + png +
                   " --profile " + (dir / "p.db").string() + " 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_GT(colourCount(png), 20u) << "the title screen looks blank";
}
