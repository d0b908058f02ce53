// A bridge class whose native method has the right name but takes the wrong argument.
package org.xuanheng.game.test;

public final class OtherBridge {
    private OtherBridge() {}

    static native void nativeCallback(int callback);
}
