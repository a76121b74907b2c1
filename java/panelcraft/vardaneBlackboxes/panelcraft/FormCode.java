package vardaneBlackboxes.panelcraft;

import java.awt.Component;
import java.beans.BeanInfo;
import java.beans.EventSetDescriptor;
import java.beans.PropertyDescriptor;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The Java lines that build a form inside its generated class, which
 * extends the run-time Form (a JFrame) and declares each component as a
 * member; each attached handler is a method of that class. Members and
 * methods carry the names the IDE's generator gives them.
 */
final class FormCode {
    private FormCode() {}

    static List<String> lines(DesignForm form) {
        List<String> out = new ArrayList<>();
        out.add("getContentPane().setLayout(null);");
        out.add("setTitle(" + literal(form.getTitle()) + ");");
        out.add("setBounds(" + form.getLeft() + ", " + form.getTop() + ", " + form.getWidth() + ", "
                + form.getHeight() + ");");
        if (form.isMainMenu())
            out.add("setJMenuBar(new javax.swing.JMenuBar());");
        for (Component c : form.components()) {
            String name = memberName(c.getName());
            out.add(name + " = new " + c.getClass().getCanonicalName() + "();");
            out.add(name + ".setName(" + literal(c.getName()) + ");");
            out.add(name + ".setBounds(" + c.getX() + ", " + c.getY() + ", " + c.getWidth() + ", " + c.getHeight()
                    + ");");
            for (PropertyDescriptor pd : Beans.changed(c, FormFile.fresh(c))) {
                // A deprecated setter's value is another property's too (a
                // button's label is its text): the program is built without it.
                if (pd.getWriteMethod().isAnnotationPresent(Deprecated.class))
                    continue;
                try {
                    String value = literal(pd.getPropertyType(), pd.getReadMethod().invoke(c));
                    if (value != null)
                        out.add(name + "." + pd.getWriteMethod().getName() + "(" + value + ");");
                } catch (Exception e) {
                    // an unreadable property keeps its default
                }
            }
            // A label at the size the designer gave its caption is that
            // size for no reason of the user's: a text the program sets
            // later would show cut off.
            if (c instanceof javax.swing.JLabel && c.getSize().equals(Panelcraft.initialSize(c)))
                out.add("vardaneBlackboxes.windowsAndDialogBoxes.Form.growsWithText(" + name + ");");
            out.add("getContentPane().add(" + name + ");");
            Map<String, String> handlers = form.handlers.get(c.getName());
            if (handlers != null && !handlers.isEmpty())
                listeners(out, c, handlers);
        }
        return out;
    }

    private static void listeners(List<String> out, Component c, Map<String, String> handlers) {
        BeanInfo info = Beans.info(c.getClass());
        if (info == null)
            return;
        for (EventSetDescriptor set : info.getEventSetDescriptors()) {
            Method[] methods = set.getListenerMethods();
            boolean used = false;
            for (Method m : methods)
                used |= handlers.containsKey(m.getName());
            if (!used || set.getAddListenerMethod() == null)
                continue;
            String listener = set.getListenerType().getCanonicalName();
            out.add(memberName(c.getName()) + "." + set.getAddListenerMethod().getName() + "(new " + listener
                    + "() {");
            for (Method m : methods)
                out.add("    " + method(m, handlers.get(m.getName())));
            out.add("});");
        }
    }

    private static String method(Method m, String handler) {
        Class<?>[] types = m.getParameterTypes();
        StringBuilder params = new StringBuilder();
        StringBuilder args = new StringBuilder();
        for (int p = 0; p < types.length; p++) {
            String name = p == 0 ? "e" : "e" + p;
            if (p > 0) {
                params.append(", ");
                args.append(", ");
            }
            params.append(types[p].getCanonicalName()).append(' ').append(name);
            args.append(name);
        }
        StringBuilder b = new StringBuilder("public ").append(m.getReturnType().getCanonicalName()).append(' ')
            .append(m.getName()).append('(').append(params).append(')');
        Class<?>[] thrown = m.getExceptionTypes();
        for (int i = 0; i < thrown.length; i++)
            b.append(i == 0 ? " throws " : ", ").append(thrown[i].getCanonicalName());
        boolean returns = m.getReturnType() != void.class;
        b.append(" { ");
        if (handler != null)
            b.append(returns ? "return " : "").append(methodName(handler)).append('(').append(args).append("); ");
        else if (returns)
            b.append("return ").append(defaultValue(m.getReturnType())).append("; ");
        return b.append('}').toString();
    }

