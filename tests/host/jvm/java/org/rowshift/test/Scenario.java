package org.rowshift.test;

/** The native test entry: a headless director running the real game, driven frame by frame. */
final class Scenario {
    private Scenario() {}

    /** A fresh headless director on a surface of w x h pixels, with new-process values. */
    static native void prepare(int w, int h);
    /** The game's launch on the prepared director (surface attributes first, as the host does). */
    static native boolean launch();
    /** Drops the director's scenes. */
    static native void finish();

    static native void frames(int n);
    static native void key(int code);
    /** Starts a fade of the given length to a new puzzle screen. */
    static native boolean fadeToPuzzle(float seconds);

    static native float viewFactor();
    static native float sceneScaleX();
    static native float sceneScaleY();
    /** "none", "transition", "HelloWorld", "Play_Screen" or "scene". */
    static native String runningSceneName();
    /** During a transition: the scale y of its incoming and outgoing scenes. */
    static native float incomingScaleY();
    static native float outgoingScaleY();
    /** Whether the running scene has a squeeze animation under way. */
    static native boolean squeezing();
    static native int sceneActionCount();
    /** The scale y of a puzzle screen scene made now (then dropped). */
    static native float newPuzzleSceneScaleY();

    /** Calls the named AdCall_Jni operation; its answer for isFull_PageAdAvailable, else false. */
    static native boolean call(String operation, boolean argument);
    /** Calls the named operation `times` times within one native call, as a frame does. */
    static native void repeat(String operation, int times);
    /** AdCall_Jni::takeCalls(). */
    static native String[] takeCalls();
    /** Calls a ()V host method from a new native thread; true when it was found and returned. */
    static native boolean callFromNewThread(String method);

    /** Log lines (since prepare or clearLog) that contain, or are exactly, the text. */
    static native int logCount(String text);
    static native int logCountExact(String text);
    static native void clearLog();
    /** Every captured line as "tag: message". */
    static native String[] logLines();
}
