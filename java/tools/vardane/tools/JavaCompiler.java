package vardane.tools;

import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

/**
 * The compiler the IDE runs inside its own virtual machine: javac's command
 * line in, javac's messages out as lines. An empty array means the sources
 * compiled without a word.
 */
public class JavaCompiler {
    // Old compilers took -O and ignored it; today's refuse it.
    private static final String OPTIMIZE = "-O";

    public JavaCompiler() {
    }

    public String[] compile(String[] args) {
        javax.tools.JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        if (javac == null)
            return new String[] {"error: no Java compiler in this runtime"};
        StringWriter out = new StringWriter();
        try (StandardJavaFileManager manager =
                 javac.getStandardFileManager(null, null, StandardCharsets.ISO_8859_1)) {
            List<String> options = new ArrayList<>();
            List<String> files = new ArrayList<>();
            String problem = split(javac, manager, args == null ? new String[0] : args, options, files);
            if (problem != null)
                return new String[] {problem};
            // The IDE writes its sources as 8-bit Latin-1 text, whatever the locale.
            if (!options.contains("-encoding")) {
                options.add("-encoding");
                options.add("ISO-8859-1");
            }
            Iterable<? extends JavaFileObject> units = manager.getJavaFileObjectsFromStrings(files);
            javac.getTask(out, manager, null, options, null, units).call();
        } catch (RuntimeException | java.io.IOException e) {
            out.write("error: " + e.getMessage() + System.lineSeparator());
        }
        return lines(out.toString());
    }

    // Options with their values go to the compiler, the rest are source files.
    private static String split(javax.tools.JavaCompiler javac, StandardJavaFileManager manager, String[] args,
                                List<String> options, List<String> files) {
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            if (arg == null || arg.isEmpty())
                continue;
            if (OPTIMIZE.equals(arg))
                continue;
            if (!arg.startsWith("-")) {
                files.add(arg);
                continue;
            }
            int values = javac.isSupportedOption(arg);
            if (values < 0)
                values = manager.isSupportedOption(arg);
            if (values < 0)
                return "error: invalid flag: " + arg;
            if (i + values >= args.length)
                return "error: " + arg + " requires an argument";
            options.add(arg);
            for (int k = 0; k < values; k++)
                options.add(args[++i]);
        }
        if (files.isEmpty())
            return "error: no source files";
        return null;
    }

    private static String[] lines(String text) {
        if (text.isEmpty())
            return new String[0];
        return text.split("\r\n|\r|\n");
    }
}
