package com.io.kwel;

import com.io.kwel.test.HostLog;

/** The host's singleton: the pay view, and the native calls the host makes into the client. */
public final class JniCaller {
    private static final JniCaller instance = new JniCaller();

    private JniCaller() {}

    public static JniCaller shared() {
        return instance;
    }

    public void jniCjOpenPayView(int amount, String account, String nickname, String userID) {
        HostLog.add("JniCaller.jniCjOpenPayView(" + amount + "," + account + "," + nickname + "," + userID + ")");
    }

    public native void jniCcAuthSuccess(String platform, String userID, String third);

    public native void jniCcAuthFail();

    public native void jniCcExit(int code);

    public native void jniCcRefreshCoins();
}
