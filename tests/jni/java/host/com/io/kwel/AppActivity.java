package com.io.kwel;

import com.io.kwel.test.HostLog;

/** The device identifier; the test sets what it answers (null included). */
public final class AppActivity {
    public static String deviceID = "";

    private AppActivity() {}

    public static String GetDeviceID() {
        HostLog.add("AppActivity.GetDeviceID()");
        return deviceID;
    }
}
