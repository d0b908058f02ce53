// The desktop's stand-in advertisements: each overlay shows its own panel and controls only.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Scripts/core/App.h"
#include "Scripts/screens/AdsManager.h"
#include "platform/core/World.h"
#include "platform/host/DesktopHost.h"
#include "platform/prefs/PlayerPrefs.h"
#include "scene/Game.h"
#include "scene/ReturningPlayer.h"
#include "scene/menus/VideoOverlay.h"
#include "tests/support/GameFixture.h"

using namespace xh;

namespace {

// Launches a game on the desktop host and checks which panel of the advertisement overlay is
// active as a lost battle and a rewarded video take turns using it. SetUp finds the overlay and
// its two panels once, and the test then moves time on by running frames, 60 to the second.
class VideoOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The profile has to be in place before launch.
        ReturningPlayer{}.writeProfile(*prefs);
        GameOptions o;
        o.dataDir = test::dataDir();
        o.assetDir = test::assetDir();
        game = std::make_unique<Game>(world, *prefs, host, o);
        game->launch();
        overlay = game->canvas()->findChild("ad_overlay");
        ASSERT_TRUE(overlay);
        video = overlay->findChild("video_panel");
        ad = overlay->findChild("ad_panel");
        ASSERT_TRUE(video && ad);
    }
    // Ends the game while the world, profile and host it was built with still exist.
    void TearDown() override { game.reset(); }
    void seconds(double s) {
        // Rounds to the nearest frame, so 1.1 seconds are 66 frames even if the product is
        // slightly off.
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i) game->frame();
    }
    // A panel inside a hidden overlay counts as hidden, whatever its own flag says.
    static bool shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    void loseABattle() {
        App::game_get_money = 0;
        App::Instance()->resultGame(App::Result_type::Lose);
    }

    std::unique_ptr<PlayerPrefs> prefs = PlayerPrefs::open(":memory:");
    World world{1234};
    DesktopHost host;
    std::unique_ptr<Game> game;
    Ref<GameObject> overlay, video, ad;
};

}  // namespace

TEST_F(VideoOverlayTest, TheInterstitialShowsOnlyItsOwnPanelBeforeAndAfterAVideo) {
    // First a loss before any video has played in the run, then one after a watched video.
    for (int round = 0; round < 2; ++round) {
        loseABattle();
        EXPECT_TRUE(shown(ad)) << round;
        EXPECT_FALSE(shown(video)) << round << ": no video panel (and no dead skip control) behind the advertisement";
        EXPECT_FALSE(shown(ad->findChild("btn_close"))) << "the close control comes after a moment";
        seconds(1.1);
        EXPECT_TRUE(shown(ad->findChild("btn_close")));
        std::string error;
        // Calls the close control's handler by name, with no index, as the control is not one of a
        // numbered set.
        ASSERT_TRUE(game->handlers().call("VideoOverlay.btnAdClose", std::nullopt, error)) << error;
        EXPECT_FALSE(shown(overlay));

        // A rewarded video shows its own panel only, once it has loaded, and leaves when done.
        AdsManager::Instance()->ShowRewardVideo(102);
        EXPECT_TRUE(shown(overlay));
        EXPECT_FALSE(shown(ad));
        // The margin of a tenth of a second is six frames past the loading time.
        seconds(VideoOverlay::kLoadSeconds + 0.1);
        EXPECT_TRUE(shown(video));
        // No control is used here: the overlay has to close by itself when the video ends. The
        // second round then starts from whatever this video left behind.
        seconds(3.2);
        EXPECT_FALSE(shown(overlay));
    }
}
