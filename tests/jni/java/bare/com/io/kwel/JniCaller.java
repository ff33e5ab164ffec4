package com.io.kwel;

/** A host whose singleton has the native calls but no pay view. */
public final class JniCaller {
    private static final JniCaller instance = new JniCaller();

    private JniCaller() {}

    public static JniCaller shared() {
        return instance;
    }

    /** Same name, other signature: the client's look-up must not take it. */
    public void jniCjOpenPayView(int amount) {
        com.io.kwel.test.HostLog.add("JniCaller.jniCjOpenPayView(" + amount + ")");
    }

    public native void jniCcAuthSuccess(String platform, String userID, String third);

    public native void jniCcAuthFail();

    public native void jniCcExit(int code);

    public native void jniCcRefreshCoins();
}
