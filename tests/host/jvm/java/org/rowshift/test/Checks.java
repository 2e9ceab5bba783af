package org.rowshift.test;

/** Counts checks; a failed one is printed with its name. */
final class Checks {
    private int passed;
    private int failed;
    private String group = "";

    void group(String name) {
        group = name;
        System.out.println("-- " + name);
    }

    void check(String what, boolean ok) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED [" + group + "] " + what);
            for (String line : Scenario.logLines()) System.out.println("    log " + line);
        }
    }

    void equal(String what, Object want, Object got) {
        boolean ok = want == null ? got == null : want.equals(got);
        check(what + ": want " + want + ", got " + got, ok);
    }

    void near(String what, float want, float got, float tolerance) {
        check(what + ": want " + want + " +- " + tolerance + ", got " + got,
              Math.abs(want - got) <= tolerance);
    }

    /** Runs one group; anything it throws (a leaked Java exception) fails it. */
    void run(String name, Runnable body) {
        group(name);
        try {
            body.run();
        } catch (Throwable t) {
            failed++;
            System.out.println("FAILED [" + name + "] threw " + t);
        } finally {
            Scenario.finish();
        }
    }

    /** Prints the totals; the process exit code is non-zero when any check failed. */
    void finish() {
        System.out.println(passed + " passed, " + failed + " failed");
        if (failed > 0 || passed == 0) System.exit(1);
    }
}
