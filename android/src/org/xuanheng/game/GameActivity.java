// The host activity as the game sees it: the three methods the game calls by name through JNI,
// each handing over to the advertising SDK through a hook that the app's activity fills in.
// The game calls them on its own thread; an SDK that needs the UI thread posts there itself.
package org.xuanheng.game;

import org.libsdl.app.SDLActivity;

public abstract class GameActivity extends SDLActivity {
    /** Called by the game once the player has agreed to the terms. */
    public void initGameSDK() { onInitAdSdk(); }

    /** Called by the game after a lost battle. */
    public void ShowInterstitialAD() { onShowInterstitial(); }

    /**
     * Called by the game for a rewarded video. The SDK must later answer at most once, with
     * {@link HostBridge#videoSuccess()} when the video was watched to the end and
     * {@link HostBridge#videoFail()} otherwise.
     *
     * @param videoIndex what the reward is for; the game keeps it, the SDK may log it
     */
    public void showRewardVideoAD(int videoIndex) { onShowRewardVideo(videoIndex); }

    /** Start the advertising SDK (identifiers, consent). */
    protected abstract void onInitAdSdk();

    /** Show a full-screen advertisement; nothing is reported back. */
    protected abstract void onShowInterstitial();

    /** Show a rewarded video and report how it ended through HostBridge. */
    protected abstract void onShowRewardVideo(int videoIndex);
}
