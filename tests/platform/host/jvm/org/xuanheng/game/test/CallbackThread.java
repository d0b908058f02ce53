// Sends callbacks to the game from a Java thread of its own, the way an SDK answers.
package org.xuanheng.game.test;

import org.xuanheng.game.HostBridge;

public final class CallbackThread {
    private CallbackThread() {}

    /** Sends the names in order from a new thread and waits for it to finish. */
    public static void sendAll(final String[] names) throws InterruptedException {
        Thread t = new Thread(() -> {
            for (String n : names) HostBridge.send(n);
        }, "ad-sdk");
        t.start();
        t.join();
    }

    /** The four named helpers, in the order success, fail, showLoad, hideLoad, from a new thread. */
    public static void sendNamed() throws InterruptedException {
        Thread t = new Thread(() -> {
            HostBridge.videoSuccess();
            HostBridge.videoFail();
            HostBridge.showLoad();
            HostBridge.hideLoad();
        }, "ad-sdk");
        t.start();
        t.join();
    }

    /** Starts a thread that sends the name count times; the caller joins it. */
    public static Thread startSending(final String name, final int count) {
        Thread t = new Thread(() -> {
            for (int i = 0; i < count; ++i) HostBridge.send(name);
        }, "ad-sdk");
        t.start();
        return t;
    }
}
