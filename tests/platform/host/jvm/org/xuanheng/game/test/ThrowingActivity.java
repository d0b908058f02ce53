// A host activity whose advertising SDK fails every request with an exception.
package org.xuanheng.game.test;

import org.xuanheng.game.GameActivity;

public class ThrowingActivity extends GameActivity {
    public int attempts;

    @Override protected void onInitAdSdk() { ++attempts; throw new IllegalStateException("no network"); }

    @Override protected void onShowInterstitial() { ++attempts; throw new RuntimeException("no fill"); }

    @Override protected void onShowRewardVideo(int videoIndex) {
        ++attempts;
        throw new IllegalArgumentException("no video for " + videoIndex);
    }
}
