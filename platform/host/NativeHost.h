// The app's native partner: three calls into it, four callbacks out of it by name
// ("videoSuccess", "videoFail", "showLoad", "hideLoad"). Calls never throw; callbacks are
// queued and delivered on the main thread by HostMailbox.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/System.h"

namespace xh {

class World;

// Thread-safe queue of callback names, drained at the start of each frame.
class HostMailbox : public System {
public:
    using Receiver = std::function<void(const std::string& callback)>;

    static HostMailbox& of(World& world);

    // Any thread.
    void post(const std::string& callback);
    // Main thread: who gets the callbacks (the advertisement manager).
    void setReceiver(Receiver r) { receiver_ = std::move(r); }
    void beginFrame(World&) override { deliver(); }
    void deliver();

private:
    std::mutex mutex_;
    std::deque<std::string> queue_;
    Receiver receiver_;
};

class NativeHost {
public:
    virtual ~NativeHost() = default;

    // Every call swallows every error: the game goes on as if it had succeeded.
    void initGameSDK() noexcept {
        guarded("initGameSDK", [&] { doInitGameSDK(); });
    }
    void ShowInterstitialAD() noexcept {
        guarded("ShowInterstitialAD", [&] { doShowInterstitialAD(); });
    }
    void showRewardVideoAD(int videoIndex) noexcept {
        guarded("showRewardVideoAD", [&] { doShowRewardVideoAD(videoIndex); });
    }

    // A host without an advertising SDK of its own (the desktop) lets the game show a stand-in:
    // the presenters are called in place of the advertisement. Other hosts ignore them.
    using VideoPresenter = std::function<void(int videoIndex)>;
    using InterstitialPresenter = std::function<void()>;
    virtual void presentWith(VideoPresenter /*video*/, InterstitialPresenter /*interstitial*/) {}
    // Answers a rewarded video that waits to be told how it ended (scripted runs); false when
    // this host has none waiting.
    virtual bool answerVideo(bool /*success*/) { return false; }
    // How a stand-in shown by the game ended, and the loading around it, as the host's callbacks.
    void finishVideo(bool watched) {
        if (onFinished) onFinished(watched);
        send(watched ? "videoSuccess" : "videoFail");
    }
    void loading(bool on) { send(on ? "showLoad" : "hideLoad"); }
    // Told how each stand-in video ended (a session recorder writes it down).
    std::function<void(bool watched)> onFinished;

    // Names of the calls made so far, in order (the automation interface reports them).
    const std::vector<std::string>& calls() const { return calls_; }
    // Where callbacks go; null drops them. Safe against send() on other threads: once this
    // returns, no callback reaches the previous mailbox.
    void setMailbox(HostMailbox* m) {
        std::lock_guard<std::mutex> lock(mailboxMutex_);
        mailbox_ = m;
    }

protected:
    virtual void doInitGameSDK() = 0;
    virtual void doShowInterstitialAD() = 0;
    virtual void doShowRewardVideoAD(int videoIndex) = 0;
    // Any thread.
    void send(const std::string& callback) {
        std::lock_guard<std::mutex> lock(mailboxMutex_);
        if (mailbox_) mailbox_->post(callback);
    }

private:
    template <class F>
    void guarded(const char* name, F&& f) noexcept {
        try {
            calls_.emplace_back(name);
            f();
        } catch (...) {
        }
    }
    std::vector<std::string> calls_;
    std::mutex mailboxMutex_;
    HostMailbox* mailbox_ = nullptr;
};

// For tests and scripts: records the calls; a rewarded video waits until told how it ended.
class ScriptedHost : public NativeHost {
public:
    bool videoPending() const { return pending_; }
    int lastVideoIndex() const { return lastVideo_; }
    // Answers the pending video; false when none is pending.
    bool answerVideo(bool success) override;

protected:
    void doInitGameSDK() override {}
    void doShowInterstitialAD() override {}
    void doShowRewardVideoAD(int videoIndex) override {
        pending_ = true;
        lastVideo_ = videoIndex;
    }

private:
    bool pending_ = false;
    int lastVideo_ = 0;
};

}  // namespace xh
