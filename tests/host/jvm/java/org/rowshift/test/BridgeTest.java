package org.rowshift.test;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.rowshift.app.AppActivity;

/**
 * Plays the host activity around the real game: every bridge operation, a missing and a
 * throwing host method, and the host's scaleView through its native declaration.
 */
public final class BridgeTest {
    private static final int BACK_KEY = 6;
    private static final float SURFACE_HEIGHT = 1920f;

    private BridgeTest() {}

    private static final Checks c = new Checks();

    private static List<String> hostCalls() {
        synchronized (AppActivity.calls) {
            return new ArrayList<>(AppActivity.calls);
        }
    }

    private static List<String> bridgeCalls() {
        return Arrays.asList(Scenario.takeCalls());
    }

    /** The game launched on a 1080 x 1920 surface, its menu running, the records empty. */
    private static void startGame() {
        Scenario.prepare(1080, (int) SURFACE_HEIGHT);
        c.check("launch", Scenario.launch());
        Scenario.frames(1);
        c.equal("first scene", "HelloWorld", Scenario.runningSceneName());
        AppActivity.clear();
        Scenario.takeCalls();
        Scenario.clearLog();
    }

    private static float factorFor(float height) {
        return 1f - height / SURFACE_HEIGHT;
    }

    public static void main(String[] args) {
        System.loadLibrary("rowshift_jvmtest");

        c.run("back key on the menu", () -> {
            startGame();
            Scenario.frames(60);
            Scenario.key(BACK_KEY);
            Scenario.frames(30);
            c.equal("host calls", List.of("BackButtonClicked()"), hostCalls());
            c.equal("bridge record", List.of("BackButtonClicked"), bridgeCalls());
            c.equal("the menu stays", "HelloWorld", Scenario.runningSceneName());
            c.check("on the game's thread", AppActivity.threads.get(0) == Thread.currentThread());
        });

        c.run("every operation reaches its host method", () -> {
            startGame();
            Object[][] table = {
                {"showFullScreenAd", false, "showInterstitial()"},
                {"showSmallBanner", false, "bannerEnabled()"},
                {"HideBanner", false, "HideBanner()"},
                {"SaveImageToJNI", true, "SaveImageAndroidJNI(true)"},
                {"SaveImageToJNI", false, "SaveImageAndroidJNI(false)"},
                {"ShareImageToJNI", true, "shareGame(true)"},
                {"ShareImageToJNI", false, "shareGame(false)"},
                {"MoreGame", false, "OpenMoreGame()"},
                {"BackButtonClicked", false, "BackButtonClicked()"},
                {"isFull_PageAdAvailable", false, "isInterstitialAvailable()"},
            };
            for (Object[] row : table) {
                String op = (String) row[0];
                AppActivity.clear();
                Scenario.call(op, (Boolean) row[1]);
                c.equal(op + "(" + row[1] + ")", List.of((String) row[2]), hostCalls());
                c.equal(op + " recorded", List.of(op), bridgeCalls());
            }
            c.equal("no Java error described", 0, Scenario.logCount("cleared"));
        });

        c.run("a missing host method", () -> {
            startGame();
            Scenario.call("RateGame", false);
            c.equal("nothing reached the host", List.of(), hostCalls());
            c.equal("the cleared NoSuchMethodError is described", 1,
                    Scenario.logCount("java.lang.NoSuchMethodError"));
            c.equal("one line about it, the helper's", 1, Scenario.logCount("openRateGame"));
            c.equal("the bridge itself says nothing", 0, Scenario.logCount("Static Method"));
            Scenario.frames(30);
            Scenario.call("HideBanner", false);
            c.equal("the next call works", List.of("HideBanner()"), hostCalls());
            c.equal("both recorded", List.of("RateGame", "HideBanner"), bridgeCalls());
        });

        c.run("a throwing host method", () -> {
            startGame();
            Object[][] table = {
                {"MoreGame", false, "OpenMoreGame"},
                {"ShareImageToJNI", true, "shareGame"},
                {"showFullScreenAd", false, "showInterstitial"},
            };
            for (Object[] row : table) {
                String op = (String) row[0];
                String method = (String) row[2];
                AppActivity.clear();
                Scenario.clearLog();
                AppActivity.failIn = method;
                Scenario.call(op, (Boolean) row[1]);
                AppActivity.failIn = "";
                c.equal(op + ": the host was called", 1, hostCalls().size());
                c.equal(op + ": the exception is described and cleared", 1,
                        Scenario.logCount("IllegalStateException: host failure in " + method));
                Scenario.frames(30);
                c.equal(op + ": the game goes on", "HelloWorld", Scenario.runningSceneName());
                Scenario.key(BACK_KEY);
                c.equal(op + ": the next call works",
                        List.of(method + (op.equals("ShareImageToJNI") ? "(true)" : "()"),
                                "BackButtonClicked()"),
                        hostCalls());
            }
        });

        c.run("isFull_PageAdAvailable", () -> {
            startGame();
            String before = " Befor ..... AdCall-jni Method Called on .....";
            String calling = "AdCall-jni Method Called on .....";
            String loaded = " Full Page is Loaded ";
            Object[][] table = {
                // ready, failIn, answer, " Full Page is Loaded " lines
                {true, "", true, 1},
                {false, "", false, 0},
                {true, "isInterstitialAvailable", false, 0},
            };
            for (Object[] row : table) {
                String name = "ready " + row[0] + (((String) row[1]).isEmpty() ? "" : ", throws");
                AppActivity.clear();
                Scenario.clearLog();
                AppActivity.interstitialReady = (Boolean) row[0];
                AppActivity.failIn = (String) row[1];
                boolean answer = Scenario.call("isFull_PageAdAvailable", false);
                AppActivity.failIn = "";
                c.equal(name + ": answer", row[2], answer);
                c.equal(name + ": asked once", List.of("isInterstitialAvailable()"), hostCalls());
                c.equal(name + ": " + before, 1, Scenario.logCountExact(before));
                c.equal(name + ": " + calling, 1, Scenario.logCountExact(calling));
                c.equal(name + ": " + loaded, row[3], Scenario.logCountExact(loaded));
                c.equal(name + ": not missing", 0,
                        Scenario.logCount("Static Method Not Available"));
            }
        });

        c.run("many calls within one native call", () -> {
            // Each lookup's local class reference must go: the VM frees them only when the
            // native call returns, and -Xcheck:jni reports a table that keeps growing.
            startGame();
            Scenario.repeat("HideBanner", 200);
            Scenario.repeat("RateGame", 200);
            c.equal("every call reached the host", 200, hostCalls().size());
        });

        c.run("a host call from a thread the VM does not know", () -> {
            startGame();
            c.check("found and returned", Scenario.callFromNewThread("HideBanner"));
            c.equal("host calls", List.of("HideBanner()"), hostCalls());
            c.check("on the other thread", AppActivity.threads.get(0) != Thread.currentThread());
            c.check("detached when it ended", !AppActivity.threads.get(0).isAlive());
            c.check("a missing method there too", !Scenario.callFromNewThread("openRateGame"));
            Scenario.call("showSmallBanner", false);
            c.equal("this thread still works", List.of("HideBanner()", "bannerEnabled()"),
                    hostCalls());
        });

        c.run("scaleView(192) on a 1920-pixel surface, then scaleView(0)", () -> {
            startGame();
            AppActivity.scaleView(192f);
            c.equal("factor", factorFor(192f), Scenario.viewFactor());
            c.near("factor is 0.9", 0.9f, Scenario.viewFactor(), 1e-6f);
            c.check("animation tagged 72243 runs", Scenario.squeezing());
            Scenario.frames(29);
            c.check("not there before 0.5 s", Scenario.sceneScaleY() > Scenario.viewFactor());
            Scenario.frames(1);
            c.equal("scale y after 0.5 s", Scenario.viewFactor(), Scenario.sceneScaleY());
            c.equal("scale x", 1f, Scenario.sceneScaleX());
            c.check("animation over", !Scenario.squeezing());

            AppActivity.scaleView(0f);
            c.equal("factor restored", 1f, Scenario.viewFactor());
            Scenario.frames(30);
            c.equal("full height again", 1f, Scenario.sceneScaleY());
        });

        c.run("two calls within 0.5 s", () -> {
            startGame();
            AppActivity.scaleView(192f);
            Scenario.frames(10);
            float reached = Scenario.sceneScaleY();
            c.check("part way", reached < 1f && reached > 0.9f);
            AppActivity.scaleView(384f);
            float target = factorFor(384f);
            c.equal("stopped where it is", reached, Scenario.sceneScaleY());
            c.equal("one animation", 1, Scenario.sceneActionCount());
            Scenario.frames(1);
            c.near("runs from there", reached + (target - reached) / 30f,
                   Scenario.sceneScaleY(), 1e-5f);
            Scenario.frames(29);
            c.equal("lands on the second factor", target, Scenario.sceneScaleY());
        });

        c.run("a scene built after the call starts squeezed, through its fade", () -> {
            startGame();
            AppActivity.scaleView(192f);
            Scenario.frames(30);
            float factor = Scenario.viewFactor();
            c.equal("a new puzzle scene", factor, Scenario.newPuzzleSceneScaleY());
            c.check("fade started", Scenario.fadeToPuzzle(0.5f));
            Scenario.frames(1);
            c.equal("the fade runs", "transition", Scenario.runningSceneName());
            c.equal("the fade is squeezed", factor, Scenario.sceneScaleY());
            c.equal("incoming at 1 inside it", 1f, Scenario.incomingScaleY());
            c.equal("outgoing at 1 inside it", 1f, Scenario.outgoingScaleY());
            Scenario.frames(20);
            c.equal("still squeezed half way", factor, Scenario.sceneScaleY());
            Scenario.frames(15);
            c.equal("the puzzle runs", "Play_Screen", Scenario.runningSceneName());
            c.equal("the puzzle is squeezed", factor, Scenario.sceneScaleY());
        });

        c.run("a call during a fade", () -> {
            startGame();
            c.check("fade started", Scenario.fadeToPuzzle(0.5f));
            Scenario.frames(10);
            c.equal("the fade runs", "transition", Scenario.runningSceneName());
            AppActivity.scaleView(192f);
            c.check("the fade is squeezed", Scenario.squeezing());
            Scenario.frames(5);
            c.check("part way", Scenario.sceneScaleY() < 1f);
            c.equal("incoming untouched", 1f, Scenario.incomingScaleY());
            Scenario.frames(30);
            c.equal("the puzzle runs", "Play_Screen", Scenario.runningSceneName());
            c.equal("it takes the new factor", factorFor(192f), Scenario.sceneScaleY());
        });

        c.run("a call before launch is kept and applied to the first scene", () -> {
            Scenario.prepare(1080, (int) SURFACE_HEIGHT);
            AppActivity.scaleView(192f);
            c.equal("not applied yet", 1f, Scenario.viewFactor());
            c.equal("logged as kept", 1, Scenario.logCount("kept until the first scene runs"));
            c.check("launch", Scenario.launch());
            Scenario.frames(1);
            c.equal("the menu runs", "HelloWorld", Scenario.runningSceneName());
            c.equal("factor", factorFor(192f), Scenario.viewFactor());
            c.equal("the menu starts squeezed", factorFor(192f), Scenario.sceneScaleY());
        });

        c.run("bad heights are logged and ignored", () -> {
            startGame();
            float[] bad = {-1f, Float.NaN, Float.POSITIVE_INFINITY, SURFACE_HEIGHT, 4000f};
            for (float h : bad) {
                Scenario.clearLog();
                AppActivity.scaleView(h);
                c.equal(h + ": factor unchanged", 1f, Scenario.viewFactor());
                c.check(h + ": no animation", !Scenario.squeezing());
                c.equal(h + ": logged", 1, Scenario.logCount("ignored"));
                Scenario.frames(1);
                c.equal(h + ": full height", 1f, Scenario.sceneScaleY());
            }
            Scenario.finish();

            Scenario.prepare(1080, (int) SURFACE_HEIGHT);
            AppActivity.scaleView(SURFACE_HEIGHT);
            c.check("launch", Scenario.launch());
            Scenario.frames(1);
            c.equal("early, too tall: factor", 1f, Scenario.viewFactor());
            c.equal("early, too tall: full height", 1f, Scenario.sceneScaleY());
            c.equal("early, too tall: logged", 1, Scenario.logCount("ignored"));
        });

        c.finish();
    }
}
