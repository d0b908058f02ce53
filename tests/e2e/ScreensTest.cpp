// A tour of the game in the real window under Xvfb: every screen is drawn, none is blank and
// no two look the same. The pictures are made here and left in a scratch folder.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "tests/e2e/Run.h"

using namespace xh::e2e;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

Picture load(const std::string& path) {
    Picture p;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) p.px.push_back(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    return p;
}

size_t colours(const Picture& p) {
    std::set<uint32_t> c;
    for (size_t i = 0; i < p.px.size(); i += 13) c.insert(p.px[i]);
    return c.size();
}

// Share of pixels that differ clearly between two pictures of the same size.
double difference(const Picture& a, const Picture& b) {
    if (a.px.size() != b.px.size() || a.px.empty()) return 1;
    size_t diff = 0;
    for (size_t i = 0; i < a.px.size(); ++i) {
        uint32_t x = a.px[i], y = b.px[i];
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::abs(static_cast<int>((x >> (8 * k)) & 255) - static_cast<int>((y >> (8 * k)) & 255));
        diff += d > 30;
    }
    return static_cast<double>(diff) / static_cast<double>(a.px.size());
}

}  // namespace

TEST(ScreensTest, EveryScreenIsDrawnAndDistinct) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = scratch("screens");
    auto shot = [&](const std::string& name) { return "screenshot " + (dir / (name + ".png")).string() + "\n"; };
    std::string s;
    s += "call Logo.btnPress 1\nwait 0.3\n" + shot("title");
    s += "set value_game6 41\nset first_game 1\nset value_game2 30\n";
    s += "click UI_Cover.btnStart\nwait 1.5\nclick UI_Help.btnClose\nwait 0.3\n" + shot("hub");
    // Too slow for the skills: the notice sends the player to the equipment.
    s += "set value_game6 40\nclick UI_Main.btnMain 4\nwait 0.3\n" + shot("skills_gate");
    s += "click UI_TS.btnClose\nset value_game6 41\n";
    const std::pair<const char*, int> menus[] = {{"training", 0}, {"practice", 1}, {"equipment", 2},
                                                 {"status", 3},   {"skills", 4},   {"hall", 10}};
    std::vector<std::string> names = {"title", "hub", "skills_gate"};
    for (const auto& [name, index] : menus) {
        s += "click UI_Main.btnMain " + std::to_string(index) + "\nwait 1.2\n" + shot(name);
        names.push_back(name);
        s += "key down escape\nwait 0.1\nkey up escape\nwait 0.3\n";
    }
    s += "battle 0\nwait 0.5\nstick 1 0.3\nwait 8\nbot on\nwait 12\n" + shot("battle");
    s += "bot off\nstick off\nkey down escape\nwait 0.1\nkey up escape\nwait 0.3\n" + shot("pause");
    // A battle lost with one point of life: the refused revival brings the interstitial, which
    // shows its own panel only (no video panel behind it).
    s += "click UI_Pause.btnExit\nwait 0.5\nset value_game0 1\nbattle 0\nwait 20\nclick UI_Relive.btnNo\nwait 1.2\n" +
         shot("interstitial");
    s += "click VideoOverlay.btnAdClose\nwait 0.3\n" + shot("result_lost");
    for (const char* n : {"battle", "pause", "interstitial", "result_lost"}) names.push_back(n);
    std::ofstream(dir / "tour.txt") << s;

    Result r = run("xvfb-run -a -s '-screen 0 1280x720x24' " + binary() + " --unpaced --seed 7 --profile " +
                   (dir / "p.db").string() + " --script " + (dir / "tour.txt").string() + " 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;

    std::vector<Picture> pics;
    for (const auto& n : names) {
        pics.push_back(load((dir / (n + ".png")).string()));
        ASSERT_FALSE(pics.back().px.empty()) << n << ".png was not written";
        EXPECT_GT(colours(pics.back()), 12u) << n << " looks blank";
    }
    for (size_t i = 0; i < pics.size(); ++i)
        for (size_t j = i + 1; j < pics.size(); ++j)
            EXPECT_GT(difference(pics[i], pics[j]), 0.02) << names[i] << " and " << names[j] << " look the same";
}
