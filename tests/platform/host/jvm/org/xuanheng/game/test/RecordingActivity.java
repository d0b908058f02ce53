// A host activity whose advertising SDK only writes down what it was asked to do.
package org.xuanheng.game.test;

import java.util.ArrayList;
import java.util.List;
import org.xuanheng.game.GameActivity;

public class RecordingActivity extends GameActivity {
    private final List<String> calls = new ArrayList<>();

    /** The calls so far, one per line: "initGameSDK", "showRewardVideoAD 104", ... */
    public synchronized String calls() { return String.join("\n", calls); }

    @Override protected synchronized void onInitAdSdk() { calls.add("initGameSDK"); }

    @Override protected synchronized void onShowInterstitial() { calls.add("ShowInterstitialAD"); }

    @Override protected synchronized void onShowRewardVideo(int videoIndex) {
        calls.add("showRewardVideoAD " + videoIndex);
    }
}
