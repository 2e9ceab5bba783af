package org.rowshift.app;

/**
 * The host activity's side of the bridge with the game's native library. The game calls the
 * static methods below through JNI on its own thread and expects each to return promptly: work
 * that needs the UI thread is posted there. On the phone this class is the real activity; this
 * copy states the contract (names, signatures, arguments) and does nothing of its own.
 */
public final class AppActivity {
    private AppActivity() {}

    /** Answers whether a full-screen advertisement is loaded and ready to show. */
    public static boolean isInterstitialAvailable() {
        return false;
    }

    /** Shows the full-screen advertisement; the game asks for it when a puzzle is solved. */
    public static void showInterstitial() {}

    /** Shows the small banner at the bottom of the window. */
    public static void bannerEnabled() {}

    /** Hides the small banner. */
    public static void HideBanner() {}

    /** Saves the game's picture to the device's gallery; the flag is the host's own. */
    public static void SaveImageAndroidJNI(boolean value) {}

    /** Shares the game with another application; the flag is the host's own. */
    public static void shareGame(boolean value) {}

    /** Opens the publisher's page of more games. */
    public static void OpenMoreGame() {}

    /** Opens the store page where the player rates the game. */
    public static void openRateGame() {}

    /** Handles the back key pressed on the game's title screen. */
    public static void BackButtonClicked() {}

    /** Squeezes the game to free {@code height} pixels at the bottom; the host calls it on the game's thread (on Android through the game view's event queue). */
    public static native void scaleView(float height);
}
