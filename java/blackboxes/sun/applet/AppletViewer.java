package sun.applet;

import java.applet.Applet;
import java.applet.AppletContext;
import java.applet.AppletStub;
import java.awt.BorderLayout;
import java.awt.Frame;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Shows the applet of an APPLET page in a frame of the page's size: the
 * applet class is loaded from the archives the page names (ARCHIVE, a
 * comma-separated list relative to the code base), then from the page's
 * code base, and init and start run. The security options of older viewers
 * are accepted and ignored. It travels with the blackboxes of the
 * installation's "Redist" folder, so a distributed applet's page opens with
 * it on a machine without Korvex.
 */
@SuppressWarnings("removal")
public final class AppletViewer {
    private AppletViewer() {}

    public static void main(String[] args) throws Exception {
        String page = null;
        for (String arg : args) {
            if (arg.equals("-Xnosecurity") || arg.equals("-nosecurity"))
                continue;
            page = arg;
        }
        if (page == null) {
            System.err.println("usage: AppletViewer [-Xnosecurity] page.html");
            System.exit(2);
        }
        File pageFile = new File(page).getAbsoluteFile();
        String text = new String(Files.readAllBytes(pageFile.toPath()), StandardCharsets.ISO_8859_1);
        String code = attribute(text, "CODE", null);
        if (code == null) {
            System.err.println(page + ": no APPLET CODE");
            System.exit(2);
        }
        String codeBase = attribute(text, "CODEBASE", ".");
        int width = Integer.parseInt(attribute(text, "WIDTH", "300"));
        int height = Integer.parseInt(attribute(text, "HEIGHT", "200"));

        File base = new File(codeBase);
        if (!base.isAbsolute())
            base = new File(pageFile.getParentFile(), codeBase);
        URL baseUrl = base.getCanonicalFile().toURI().toURL();
        URL pageUrl = pageFile.toURI().toURL();
        String className = code.endsWith(".class") ? code.substring(0, code.length() - 6) : code;
        List<URL> path = new ArrayList<URL>();
        String archives = attribute(text, "ARCHIVE", null);
        if (archives != null) {
            for (String archive : archives.split(",")) {
                if (!archive.trim().isEmpty())
                    path.add(new URL(baseUrl, archive.trim()));
            }
        }
        path.add(baseUrl);
        ClassLoader loader = new URLClassLoader(path.toArray(new URL[0]), AppletViewer.class.getClassLoader());
        Applet applet = (Applet) loader.loadClass(className.replace('/', '.')).getDeclaredConstructor().newInstance();
        show(applet, className, width, height, baseUrl, pageUrl);
    }

    private static String attribute(String page, String name, String otherwise) {
        Pattern pattern = Pattern.compile("\\b" + name + "\\s*=\\s*(\"([^\"]*)\"|([^\\s>]+))",
                                          Pattern.CASE_INSENSITIVE);
        Matcher applet = Pattern.compile("<APPLET\\b([^>]*)>", Pattern.CASE_INSENSITIVE).matcher(page);
        if (!applet.find())
            return otherwise;
        Matcher found = pattern.matcher(applet.group(1));
        if (!found.find())
            return otherwise;
        return found.group(2) != null ? found.group(2) : found.group(3);
    }

    private static void show(final Applet applet, String title, int width, int height, final URL codeBase,
                             final URL documentBase) {
        applet.setStub(new AppletStub() {
            public boolean isActive() { return true; }
            public URL getDocumentBase() { return documentBase; }
            public URL getCodeBase() { return codeBase; }
            public String getParameter(String name) { return null; }
            public AppletContext getAppletContext() { return null; }
            public void appletResize(int w, int h) { applet.setSize(w, h); }
        });
        final Frame frame = new Frame("Applet Viewer: " + title);
        frame.setLayout(new BorderLayout());
        frame.add(applet, BorderLayout.CENTER);
        frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent event) {
                applet.stop();
                applet.destroy();
                frame.dispose();
                System.exit(0);
            }
        });
        applet.setSize(width, height);
        frame.pack();
        java.awt.Insets insets = frame.getInsets();
        frame.setSize(width + insets.left + insets.right, height + insets.top + insets.bottom);
        // Laid out now: init sees the page's size, not the packed one.
        frame.validate();
        applet.init();
        frame.setVisible(true);
        applet.start();
    }
}
