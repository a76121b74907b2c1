import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Writes the API reference of the blackbox classes (help/Korvex_API/) from
 * their sources: one page per public class with its public constructors and
 * methods and their comments, the contents page TOC.html and the index
 * Index.html. Run at build time as a source-file program:
 * java ApiPages.java <output folder> <source files...>
 */
public class ApiPages {
    private static final Pattern PACKAGE = Pattern.compile("^package\\s+([\\w.]+)\\s*;", Pattern.MULTILINE);
    // A comment (optional), then a public class or member declaration.
    private static final Pattern DECLARATION = Pattern.compile(
        "(?:/\\*\\*((?:[^*]|\\*(?!/))*)\\*/\\s*)?public\\s+([^;{=]*?)\\s*(?:\\{|;)", Pattern.DOTALL);
    private static final Pattern CLASS = Pattern.compile("class\\s+(\\w+)(.*)", Pattern.DOTALL);

    record Member(String name, String signature, String comment) {}

    record Type(String pkg, String name, String heading, String comment, List<Member> members) {
        String page() {
            return pkg + "." + name + ".html";
        }
    }

    public static void main(String[] args) throws IOException {
        Path out = Path.of(args[0]);
        Files.createDirectories(out);
        List<Type> types = new ArrayList<>();
        for (int i = 1; i < args.length; i++)
            types.add(read(Files.readString(Path.of(args[i]), StandardCharsets.ISO_8859_1)));
        types.sort((a, b) -> (a.pkg + "." + a.name).compareTo(b.pkg + "." + b.name));
        for (Type type : types)
            write(out.resolve(type.page()), classPage(type));
        write(out.resolve("TOC.html"), contents(types));
        write(out.resolve("Index.html"), index(types));
    }

    static Type read(String source) {
        Matcher p = PACKAGE.matcher(source);
        String pkg = p.find() ? p.group(1) : "";
        Matcher m = DECLARATION.matcher(source);
        String name = null;
        String heading = null;
        String comment = "";
        List<Member> members = new ArrayList<>();
        while (m.find()) {
            String text = m.group(2).replaceAll("\\s+", " ").trim();
            String doc = m.group(1) == null ? "" : clean(m.group(1));
            Matcher c = CLASS.matcher(text);
            if (name == null && c.find()) {
                name = c.group(1);
                heading = "public " + text;
                comment = doc;
                continue;
            }
            int open = text.indexOf('(');
            if (open < 0)
                continue;
            String before = text.substring(0, open).trim();
            String member = before.substring(before.lastIndexOf(' ') + 1);
            members.add(new Member(member, "public " + text, doc));
        }
        return new Type(pkg, name, heading, comment, members);
    }

    static String clean(String comment) {
        StringBuilder text = new StringBuilder();
        for (String line : comment.split("\n")) {
            String t = line.trim();
            if (t.startsWith("*"))
                t = t.substring(1).trim();
            if (!t.isEmpty())
                text.append(text.length() == 0 ? "" : " ").append(t);
        }
        return text.toString();
    }

    static String escape(String text) {
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    }

    static String anchor(Member m) {
        return m.name + "-" + m.signature.replaceAll("[^A-Za-z0-9]+", "-").replaceAll("-+$", "");
    }

    static String page(String title, String body) {
        return "<html><head><title>" + escape(title) + "</title></head><body>\n"
            + "<p><a href=\"TOC.html\">Contents</a> | <a href=\"Index.html\">Index</a> | "
            + "<a href=\"../UserManual/Search.html\">User Manual</a></p>\n"
            + "<h1>" + escape(title) + "</h1>\n" + body + "</body></html>\n";
    }

    static String classPage(Type t) {
        StringBuilder b = new StringBuilder();
        b.append("<p><code>").append(escape(t.heading)).append("</code></p>\n");
        b.append("<p>Package <code>").append(t.pkg).append("</code>.</p>\n");
        if (!t.comment.isEmpty())
            b.append("<p>").append(escape(t.comment)).append("</p>\n");
        b.append("<h2>Constructors and methods</h2>\n");
        for (Member m : t.members) {
            b.append("<h3><a name=\"").append(anchor(m)).append("\">").append(escape(m.name)).append("</a></h3>\n");
            b.append("<p><code>").append(escape(m.signature)).append("</code></p>\n");
            if (!m.comment.isEmpty())
                b.append("<p>").append(escape(m.comment)).append("</p>\n");
        }
        return page("Class " + t.name, b.toString());
    }

    static String contents(List<Type> types) {
        StringBuilder b = new StringBuilder("<p>The blackbox classes that generated programs use.</p>\n");
        String pkg = null;
        for (Type t : types) {
            if (!t.pkg.equals(pkg)) {
                if (pkg != null)
                    b.append("</ul>\n");
                pkg = t.pkg;
                b.append("<h2>Package ").append(pkg).append("</h2>\n<ul>\n");
            }
            b.append("<li><a href=\"").append(t.page()).append("\">").append(t.name).append("</a>");
            if (!t.comment.isEmpty())
                b.append(": ").append(escape(t.comment));
            b.append("</li>\n");
        }
        if (pkg != null)
            b.append("</ul>\n");
        return page("Korvex API: Contents", b.toString());
    }

    static String index(List<Type> types) {
        TreeMap<String, String> entries = new TreeMap<>(String.CASE_INSENSITIVE_ORDER);
        for (Type t : types) {
            entries.put(t.name + " (class in " + t.pkg + ")", t.page());
            for (Member m : t.members) {
                String what = m.name.equals(t.name) ? "constructor of " : "method of ";
                entries.merge(m.name + " (" + what + t.name + ")", t.page() + "#" + anchor(m), (a, b) -> a);
            }
        }
        StringBuilder b = new StringBuilder("<ul>\n");
        entries.forEach((text, link) ->
            b.append("<li><a href=\"").append(link).append("\">").append(escape(text)).append("</a></li>\n"));
        b.append("</ul>\n");
        return page("Korvex API: Index", b.toString());
    }

    static void write(Path file, String text) throws IOException {
        Files.writeString(file, text, StandardCharsets.UTF_8);
    }
}
