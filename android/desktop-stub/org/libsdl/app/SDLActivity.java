// Stands in for SDL's Android activity so that the host classes compile and can be tested on
// a desktop JVM. An Android build uses SDL's own class from its android-project instead.
package org.libsdl.app;

public class SDLActivity {}
