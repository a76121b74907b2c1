package vardane.tools.javadoc;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.MalformedURLException;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.util.Enumeration;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * The JDK documentation archive: a ZIP file of javadoc pages, or a folder of
 * them (as the JDK's documentation package installs it), found through the
 * property "Korvex.jdk.doc". The API pages may lie below a folder of their
 * own ("docs/api/") and below module folders ("java.base/").
 */
class HelpArchive {
    static final String PROPERTY = "Korvex.jdk.doc";
    private static final Pattern ANCHOR =
        Pattern.compile("\\b(?:id|name)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')", Pattern.CASE_INSENSITIVE);
    private static final Pattern ENTITY = Pattern.compile("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);");

    // Where a relative archive path is resolved; set by HelpUtil.init.
    private static volatile String exeFolder = "";

    private final File file;

    HelpArchive(File file) {
        this.file = file;
    }

    static void setExeFolder(String folder) {
        exeFolder = folder == null ? "" : folder;
    }

    /** The archive the property names, or null when it names no file. */
    static HelpArchive jdkDocumentation() {
        String path = archivePath(System.getProperty(PROPERTY));
        if (path == null)
            return null;
        File file = new File(path);
        if (!file.isAbsolute())
            file = new File(exeFolder, path);
        if (file.isFile())
            return new HelpArchive(file);
        return HelpFolder.isApiFolder(file) ? new HelpFolder(file) : null;
    }

    // "jar:file:" and a path; "jar:file://home/..." (a doubled slash before
    // an absolute path) means the same file, not a host.
    static String archivePath(String value) {
        if (value == null)
            return null;
        String path = value.trim().replace('\\', '/');
        if (path.regionMatches(true, 0, "jar:", 0, 4))
            path = path.substring(4);
        if (path.regionMatches(true, 0, "file:", 0, 5))
            path = path.substring(5);
        int inside = path.indexOf("!/");
        if (inside >= 0)
            path = path.substring(0, inside);
        if (path.startsWith("/")) {
            int first = 0;
            while (first < path.length() && path.charAt(first) == '/')
                first++;
            path = "/" + path.substring(first);
        }
        return path.isEmpty() || path.equals("/") ? null : path;
    }

    /** A document name or page name that stays inside its folder. */
    static boolean isPlainName(String name) {
        return name != null && !name.isEmpty() && name.indexOf('/') < 0 && name.indexOf('\\') < 0
            && name.indexOf(':') < 0 && !name.startsWith(".");
    }

    static boolean isIdentifier(String name) {
        if (name == null || name.isEmpty() || !Character.isJavaIdentifierStart(name.charAt(0)))
            return false;
        for (int i = 1; i < name.length(); i++) {
            if (!Character.isJavaIdentifierPart(name.charAt(i)))
                return false;
        }
        return true;
    }

    // A class with a package: javadoc writes no pages for the unnamed one.
    static boolean isQualifiedClassName(String name) {
        if (name == null || name.indexOf('.') < 0)
            return false;
        for (String part : name.split("\\.", -1)) {
            if (!isIdentifier(part))
                return false;
        }
        return true;
    }

    /** The first of the anchors that the page has, or null. */
    static URL firstAnchor(URL page, Set<String> present, List<String> anchors) throws MalformedURLException {
        for (String anchor : anchors) {
            if (present.contains(anchor))
                return new URL(page, "#" + anchor);
        }
        return null;
    }

    /** A page at the documentation's root folder, or null. */
    URL rootPage(String page) {
        try (ZipFile zip = new ZipFile(file)) {
            String entry = root(zip) + page;
            return zip.getEntry(entry) == null ? null : url(entry, null);
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    /**
     * The class's page, at the first of the anchors the page has; null when
     * there is no page, or anchors are asked for and the page has none of them.
     */
    URL classPage(String className, List<String> anchors) {
        if (!isQualifiedClassName(className))
            return null;
        try (ZipFile zip = new ZipFile(file)) {
            String entry = classEntry(zip, className);
            if (entry == null)
                return null;
            if (anchors == null)
                return url(entry, null);
            Set<String> present = anchorsOf(zip, zip.getEntry(entry));
            for (String anchor : anchors) {
                if (present.contains(anchor))
                    return url(entry, anchor);
            }
            return null;
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    // The folder of javadoc's package list, the root of the API pages.
    private static String root(ZipFile zip) {
        String best = null;
        for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
            String name = e.nextElement().getName();
            String folder = folderOfList(name);
            if (folder != null && (best == null || folder.length() < best.length()))
                best = folder;
        }
        return best == null ? "" : best;
    }

    private static String folderOfList(String name) {
        for (String list : new String[] {"element-list", "package-list"}) {
            if (name.equals(list))
                return "";
            if (name.endsWith("/" + list))
                return name.substring(0, name.length() - list.length());
        }
        return null;
    }

    // Nested classes have pages named "Outer.Inner.html": the package is
    // tried from the longest to the shortest.
    static String[] classPageNames(String className) {
        int parts = className.split("\\.").length;
        String[] pages = new String[parts - 1];
        int dot = className.lastIndexOf('.');
        for (int i = 0; i < pages.length; i++) {
            pages[i] = className.substring(0, dot).replace('.', '/') + "/" + className.substring(dot + 1) + ".html";
            dot = className.lastIndexOf('.', dot - 1);
        }
        return pages;
    }

    private static String classEntry(ZipFile zip, String className) {
        String[] pages = classPageNames(className);
        String best = null;
        int bestRank = pages.length;
        for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements();) {
            String name = e.nextElement().getName();
            for (int rank = 0; rank < pages.length && rank <= bestRank; rank++) {
                if (!name.equals(pages[rank]) && !name.endsWith("/" + pages[rank]))
                    continue;
                if (rank < bestRank || best == null || name.length() < best.length()) {
                    best = name;
                    bestRank = rank;
                }
                break;
            }
        }
        return best;
    }

    private static Set<String> anchorsOf(ZipFile zip, ZipEntry entry) throws IOException {
        try (InputStream in = zip.getInputStream(entry)) {
            return anchorsOf(in);
        }
    }

    static Set<String> anchorsOf(InputStream in) throws IOException {
        String text = new String(in.readAllBytes(), StandardCharsets.UTF_8);
        Set<String> anchors = new HashSet<>();
        Matcher m = ANCHOR.matcher(text);
        while (m.find())
            anchors.add(unescape(m.group(1) != null ? m.group(1) : m.group(2)));
        return anchors;
    }

    private static String unescape(String text) {
        if (text.indexOf('&') < 0)
            return text;
        Matcher m = ENTITY.matcher(text);
        StringBuilder out = new StringBuilder();
        while (m.find())
            m.appendReplacement(out, Matcher.quoteReplacement(entity(m.group(1), m.group())));
        m.appendTail(out);
        return out.toString();
    }

    private static String entity(String name, String whole) {
        switch (name) {
        case "lt": return "<";
        case "gt": return ">";
        case "amp": return "&";
        case "quot": return "\"";
        case "apos": return "'";
        default: break;
        }
        try {
            if (name.startsWith("#x") || name.startsWith("#X"))
                return new String(Character.toChars(Integer.parseInt(name.substring(2), 16)));
            if (name.startsWith("#"))
                return new String(Character.toChars(Integer.parseInt(name.substring(1))));
        } catch (IllegalArgumentException e) {
            // not a character: kept as written
        }
        return whole;
    }

    private URL url(String entry, String anchor) throws MalformedURLException {
        return new URL("jar:" + file.toURI() + "!/" + entry + (anchor == null ? "" : "#" + anchor));
    }
}
