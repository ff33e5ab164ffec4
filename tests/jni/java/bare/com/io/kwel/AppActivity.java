package com.io.kwel;

/** An activity without the device identifier. */
public final class AppActivity {
    public static String deviceID = "";

    private AppActivity() {}
}
