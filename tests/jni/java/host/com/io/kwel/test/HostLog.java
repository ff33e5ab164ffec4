package com.io.kwel.test;

import java.util.ArrayList;
import java.util.List;

/** What the stand-in host classes were called with, one line per call, in order. */
public final class HostLog {
    private static final List<String> entries = new ArrayList<>();

    private HostLog() {}

    public static synchronized void add(String entry) {
        entries.add(entry);
    }

    /** The calls recorded since the last take. */
    public static synchronized List<String> take() {
        List<String> taken = new ArrayList<>(entries);
        entries.clear();
        return taken;
    }
}
