package org.rowshift.test;

import java.util.Arrays;
import java.util.List;

/**
 * The game loaded where the host class is missing altogether: it must start, and every bridge
 * operation must do nothing, not crash and leave no Java error behind.
 */
public final class NoHostTest {
    private NoHostTest() {}

    public static void main(String[] args) {
        System.loadLibrary("rowshift_jvmtest");
        Checks c = new Checks();

        c.run("no host class", () -> {
            Scenario.prepare(1080, 1920);
            c.check("launch", Scenario.launch());
            Scenario.frames(60);
            c.equal("the menu runs", "HelloWorld", Scenario.runningSceneName());
            Scenario.takeCalls();

            Scenario.key(6);
            String[] ops = {"showFullScreenAd", "showSmallBanner", "HideBanner", "SaveImageToJNI",
                            "ShareImageToJNI", "MoreGame", "RateGame"};
            for (String op : ops) Scenario.call(op, true);
            c.check("isFull_PageAdAvailable answers false",
                    !Scenario.call("isFull_PageAdAvailable", false));
            c.equal("every call recorded",
                    List.of("BackButtonClicked", "showFullScreenAd", "showSmallBanner",
                            "HideBanner", "SaveImageToJNI", "ShareImageToJNI", "MoreGame",
                            "RateGame", "isFull_PageAdAvailable"),
                    Arrays.asList(Scenario.takeCalls()));
            c.equal("the missing class is described and cleared each time", 9,
                    Scenario.logCount("java.lang.NoClassDefFoundError"));
            c.equal("the ad query says the method is missing", 1,
                    Scenario.logCountExact("Static Method Not Available in Java Class.. Plz Define "));
            c.check("a new thread finds nothing either", !Scenario.callFromNewThread("HideBanner"));
            Scenario.frames(30);
            c.equal("the menu stays", "HelloWorld", Scenario.runningSceneName());
        });

        c.finish();
    }
}
