package com.io.kwel.test;

/**
 * The test's hand on the client's native side (libplaza_jni_hook.so, linked against
 * libplaza.so, so it reaches the same bridge, clock and notification centre).
 */
public final class NativeHook {
    private NativeHook() {}

    /** Records the notifications of these names, as "NAME|n1|n2|n3|t1|t2|t3" or "NAME|-" without data. */
    public static native void observe(String[] names);

    public static native String[] takePosts();

    /** Replaces the client's millisecond clock by a manual one at this reading. */
    public static native void useManualClock(long millis);

    public static native void advanceClock(long millis);

    /** Back to the state at program start: no pay view opened. */
    public static native void resetBridge();

    /** Ends the frame: the texts the bridge handed out are released. */
    public static native void endFrame();

    public static native void showWeb(String url, int withHeight);

    /** showWeb called this many times within one native call. */
    public static native void repeatShowWeb(String url, int withHeight, int times);

    public static native void openUrlFromExplore(String url);

    /** GetDeviceIDJNI; null when it returned null. */
    public static native String getDeviceID();

    public static native String deviceNameAndManufacturer();

    public static native void openPayView(int amount, String account, String nickname, String userID);

    public static native int platformGetPlatform();
}
