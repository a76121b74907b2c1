package vardane.tools.javadoc;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.MalformedURLException;
import java.net.URL;
import java.nio.file.Files;
import java.util.List;

/**
 * Javadoc pages in a folder: the API folder of the JDK's documentation
 * package ("element-list" at its root, class pages below module folders).
 * Only the root and the folders directly below it are looked at, so a
 * request never walks the whole documentation.
 */
final class HelpFolder extends HelpArchive {
    private final File root;

    HelpFolder(File root) {
        super(root);
        this.root = root;
    }

    static boolean isApiFolder(File folder) {
        return folder.isDirectory()
            && (new File(folder, "element-list").isFile() || new File(folder, "package-list").isFile());
    }

    @Override
    URL rootPage(String page) {
        File file = new File(root, page);
        return file.isFile() ? url(file) : null;
    }

    @Override
    URL classPage(String className, List<String> anchors) {
        if (!isQualifiedClassName(className))
            return null;
        File page = classFile(className);
        if (page == null)
            return null;
        URL url = url(page);
        if (anchors == null || url == null)
            return url;
        try (InputStream in = Files.newInputStream(page.toPath())) {
            return firstAnchor(url, anchorsOf(in), anchors);
        } catch (IOException | RuntimeException e) {
            return null;
        }
    }

    // The longest package first, at the root or in a module folder.
    private File classFile(String className) {
        File[] modules = root.listFiles(File::isDirectory);
        for (String page : classPageNames(className)) {
            File direct = new File(root, page);
            if (direct.isFile())
                return direct;
            if (modules == null)
                continue;
            for (File module : modules) {
                File inModule = new File(module, page);
                if (inModule.isFile())
                    return inModule;
            }
        }
        return null;
    }

    private static URL url(File file) {
        try {
            return file.toURI().toURL();
        } catch (MalformedURLException e) {
            return null;
        }
    }
}
