package vardane.tools.javadoc;

import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Set;

/**
 * Java documentation of a class, member, constructor or method, from the
 * JDK documentation archive. Parameter lists come as the IDE writes them,
 * "(int,_java.lang.String)"; the anchor is looked for in the forms that
 * javadoc has written over the years: "m(int,java.lang.String)",
 * "m-int-java.lang.String-" and "m(int, java.lang.String)".
 */
public class HelpUtil {
    private HelpUtil() {
    }

    /** The installation folder, against which a relative archive path is read. */
    public static void init(String exeFolder) {
        HelpArchive.setExeFolder(exeFolder);
    }

    public static boolean displayHelpOnClass(String className) {
        return show(className, null, null);
    }

    public static boolean displayHelpOnMember(String className, String member) {
        if (!HelpArchive.isIdentifier(member))
            return false;
        return show(className, List.of(member), null);
    }

    public static boolean displayHelpOnConstructor(String className, String parameterList) {
        List<String> types = parameterTypes(parameterList);
        if (types == null || className == null)
            return false;
        String simpleName = className.substring(className.lastIndexOf('.') + 1);
        List<String> anchors = new ArrayList<>();
        anchors.add("<init>" + modernParameters(types));
        anchors.addAll(olderAnchors(simpleName, types));
        return show(className, anchors, new ProductAnchor(simpleName, types));
    }

    public static boolean displayHelpOnMethod(String className, String method, String parameterList) {
        List<String> types = parameterTypes(parameterList);
        if (types == null || !HelpArchive.isIdentifier(method))
            return false;
        List<String> anchors = new ArrayList<>();
        anchors.add(method + modernParameters(types));
        anchors.addAll(olderAnchors(method, types));
        return show(className, anchors, new ProductAnchor(method, types));
    }

    // The JDK's page first; a class the JDK does not document may be one of
    // the product's blackboxes, documented in its own API pages.
    private static boolean show(String className, List<String> anchors, ProductAnchor productAnchor) {
        try {
            HelpArchive archive = HelpArchive.jdkDocumentation();
            URL page = archive == null ? null : archive.classPage(className, anchors);
            if (page == null)
                page = productPage(className, productAnchor);
            if (page == null)
                return false;
            // F1 answers whether the page exists: without a display it
            // still says so.
            HelpWindow.show(page);
            return true;
        } catch (RuntimeException e) {
            return false;
        }
    }

    static final String PRODUCT_API = "help/Korvex_API/";

    /**
     * The product's page of the class ("help/Korvex_API/<class>.html" on the
     * class path), at the member's anchor when it has one, else at its top.
     */
    static URL productPage(String className, ProductAnchor anchor) {
        if (!HelpArchive.isQualifiedClassName(className))
            return null;
        URL page = ClassLoader.getSystemResource(PRODUCT_API + className + ".html");
        if (page == null || anchor == null)
            return page;
        try (InputStream in = page.openStream()) {
            String found = anchor.bestOf(HelpArchive.anchorsOf(in));
            return found == null ? page : new URL(page, "#" + found);
        } catch (IOException | RuntimeException e) {
            return page;
        }
    }

    /**
     * The product's pages name a member's anchor "name-" and the words of its
     * declaration ("print-public-void-print-String-text"): the anchor of the
     * name whose words hold the parameter types' simple names in order wins,
     * else the first of the name.
     */
    static final class ProductAnchor {
        private final String name;
        private final List<String> simpleTypes = new ArrayList<>();

        ProductAnchor(String name, List<String> types) {
            this.name = name;
            for (String type : types) {
                String simple = type.substring(type.lastIndexOf('.') + 1).replace("[]", "");
                simpleTypes.add(simple);
            }
        }

        String bestOf(Set<String> anchors) {
            List<String> named = new ArrayList<>();
            for (String anchor : anchors) {
                if (anchor.startsWith(name + "-"))
                    named.add(anchor);
            }
            Collections.sort(named);
            for (String anchor : named) {
                if (holdsTypes(anchor))
                    return anchor;
            }
            return named.isEmpty() ? null : named.get(0);
        }

        // The words after "<name>(" in the declaration: type, name, type, name...
        private boolean holdsTypes(String anchor) {
            String[] words = anchor.split("-");
            int start = -1;
            for (int i = 1; i < words.length; i++) {
                if (words[i].equals(name)) {
                    start = i + 1;
                    break;
                }
            }
            if (start < 0)
                return false;
            List<String> parameters = new ArrayList<>();
            for (int i = start; i < words.length; i += 2)
                parameters.add(words[i]);
            return parameters.equals(simpleTypes);
        }
    }

    // "(int,_java.lang.String)" gives int and java.lang.String; null for a
    // text that is no parameter list.
    static List<String> parameterTypes(String list) {
        if (list == null)
            return null;
        String text = list.trim();
        if (text.length() < 2 || text.charAt(0) != '(' || text.charAt(text.length() - 1) != ')')
            return null;
        List<String> types = new ArrayList<>();
        String inner = text.substring(1, text.length() - 1).trim();
        if (inner.isEmpty())
            return types;
        String[] parts = inner.split(",", -1);
        for (int i = 0; i < parts.length; i++) {
            // The IDE's separator is ",_"; a blank after the comma is read as well.
            String type = parts[i].trim();
            if (i > 0 && type.startsWith("_"))
                type = type.substring(1).trim();
            if (!isTypeText(type))
                return null;
            types.add(type);
        }
        return types;
    }

    // A qualified name with "[]" pairs after it.
    private static boolean isTypeText(String type) {
        String name = type;
        while (name.endsWith("[]"))
            name = name.substring(0, name.length() - 2);
        if (name.isEmpty())
            return false;
        for (String part : name.split("\\.", -1)) {
            if (part.isEmpty() || part.indexOf(' ') >= 0)
                return false;
        }
        return true;
    }

    private static String modernParameters(List<String> types) {
        return "(" + String.join(",", types) + ")";
    }

    private static List<String> olderAnchors(String name, List<String> types) {
        StringBuilder dashed = new StringBuilder(name).append('-');
        for (String type : types)
            dashed.append(type.replace("[]", ":A")).append('-');
        return List.of(dashed.toString(), name + "(" + String.join(", ", types) + ")");
    }
}
