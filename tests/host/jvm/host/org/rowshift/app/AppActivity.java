package org.rowshift.app;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The host activity as the JVM tests play it: records every call the game makes, answers the
 * advertisement query as told, and throws from the method named in {@link #failIn}. It has no
 * {@code openRateGame}: the game must cope with a host that lacks a method.
 */
public final class AppActivity {
    private AppActivity() {}

    /** Calls in order, as "method(arguments)". */
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    /** The thread of each call, in the same order. */
    public static final List<Thread> threads = Collections.synchronizedList(new ArrayList<>());
    /** What isInterstitialAvailable answers. */
    public static volatile boolean interstitialReady = false;
    /** The method that throws after it is recorded ("" for none). */
    public static volatile String failIn = "";

    public static void clear() {
        calls.clear();
        threads.clear();
        interstitialReady = false;
        failIn = "";
    }

    private static void record(String method, String arguments) {
        calls.add(method + "(" + arguments + ")");
        threads.add(Thread.currentThread());
        if (failIn.equals(method)) {
            throw new IllegalStateException("host failure in " + method);
        }
    }

    public static boolean isInterstitialAvailable() {
        record("isInterstitialAvailable", "");
        return interstitialReady;
    }

    public static void showInterstitial() {
        record("showInterstitial", "");
    }

    public static void bannerEnabled() {
        record("bannerEnabled", "");
    }

    public static void HideBanner() {
        record("HideBanner", "");
    }

    public static void SaveImageAndroidJNI(boolean value) {
        record("SaveImageAndroidJNI", Boolean.toString(value));
    }

    public static void shareGame(boolean value) {
        record("shareGame", Boolean.toString(value));
    }

    public static void OpenMoreGame() {
        record("OpenMoreGame", "");
    }

    public static void BackButtonClicked() {
        record("BackButtonClicked", "");
    }

    public static native void scaleView(float height);
}
