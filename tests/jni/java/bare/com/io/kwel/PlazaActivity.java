package com.io.kwel;

/** A host activity without the web view and browser methods (showWeb is not static here). */
public final class PlazaActivity {
    private PlazaActivity() {}

    public void showWeb(String url) {
        com.io.kwel.test.HostLog.add("PlazaActivity.showWeb instance(" + url + ")");
    }
}
