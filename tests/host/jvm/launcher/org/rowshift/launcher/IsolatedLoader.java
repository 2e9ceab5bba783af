package org.rowshift.launcher;

import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;

/**
 * Runs a test's main() with its classes (and the host class) in a class loader of their own, as
 * an Android app's classes are: a class lookup from a thread the VM did not start searches the
 * system loader and does not find them there.
 * Arguments: the main class, then the class folders.
 */
public final class IsolatedLoader {
    private IsolatedLoader() {}

    public static void main(String[] args) throws Exception {
        URL[] urls = new URL[args.length - 1];
        for (int i = 1; i < args.length; i++) urls[i - 1] = Path.of(args[i]).toUri().toURL();
        try (URLClassLoader loader = new URLClassLoader(urls, ClassLoader.getPlatformClassLoader())) {
            Class<?> test = Class.forName(args[0], true, loader);
            try {
                test.getMethod("main", String[].class).invoke(null, (Object) new String[0]);
            } catch (InvocationTargetException e) {
                throw new RuntimeException(e.getCause());
            }
        }
    }
}
