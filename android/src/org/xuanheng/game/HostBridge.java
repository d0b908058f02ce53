// The way back from the host activity into the game: the advertising SDK's results are sent
// here by name and queued for the game's main thread, which takes them at its next frame. The
// game binds nativeCallback when it starts (it finds this class by name, so keep the name).
package org.xuanheng.game;

public final class HostBridge {
    public static final String VIDEO_SUCCESS = "videoSuccess";
    public static final String VIDEO_FAIL = "videoFail";
    public static final String SHOW_LOAD = "showLoad";
    public static final String HIDE_LOAD = "hideLoad";

    private HostBridge() {}

    /** The rewarded video was watched to the end. Any thread. */
    public static void videoSuccess() { send(VIDEO_SUCCESS); }

    /** The rewarded video was closed early or could not be shown. Any thread. */
    public static void videoFail() { send(VIDEO_FAIL); }

    /** Show the game's loading overlay (an advertisement is being fetched). Any thread. */
    public static void showLoad() { send(SHOW_LOAD); }

    /** Hide the loading overlay. Any thread. */
    public static void hideLoad() { send(HIDE_LOAD); }

    /**
     * Sends one callback by name. The game ignores names it does not know, and drops every
     * callback while it is not running; so does this method while the game's library is not
     * loaded, so a late SDK callback can never take the activity down.
     */
    public static void send(String callback) {
        if (callback == null) return;
        try {
            nativeCallback(callback);
        } catch (UnsatisfiedLinkError notLoaded) {
            // The game is not (or no longer) in the process: nobody to tell.
        }
    }

    private static native void nativeCallback(String callback);
}
