package com.io.kwel;

import com.io.kwel.test.HostLog;

/** The host activity: web view and browser. A URL "throw" makes the web view throw. */
public final class PlazaActivity {
    private PlazaActivity() {}

    public static void showWeb(String url) {
        HostLog.add("PlazaActivity.showWeb(" + url + ")");
        if ("throw".equals(url)) throw new IllegalStateException("web view refused the page");
    }

    public static void showWeb_with_heigth(String url) {
        HostLog.add("PlazaActivity.showWeb_with_heigth(" + url + ")");
    }

    public static void onOpenUrlFormExplore(String url) {
        HostLog.add("PlazaActivity.onOpenUrlFormExplore(" + url + ")");
    }
}