    private static final String REPLACED_IN_METHODS = " ';:,<>/?\\[]{}=-+|~`!@#$%^&*()\"";

    /** The Java name of the procedure that the IDE names so. */
    static String methodName(String handler) {
        StringBuilder b = new StringBuilder(handler.trim());
        for (int i = 0; i < b.length(); i++)
            if (REPLACED_IN_METHODS.indexOf(b.charAt(i)) >= 0)
                b.setCharAt(i, '_');
        return b.toString();
    }

    /**
     * The name of the IDE's member for a component of that name: "_", the
     * name with every sign, blank or letter beyond ASCII as "_", and, when
     * any was replaced, "_" and the replaced characters' codes as one
     * base-64 number.
     */
    static String memberName(String componentName) {
        StringBuilder b = new StringBuilder("_");
        java.math.BigInteger number = null;
        for (char c : componentName.trim().toCharArray()) {
            int digit = replacedDigit(c > 255 ? '?' : c);
            if (digit < 0) {
                b.append(c);
                continue;
            }
            b.append('_');
            number = (number == null ? java.math.BigInteger.ZERO : number)
                .shiftLeft(6).add(java.math.BigInteger.valueOf(digit));
        }
        if (number == null)
            return b.toString();
        b.append('_');
        if (number.signum() == 0)
            return b.toString();
        StringBuilder digits = new StringBuilder();
        for (java.math.BigInteger n = number; n.signum() > 0; n = n.shiftRight(6))
            digits.insert(0, base64Digit(n.intValue() & 63));
        return b.append(digits).toString();
    }

    private static int replacedDigit(int c) {
        if (c <= 32 || c >= 128) return 0;
        if (c <= 47) return c - 32;
        if (c >= 58 && c <= 64) return c - 42;
        if (c >= 91 && c <= 96) return c - 68;
        if (c >= 123 && c <= 126) return c - 94;
        return -1;
    }

    private static String base64Digit(int digit) {
        if (digit < 10) return String.valueOf((char) ('0' + digit));
        if (digit < 36) return String.valueOf((char) ('A' + digit - 10));
        if (digit < 61) return String.valueOf((char) ('a' + digit - 36));
        return "z" + (char) ('0' + digit - 61);
    }

    private static String defaultValue(Class<?> type) {
        if (type == boolean.class) return "false";
        if (type == char.class) return "'\\0'";
        if (type.isPrimitive()) return "(" + type.getName() + ") 0";
        return "null";
    }

    static String literal(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray())
            b.append(escapeChar(c, '"'));
        return b.append('"').toString();
    }

    private static String escapeChar(char c, char quote) {
        if (c == quote || c == '\\') return "\\" + c;
        if (c == '\n') return "\\n";
        if (c == '\r') return "\\r";
        if (c == '\t') return "\\t";
        if (c < 32 || c > 126) return String.format("\\u%04x", (int) c);
        return String.valueOf(c);
    }

    /** A Java literal of a simple value; null for a type it cannot spell. */
    static String literal(Class<?> type, Object value) {
        Class<?> boxed = Beans.box(type);
        if (value == null) return null;
        if (boxed == String.class) return literal((String) value);
        if (boxed == Boolean.class || boxed == Integer.class) return String.valueOf(value);
        if (boxed == Character.class) return "'" + escapeChar((Character) value, '\'') + "'";
        if (boxed == Long.class) return value + "L";
        if (boxed == Byte.class) return "(byte) " + value;
        if (boxed == Short.class) return "(short) " + value;
        if (boxed == Float.class) return floatLiteral((Float) value);
        if (boxed == Double.class) return doubleLiteral((Double) value);
        if (type.isEnum()) return type.getCanonicalName() + "." + ((Enum<?>) value).name();
        if (Beans.textForm(type.getName()) != null) return "new " + type.getName() + "(" + Beans.text(value) + ")";
        return null;
    }

    private static String floatLiteral(float f) {
        if (Float.isNaN(f)) return "Float.NaN";
        if (Float.isInfinite(f)) return f > 0 ? "Float.POSITIVE_INFINITY" : "Float.NEGATIVE_INFINITY";
        return f + "f";
    }

    private static String doubleLiteral(double d) {
        if (Double.isNaN(d)) return "Double.NaN";
        if (Double.isInfinite(d)) return d > 0 ? "Double.POSITIVE_INFINITY" : "Double.NEGATIVE_INFINITY";
        return d + "d";
    }
}
