package com.io.kwel.test;

import com.io.kwel.AppActivity;
import com.io.kwel.JniCaller;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;

/**
 * Loads libplaza.so as the host does and drives the host bridge both ways.
 *
 * Usage: JniTest full|missing path/to/libplaza.so path/to/libplaza_jni_hook.so
 *   full     the host classes have every method the client calls
 *   missing  the host lacks them (another signature, not static, no class at all)
 */
public final class JniTest {
    private static int failures = 0;
    private static String section = "";

    private JniTest() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 3 || !(args[0].equals("full") || args[0].equals("missing"))) {
            System.err.println("usage: JniTest full|missing libplaza.so libplaza_jni_hook.so");
            System.exit(2);
        }
        System.load(args[1]);
        System.load(args[2]);
        NativeHook.observe(new String[] {
            "PLATFORM_AUTH_SUCCESS", "PLATFORM_AUTH_FAILURE", "PLATFORM_GAME_EXIT", "INSURE_QUERY"});

        hostCallsPostNotifications();
        if (args[0].equals("full")) {
            webViewAndBrowser();
            deviceFacts();
            payViewThrottle();
            exceptionsAreCleared();
            localReferencesAreReleased();
        } else {
            missingHostMethodsDoNothing();
        }
        section = "platform";
        check("platformGetPlatform", 0, NativeHook.platformGetPlatform());

        if (failures > 0) {
            System.err.println("JniTest " + args[0] + ": " + failures + " failure(s)");
            System.exit(1);
        }
        System.out.println("JniTest " + args[0] + ": all checks passed");
    }

    private static void hostCallsPostNotifications() {
        section = "host calls";
        JniCaller caller = JniCaller.shared();
        // Texts beyond ASCII and beyond the first plane travel unchanged.
        caller.jniCcAuthSuccess("qq", "88\u00e912", "third \u4e2d\u6587 \ud83d\ude00");
        check("auth success", List.of("PLATFORM_AUTH_SUCCESS|0|0|0|qq_88\u00e912|qq_88\u00e912|third \u4e2d\u6587 \ud83d\ude00"),
              takePosts());
        caller.jniCcAuthSuccess(null, "7", null);
        check("auth success with null texts", List.of("PLATFORM_AUTH_SUCCESS|0|0|0|_7|_7|"), takePosts());
        caller.jniCcAuthFail();
        check("auth failure", List.of("PLATFORM_AUTH_FAILURE|-"), takePosts());
        caller.jniCcExit(7);
        caller.jniCcExit(0);
        check("exit codes", List.of("PLATFORM_GAME_EXIT|7|0|0|||", "PLATFORM_GAME_EXIT|0|0|0|||"), takePosts());
        caller.jniCcRefreshCoins();
        check("coin refresh", List.of("INSURE_QUERY|3|0|0|||"), takePosts());
        check("host called back", List.of(), HostLog.take());
    }

    private static void webViewAndBrowser() {
        section = "web";
        NativeHook.showWeb("http://127.0.0.1:9180/Base/LoginToPage?account=\u73a9\u5bb6&password=abc&type=1", 1);
        NativeHook.showWeb("http://127.0.0.1:9180/a", 0);
        NativeHook.openUrlFromExplore("http://127.0.0.1:9180/download/android.html");
        NativeHook.showWeb(null, 1);
        check("web calls", List.of(
                "PlazaActivity.showWeb_with_heigth(http://127.0.0.1:9180/Base/LoginToPage?account=\u73a9\u5bb6&password=abc&type=1)",
                "PlazaActivity.showWeb(http://127.0.0.1:9180/a)",
                "PlazaActivity.onOpenUrlFormExplore(http://127.0.0.1:9180/download/android.html)",
                "PlazaActivity.showWeb_with_heigth()"),
              HostLog.take());
    }

    private static void deviceFacts() throws Exception {
        section = "device";
        AppActivity.deviceID = "id-\u2713-\ud83d\udcf1";
        check("device id", "id-\u2713-\ud83d\udcf1", NativeHook.getDeviceID());
        AppActivity.deviceID = null;
        check("null device id is empty text", "", NativeHook.getDeviceID());
        Class.forName("com.io.kwel.plaza.GameJniHelper").getField("deviceName").set(null, "Pixel 7 Google");
        check("device name", "Pixel 7 Google", NativeHook.deviceNameAndManufacturer());
        check("host calls", List.of("AppActivity.GetDeviceID()", "AppActivity.GetDeviceID()",
                                    "GameJniHelper.getDeviceNameAndManufacturer()"),
              HostLog.take());
        NativeHook.endFrame();
    }

    private static void payViewThrottle() {
        section = "pay view";
        NativeHook.resetBridge();
        NativeHook.useManualClock(1_000_000);
        NativeHook.openPayView(600, "player01", "\u73a9\u5bb6", "1001");
        NativeHook.advanceClock(3000);
        NativeHook.openPayView(601, "player01", "\u73a9\u5bb6", "1001");
        check("second request 3 s later is dropped",
              List.of("JniCaller.jniCjOpenPayView(600,player01,\u73a9\u5bb6,1001)"), HostLog.take());
        NativeHook.advanceClock(3000);
        NativeHook.openPayView(602, "player01", "\u73a9\u5bb6", "1001");
        check("third request 6 s after the first opens",
              List.of("JniCaller.jniCjOpenPayView(602,player01,\u73a9\u5bb6,1001)"), HostLog.take());
    }

    private static void exceptionsAreCleared() {
        section = "exceptions";
        NativeHook.showWeb("throw", 0);  // the host throws; the client clears it and goes on
        NativeHook.showWeb("after", 0);
        check("calls after a Java exception", List.of("PlazaActivity.showWeb(throw)", "PlazaActivity.showWeb(after)"),
              HostLog.take());
    }

    private static void localReferencesAreReleased() {
        section = "local references";
        // Under -Xcheck:jni a leak of one reference per call is reported as a warning.
        NativeHook.repeatShowWeb("http://127.0.0.1/r", 1, 1000);
        List<String> calls = HostLog.take();
        check("repeated calls", 1000, calls.size());
    }

    private static void missingHostMethodsDoNothing() {
        section = "missing";
        NativeHook.resetBridge();
        NativeHook.useManualClock(5_000);
        NativeHook.showWeb("http://127.0.0.1/a", 0);
        NativeHook.showWeb("http://127.0.0.1/a", 1);
        NativeHook.openUrlFromExplore("http://127.0.0.1/b");
        check("no device id method", null, NativeHook.getDeviceID());
        check("no helper class", "", NativeHook.deviceNameAndManufacturer());
        NativeHook.openPayView(600, "player01", "Nick", "1001");
        check("host called back", List.of(), HostLog.take());
        // Nothing is left pending: the exports and further calls still work.
        JniCaller.shared().jniCcRefreshCoins();
        check("coin refresh after failed look-ups", List.of("INSURE_QUERY|3|0|0|||"), takePosts());
    }

    private static List<String> takePosts() {
        return Arrays.asList(NativeHook.takePosts());
    }

    private static void check(String what, Object expected, Object actual) {
        if (Objects.equals(expected, actual)) return;
        ++failures;
        System.err.println("FAIL [" + section + "] " + what + ": expected " + expected + ", got " + actual);
    }
}
