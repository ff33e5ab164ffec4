package com.io.kwel.plaza;

import com.io.kwel.test.HostLog;

/** Device name and manufacturer. */
public final class GameJniHelper {
    public static String deviceName = "";

    private GameJniHelper() {}

    public static String getDeviceNameAndManufacturer() {
        HostLog.add("GameJniHelper.getDeviceNameAndManufacturer()");
        return deviceName;
    }

    public static String getDeviceName() {
        HostLog.add("GameJniHelper.getDeviceName()");
        return deviceName;
    }
}
