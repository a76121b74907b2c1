package vardaneBlackboxes.panelcraft;

import java.beans.BeanInfo;
import java.beans.IntrospectionException;
import java.beans.Introspector;
import java.beans.PropertyDescriptor;
import java.beans.PropertyEditor;
import java.beans.PropertyEditorManager;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Set;

/** Bean introspection as the designer uses it: properties, tags, texts. */
final class Beans {
    private Beans() {}

    // Set through the component's bounds, its name, or derived from others.
    static final Set<String> NOT_STORED = new HashSet<>(Arrays.asList(
        "name", "x", "y", "width", "height", "bounds", "location", "size", "actionCommand",
        "displayedMnemonicIndex", "UIClassID", "left", "top", "visible"));

    static BeanInfo info(Class<?> cls) {
        try {
            return Introspector.getBeanInfo(cls);
        } catch (IntrospectionException e) {
            return null;
        }
    }

    static PropertyDescriptor property(Class<?> cls, String name) {
        BeanInfo info = info(cls);
        if (info == null)
            return null;
        for (PropertyDescriptor pd : info.getPropertyDescriptors())
            if (pd.getName().equals(name))
                return pd;
        return null;
    }

    static String text(Object value) {
        if (value instanceof java.awt.Dimension) {
            java.awt.Dimension d = (java.awt.Dimension) value;
            return d.width + ", " + d.height;
        }
        if (value instanceof java.awt.Rectangle) {
            java.awt.Rectangle r = (java.awt.Rectangle) value;
            return r.x + ", " + r.y + ", " + r.width + ", " + r.height;
        }
        if (value instanceof java.awt.Point) {
            java.awt.Point p = (java.awt.Point) value;
            return p.x + ", " + p.y;
        }
        if (value instanceof java.awt.Insets) {
            java.awt.Insets i = (java.awt.Insets) value;
            return i.top + ", " + i.left + ", " + i.bottom + ", " + i.right;
        }
        return value == null ? "" : String.valueOf(value);
    }

    /** How a value of a geometry type is written; null for other types. */
    static String textForm(String typeName) {
        if (typeName == null)
            return null;
        switch (typeName) {
            case "java.awt.Dimension": return "width, height";
            case "java.awt.Point": return "x, y";
            case "java.awt.Rectangle": return "x, y, width, height";
            case "java.awt.Insets": return "top, left, bottom, right";
            default: return null;
        }
    }

    private static final java.util.regex.Pattern NUMBER = java.util.regex.Pattern.compile("-?\\d+");

    /**
     * A geometry value from its text: its whole numbers in order, also out
     * of Java's own form ("java.awt.Dimension[width=100,height=25]"). Null
     * when the type is no geometry type or the count of numbers is wrong.
     */
    static Object geometry(Class<?> type, String text) {
        String form = textForm(type.getName());
        if (form == null || text == null)
            return null;
        java.util.List<Integer> n = new java.util.ArrayList<>();
        java.util.regex.Matcher m = NUMBER.matcher(text);
        try {
            while (m.find())
                n.add(Integer.valueOf(m.group()));
        } catch (NumberFormatException e) {
            return null;
        }
        int wanted = form.split(",").length;
        if (n.size() != wanted)
            return null;
        if (type == java.awt.Dimension.class)
            return n.get(0) < 0 || n.get(1) < 0 ? null : new java.awt.Dimension(n.get(0), n.get(1));
        if (type == java.awt.Point.class)
            return new java.awt.Point(n.get(0), n.get(1));
        if (type == java.awt.Rectangle.class)
            return n.get(2) < 0 || n.get(3) < 0 ? null : new java.awt.Rectangle(n.get(0), n.get(1), n.get(2), n.get(3));
        return new java.awt.Insets(n.get(0), n.get(1), n.get(2), n.get(3));
    }

    static PropertyEditor editor(PropertyDescriptor pd) {
        try {
            if (pd.getPropertyEditorClass() != null)
                return (PropertyEditor) pd.getPropertyEditorClass().getConstructor().newInstance();
        } catch (Throwable t) {
            // fall back to the registered editor
        }
        return pd.getPropertyType() == null ? null : PropertyEditorManager.findEditor(pd.getPropertyType());
    }

    private static Object[] enumeration(PropertyDescriptor pd) {
        Object values = pd.getValue("enumerationValues");
        return values instanceof Object[] && ((Object[]) values).length % 3 == 0 ? (Object[]) values : null;
    }

    /** The allowed values of a property, or null when it takes any. */
    static String[] tags(PropertyDescriptor pd) {
        Object[] values = enumeration(pd);
        if (values != null && values.length > 0) {
            String[] names = new String[values.length / 3];
            for (int i = 0; i < names.length; i++)
                names[i] = String.valueOf(values[3 * i]);
            return names;
        }
        Class<?> type = pd.getPropertyType();
        if (type == boolean.class || type == Boolean.class)
            return new String[] {"false", "true"};
        if (type != null && type.isEnum()) {
            Object[] constants = type.getEnumConstants();
            String[] names = new String[constants.length];
            for (int i = 0; i < names.length; i++)
                names[i] = ((Enum<?>) constants[i]).name();
            return names;
        }
        PropertyEditor editor = editor(pd);
        return editor == null ? null : editor.getTags();
    }

