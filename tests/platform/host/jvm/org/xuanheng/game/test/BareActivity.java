// An activity without the game's host methods (an app that forgot to extend GameActivity), and
// one with the right names but the wrong argument type.
package org.xuanheng.game.test;

public class BareActivity {
    public int calls;

    public void showRewardVideoAD(long videoIndex) { ++calls; }
}
