package vardaneBlackboxes.panelcraft;

import java.awt.Component;
import java.beans.PropertyDescriptor;
import java.io.IOException;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The "kxm" form file: UTF-8 lines of tab-separated fields, the first line
 * "KorvexForm" and the version, the last line "end" (a file without it was
 * cut short). Field texts escape backslash, tab, CR and LF.
 */
final class FormFile {
    private FormFile() {}

    interface Maker {
        Component make(String className) throws IOException;
    }

    static List<String> lines(DesignForm form) {
        List<String> lines = new ArrayList<>();
        lines.add(Panelcraft.FORM_FILE_MAGIC + "\t" + Panelcraft.FORM_FILE_VERSION);
        lines.add(join("form", form.getName(), form.getTitle(), form.getLeft(), form.getTop(), form.getWidth(),
                       form.getHeight(), form.isMainMenu(), form.isStatusBar()));
        for (Component c : form.components()) {
            lines.add(join("component", c.getClass().getName(), c.getName(), c.getX(), c.getY(), c.getWidth(),
                           c.getHeight()));
            for (PropertyDescriptor pd : Beans.changed(c, fresh(c))) {
                try {
                    lines.add(join("property", pd.getName(), Beans.text(pd.getReadMethod().invoke(c))));
                } catch (Exception e) {
                    // an unreadable property is not kept
                }
            }
        }
        for (Map.Entry<String, Map<String, String>> h : form.handlers.entrySet())
            for (Map.Entry<String, String> e : h.getValue().entrySet())
                lines.add(join("handler", h.getKey(), e.getKey(), e.getValue()));
        lines.add("end");
        return lines;
    }

    static Object fresh(Object bean) {
        try {
            return bean.getClass().getConstructor().newInstance();
        } catch (Throwable t) {
            return null;
        }
    }

    static DesignForm read(List<String> lines, String fileName, Maker maker) throws IOException {
        if (lines.isEmpty() || !lines.get(0).startsWith(Panelcraft.FORM_FILE_MAGIC + "\t"))
            throw new IOException(fileName + " is not a form file");
        String version = lines.get(0).substring(Panelcraft.FORM_FILE_MAGIC.length() + 1);
        if (!version.equals(String.valueOf(Panelcraft.FORM_FILE_VERSION)))
            throw new IOException(fileName + ": unknown form file version " + version);
        if (!lines.get(lines.size() - 1).equals("end"))
            throw new IOException(fileName + " is cut short");
        DesignForm form = null;
        Component last = null;
        Map<String, Map<String, String>> handlers = new LinkedHashMap<>();
        for (int i = 1; i < lines.size() - 1; i++) {
            String[] f = split(lines.get(i));
            int line = i + 1;
            switch (f[0]) {
                case "form":
                    need(f, 9, fileName, line);
                    if (form != null)
                        throw bad(fileName, line, "a second form");
                    form = new DesignForm(f[1]);
                    form.setTitle(f[2]);
                    form.setLeft(number(f[3], fileName, line));
                    form.setTop(number(f[4], fileName, line));
                    form.setWidth(number(f[5], fileName, line));
                    form.setHeight(number(f[6], fileName, line));
                    form.setMainMenu(Boolean.parseBoolean(f[7]));
                    form.setStatusBar(Boolean.parseBoolean(f[8]));
                    break;
                case "component":
                    need(f, 7, fileName, line);
                    if (form == null)
                        throw bad(fileName, line, "a component before the form");
                    if (form.hasName(f[2]))
                        throw bad(fileName, line, "a second component named " + f[2]);
                    last = maker.make(f[1]);
                    last.setName(f[2]);
                    last.setBounds(number(f[3], fileName, line), number(f[4], fileName, line),
                                   number(f[5], fileName, line), number(f[6], fileName, line));
                    form.surface.add(last);
                    break;
                case "property":
                    need(f, 3, fileName, line);
                    if (last == null)
                        throw bad(fileName, line, "a property without a component");
                    setProperty(last, f[1], f[2], fileName, line);
                    break;
                case "handler":
                    need(f, 4, fileName, line);
                    handlers.computeIfAbsent(f[1], k -> new LinkedHashMap<>()).put(f[2], f[3]);
                    break;
                default:
                    throw bad(fileName, line, "an unknown entry " + f[0]);
            }
        }
        if (form == null)
            throw new IOException(fileName + " holds no form");
        form.handlers.putAll(handlers);
        return form;
    }

    private static void setProperty(Component c, String name, String text, String fileName, int line)
        throws IOException {
        PropertyDescriptor pd = Beans.property(c.getClass(), name);
        if (pd == null || pd.getWriteMethod() == null)
            throw bad(fileName, line, "no property " + name + " in " + c.getClass().getName());
        Object value = Beans.fromText(pd, text);
        if (value == null && pd.getPropertyType().isPrimitive())
            throw bad(fileName, line, "a bad value for " + name);
        try {
            pd.getWriteMethod().invoke(c, value);
        } catch (Exception e) {
            throw bad(fileName, line, "cannot set " + name + ": " + e);
        }
    }

    private static IOException bad(String fileName, int line, String what) {
        return new IOException(fileName + " line " + line + ": " + what);
    }

    private static void need(String[] f, int count, String fileName, int line) throws IOException {
        if (f.length != count)
            throw bad(fileName, line, "expected " + count + " fields in a " + f[0] + " entry");
    }

    private static int number(String text, String fileName, int line) throws IOException {
        try {
            return Integer.parseInt(text);
        } catch (NumberFormatException e) {
            throw bad(fileName, line, "not a number: " + text);
        }
    }

    private static String join(Object... fields) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < fields.length; i++) {
            if (i > 0)
                b.append('\t');
            b.append(escape(String.valueOf(fields[i])));
        }
        return b.toString();
    }

    static String escape(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) {
            switch (c) {
                case '\\': b.append("\\\\"); break;
                case '\t': b.append("\\t"); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                default: b.append(c);
            }
        }
        return b.toString();
    }

    static String[] split(String line) {
        List<String> fields = new ArrayList<>();
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < line.length(); i++) {
            char c = line.charAt(i);
            if (c == '\t') {
                fields.add(b.toString());
                b.setLength(0);
            } else if (c == '\\' && i + 1 < line.length()) {
                char n = line.charAt(++i);
                b.append(n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n);
            } else {
                b.append(c);
            }
        }
        fields.add(b.toString());
        return fields.toArray(new String[0]);
    }
}
