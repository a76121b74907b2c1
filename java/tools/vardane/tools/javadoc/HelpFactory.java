package vardane.tools.javadoc;

import java.net.URL;

/**
 * The IDE's help documents. A product document's pages are resources of the
 * help archives on the class path ("help/<document>/<page>.html"); the
 * document "jdk_API" is the JDK documentation archive named by the property
 * "Korvex.jdk.doc". A document without a page opens at its "index" page.
 * A page may name a place on it ("drawing#if"), where the window scrolls to.
 * displayHelp answers whether the help window shows the page; hasHelp
 * whether the page exists, without showing it.
 */
public class HelpFactory {
    static final String JDK_DOCUMENT = "jdk_API";
    private static final String DEFAULT_PAGE = "index";

    private HelpFactory() {
    }

    public static boolean displayHelp(String document) {
        return displayHelp(document, DEFAULT_PAGE);
    }

    public static boolean displayHelp(String document, String page) {
        try {
            URL url = find(document, page);
            return url != null && HelpWindow.show(url);
        } catch (RuntimeException e) {
            return false;
        }
    }

    public static boolean hasHelp(String document, String page) {
        try {
            return find(document, page.isEmpty() ? DEFAULT_PAGE : page) != null;
        } catch (RuntimeException e) {
            return false;
        }
    }

    private static URL find(String document, String page) {
        int place = page == null ? -1 : page.indexOf('#');
        if (place >= 0) {
            URL whole = find(document, page.substring(0, place));
            return whole == null ? null : at(whole, page.substring(place + 1));
        }
        if (!HelpArchive.isPlainName(document) || !HelpArchive.isPlainName(page))
            return null;
        if (JDK_DOCUMENT.equals(document)) {
            HelpArchive archive = HelpArchive.jdkDocumentation();
            return archive == null ? null : archive.rootPage(page + ".html");
        }
        return ClassLoader.getSystemResource("help/" + document + "/" + page + ".html");
    }

    // A named place on the page ("page#place"), where the window scrolls to.
    private static URL at(URL page, String place) {
        if (!HelpArchive.isIdentifier(place))
            return null;
        try {
            return new URL(page, "#" + place);
        } catch (java.net.MalformedURLException e) {
            return null;
        }
    }
}
