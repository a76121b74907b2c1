package vardane.tools;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * The class-description tool: describes the public constructors, fields and
 * methods a compiled class declares itself in "<folder>/<simple name>.jmf",
 * one line each, types named after erasure. The class is loaded without
 * running its static initialiser, through the given class path, the root
 * the class file's folder lies in and the JDK's own classes. A class that
 * cannot be described raises, and nothing is written.
 */
public class JMF {
    public JMF(String classPath, String className, String folder, boolean ignored) throws Exception {
        Class<?> described = load(classPath, className, folder);
        String text = describe(described);
        String simple = className.substring(className.lastIndexOf('.') + 1);
        write(new File(folder, simple + ".jmf"), text);
    }

    private static Class<?> load(String classPath, String className, String folder) throws Exception {
        List<URL> urls = new ArrayList<>();
        File root = packageRoot(className, folder);
        if (root != null)
            urls.add(root.toURI().toURL());
        for (String entry : classPath.split(File.pathSeparator))
            if (!entry.isEmpty())
                urls.add(toUrl(entry));
        ClassLoader loader = new URLClassLoader(urls.toArray(new URL[0]), ClassLoader.getPlatformClassLoader());
        try {
            return Class.forName(className, false, loader);
        } catch (LinkageError e) {
            throw new ClassNotFoundException("Cannot describe " + className + ": " + e, e);
        }
    }

    private static URL toUrl(String entry) throws MalformedURLException {
        return new File(entry).toURI().toURL();
    }

    /** The folder above the class's package folders; null when the folder does not end in them. */
    private static File packageRoot(String className, String folder) {
        File root = new File(folder).getAbsoluteFile();
        String[] words = className.split("\\.");
        for (int i = words.length - 2; i >= 0; i--) {
            if (root == null || !root.getName().equals(words[i]))
                return null;
            root = root.getParentFile();
        }
        return root;
    }

    static String describe(Class<?> c) throws Exception {
        StringBuilder text = new StringBuilder();
        text.append(header(c)).append('\n');

        List<Constructor<?>> constructors = new ArrayList<>();
        for (Constructor<?> k : c.getDeclaredConstructors())
            if (Modifier.isPublic(k.getModifiers()) && !k.isSynthetic())
                constructors.add(k);
        constructors.sort(Comparator.comparing(JMF::parameters));
        text.append(constructors.size()).append('\n');
        for (Constructor<?> k : constructors)
            text.append(constructorLine(c, k)).append('\n');

        List<Field> fields = new ArrayList<>();
        for (Field f : c.getDeclaredFields())
            if (Modifier.isPublic(f.getModifiers()) && !f.isSynthetic())
                fields.add(f);
        fields.sort(Comparator.comparing(Field::getName));
        text.append(fields.size()).append('\n');
        for (Field f : fields)
            text.append(fieldLine(f)).append('\n');

        List<Method> methods = new ArrayList<>();
        for (Method m : c.getDeclaredMethods())
            if (Modifier.isPublic(m.getModifiers()) && !m.isSynthetic() && !m.isBridge())
                methods.add(m);
        methods.sort(Comparator.comparing(Method::getName).thenComparing(JMF::parameters));
        text.append(methods.size()).append('\n');
        for (Method m : methods)
            text.append(methodLine(m)).append('\n');
        return text.toString();
    }

    private static String header(Class<?> c) {
        Class<?> parent = c.getSuperclass();
        String parentName = parent == null ? "" : parent.getName();
        if (Modifier.isAbstract(c.getModifiers()))
            return "abstract " + c.getName() + " : " + parentName;
        return c.getName() + ":" + parentName;
    }

    private static String constructorLine(Class<?> c, Constructor<?> k) {
        String line = c.getSimpleName() + "(" + parameters(k) + ")";
        return declaresChecked(k) ? line + " E" : line;
    }

    private static boolean declaresChecked(Executable e) {
        for (Class<?> thrown : e.getExceptionTypes())
            if (!RuntimeException.class.isAssignableFrom(thrown) && !Error.class.isAssignableFrom(thrown))
                return true;
        return false;
    }

    private static String fieldLine(Field f) {
        int modifiers = f.getModifiers();
        StringBuilder line = new StringBuilder();
        if (Modifier.isFinal(modifiers))
            line.append("final ");
        if (Modifier.isStatic(modifiers))
            line.append("static ");
        return line.append(f.getType().getTypeName()).append(' ').append(f.getName()).toString();
    }

    private static String methodLine(Method m) {
        int modifiers = m.getModifiers();
        StringBuilder line = new StringBuilder();
        if (Modifier.isAbstract(modifiers))
            line.append("abstract ");
        if (Modifier.isFinal(modifiers))
            line.append("final ");
        if (Modifier.isStatic(modifiers))
            line.append("static ");
        line.append(m.getReturnType().getTypeName()).append(' ').append(m.getName());
        return line.append('(').append(parameters(m)).append(')').toString();
    }

    private static String parameters(Executable e) {
        StringBuilder list = new StringBuilder();
        for (Class<?> type : e.getParameterTypes()) {
            if (list.length() > 0)
                list.append(',');
            list.append(type.getTypeName());
        }
        return list.toString();
    }

    /**
     * A new file made exclusively beside the final name, then renamed over
     * it: a link at the name is replaced, never written through.
     */
    private static void write(File file, String text) throws IOException {
        Path target = file.toPath();
        Path temporary = Files.createTempFile(target.toAbsolutePath().getParent(), file.getName() + ".", ".tmp");
        try {
            Files.write(temporary, text.getBytes(StandardCharsets.ISO_8859_1));
            Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }
}
