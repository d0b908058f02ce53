// The host bridge: calls never throw, callbacks wait for the main thread, the scripted host
// answers only a video it was asked for.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/core/World.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/NativeHost.h"

using namespace xh;

namespace {

// Exercises the host bridge without a JVM. Game calls enter through NativeHost's public methods,
// which run the do... overrides; answers travel back as names through the HostMailbox of a World,
// whose frame() hands them to the receiver. The mailbox tests therefore set a receiver first, run
// one frame, then compare the collected names.
struct BrokenHost : NativeHost {
    void doInitGameSDK() override { throw std::runtime_error("no activity"); }
    // An int is no std::exception, so a handler for that type alone would let this one escape.
    void doShowInterstitialAD() override { throw 42; }
    void doShowRewardVideoAD(int) override { throw std::logic_error("no such method"); }
};

}  // namespace

TEST(NativeHostTest, EveryCallSwallowsEveryError) {
    BrokenHost host;
    EXPECT_NO_THROW(host.initGameSDK());
    EXPECT_NO_THROW(host.ShowInterstitialAD());
    EXPECT_NO_THROW(host.showRewardVideoAD(10));
    // Each name is recorded although its override threw, and without the argument: the 10 does not
    // appear.
    EXPECT_EQ(host.calls(), (std::vector<std::string>{"initGameSDK", "ShowInterstitialAD", "showRewardVideoAD"}));
}

TEST(NativeHostTest, CallbacksFromAnyThreadArriveAtTheNextFrameOnTheMainThread) {
    World world;
    HostMailbox& mailbox = HostMailbox::of(world);
    std::vector<std::string> got;
    std::thread::id main = std::this_thread::get_id(), seen;
    mailbox.setReceiver([&](const std::string& name) {
        got.push_back(name);
        seen = std::this_thread::get_id();
    });
    // Joining first means both posts are finished when got is checked, so an empty list proves
    // they were held back.
    std::thread([&] {
        mailbox.post("showLoad");
        mailbox.post("videoSuccess");
    }).join();
    EXPECT_TRUE(got.empty());
    world.frame(1.0 / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"showLoad", "videoSuccess"}));
    EXPECT_EQ(seen, main);
}

TEST(NativeHostTest, ScriptedHostAnswersOnlyAPendingVideo) {
    World world;
    ScriptedHost host;
    host.setMailbox(&HostMailbox::of(world));
    std::vector<std::string> got;
    HostMailbox::of(world).setReceiver([&](const std::string& n) { got.push_back(n); });
    EXPECT_FALSE(host.answerVideo(true));
    host.showRewardVideoAD(104);
    EXPECT_TRUE(host.videoPending());
    EXPECT_EQ(host.lastVideoIndex(), 104);
    EXPECT_TRUE(host.answerVideo(false));
    EXPECT_FALSE(host.answerVideo(true));  // one answer per video
    world.frame(1.0 / 60);
    // The two refused answers were both true, so a leaked one would show up here as an extra
    // videoSuccess.
    EXPECT_EQ(got, (std::vector<std::string>{"videoFail"}));
}

TEST(NativeHostTest, DesktopHostWithoutOverlayCountsAVideoAsWatched) {
    World world;
    DesktopHost host;
    host.setMailbox(&HostMailbox::of(world));
    std::vector<std::string> got;
    HostMailbox::of(world).setReceiver([&](const std::string& n) { got.push_back(n); });
    host.showRewardVideoAD(11);
    world.frame(1.0 / 60);
    EXPECT_EQ(got, (std::vector<std::string>{"videoSuccess"}));
}