    /** The tag of an enumerated value; null when the property has none. */
    static String tagOf(PropertyDescriptor pd, Object value) {
        Object[] values = enumeration(pd);
        if (values == null)
            return null;
        for (int i = 0; i + 2 < values.length; i += 3)
            if (values[i + 1] != null && values[i + 1].equals(value))
                return String.valueOf(values[i]);
        return null;
    }

    /** The value a text stands for in a property; null when it stands for none. */
    static Object fromText(PropertyDescriptor pd, String text) {
        if (text == null)
            return null;
        Object[] values = enumeration(pd);
        if (values != null)
            for (int i = 0; i + 2 < values.length; i += 3)
                if (String.valueOf(values[i]).equals(text))
                    return values[i + 1];
        Class<?> type = pd.getPropertyType();
        Object parsed = parse(type, text);
        if (parsed != null || isSimple(type))
            return parsed;
        if (textForm(type.getName()) != null)
            return geometry(type, text);
        PropertyEditor editor = editor(pd);
        if (editor == null)
            return null;
        try {
            editor.setAsText(text);
            return editor.getValue();
        } catch (RuntimeException e) {
            return null;
        }
    }

    static boolean isSimple(Class<?> type) {
        return type.isPrimitive() || type == String.class || type.isEnum() || box(type) != type;
    }

    @SuppressWarnings({"unchecked", "rawtypes"})
    static Object parse(Class<?> type, String text) {
        Class<?> boxed = box(type);
        try {
            if (boxed == String.class) return text;
            if (boxed == Boolean.class) {
                if (text.equalsIgnoreCase("true")) return Boolean.TRUE;
                if (text.equalsIgnoreCase("false")) return Boolean.FALSE;
                return null;
            }
            if (boxed == Character.class) return text.length() == 1 ? text.charAt(0) : null;
            if (boxed == Byte.class) return Byte.valueOf(text.trim());
            if (boxed == Short.class) return Short.valueOf(text.trim());
            if (boxed == Integer.class) return Integer.valueOf(text.trim());
            if (boxed == Long.class) return Long.valueOf(text.trim());
            if (boxed == Float.class) return Float.valueOf(text.trim());
            if (boxed == Double.class) return Double.valueOf(text.trim());
            if (type.isEnum()) return Enum.valueOf((Class<? extends Enum>) type, text);
        } catch (IllegalArgumentException e) {
            return null;
        }
        return null;
    }

    /** A value converted to a property's type; null when it does not fit. */
    static Object coerce(Class<?> type, Object value) {
        if (value == null)
            return null;
        Class<?> boxed = box(type);
        if (boxed.isInstance(value))
            return value;
        if (value instanceof String)
            return parse(type, (String) value);
        Number n = value instanceof Character ? Integer.valueOf((Character) value)
                 : value instanceof Number ? (Number) value : null;
        if (n == null)
            return null;
        if (boxed == Byte.class) return n.byteValue();
        if (boxed == Short.class) return n.shortValue();
        if (boxed == Integer.class) return n.intValue();
        if (boxed == Long.class) return n.longValue();
        if (boxed == Float.class) return n.floatValue();
        if (boxed == Double.class) return n.doubleValue();
        if (boxed == Character.class) return (char) n.intValue();
        return null;
    }

    static Class<?> box(Class<?> type) {
        if (type == boolean.class) return Boolean.class;
        if (type == char.class) return Character.class;
        if (type == byte.class) return Byte.class;
        if (type == short.class) return Short.class;
        if (type == int.class) return Integer.class;
        if (type == long.class) return Long.class;
        if (type == float.class) return Float.class;
        if (type == double.class) return Double.class;
        return type;
    }

    /**
     * Whether the value is the user's: a size the component computes (not
     * set, as its isPreferredSizeSet says) or a value the look and feel put
     * there is not.
     */
    private static boolean setByUser(Object bean, PropertyDescriptor pd, Object value) throws Exception {
        if (value instanceof javax.swing.plaf.UIResource)
            return false;
        String name = pd.getName();
        try {
            java.lang.reflect.Method isSet = bean.getClass().getMethod(
                "is" + Character.toUpperCase(name.charAt(0)) + name.substring(1) + "Set");
            return !Boolean.FALSE.equals(isSet.invoke(bean));
        } catch (NoSuchMethodException e) {
            return true;
        }
    }

    /**
     * Properties worth keeping: simple or a geometry value (a preferred size),
     * writable, set by the user and not at their fresh value.
     */
    static java.util.List<PropertyDescriptor> changed(Object bean, Object fresh) {
        java.util.List<PropertyDescriptor> list = new java.util.ArrayList<>();
        BeanInfo info = info(bean.getClass());
        if (info == null)
            return list;
        for (PropertyDescriptor pd : info.getPropertyDescriptors()) {
            // A deprecated alias (a button's "label" for its "text") is kept
            // through the property it stands for.
            if (pd.getReadMethod() == null || pd.getWriteMethod() == null || pd.getPropertyType() == null
                || NOT_STORED.contains(pd.getName())
                || !(isSimple(pd.getPropertyType()) || textForm(pd.getPropertyType().getName()) != null)
                || pd.getWriteMethod().isAnnotationPresent(Deprecated.class))
                continue;
            try {
                Object now = pd.getReadMethod().invoke(bean);
                Object before = fresh == null ? null : pd.getReadMethod().invoke(fresh);
                if (now != null && !now.equals(before) && (isSimple(pd.getPropertyType()) || setByUser(bean, pd, now)))
                    list.add(pd);
            } catch (Throwable t) {
                // a property that cannot be read is not kept
            }
        }
        return list;
    }
}
