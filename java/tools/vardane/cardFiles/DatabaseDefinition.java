package vardane.cardFiles;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.Writer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;

/**
 * The definition of one card-file table: its name, its fields (name and
 * type), its keys (ordered field names with the flags partial and unique),
 * the record length and the maximum length of the record file.
 *
 * The ".def" file is UTF-8 text. Its first line names the format and its
 * version; then one line per item, the item's words separated by tabs,
 * with tab, line feed, carriage return and backslash inside a word written
 * as \t, \n, \r and \\; the last line is "end", so that a cut-off file is
 * known. save and load give the empty text on success, else the reason.
 */
public class DatabaseDefinition {
    private static final String FORMAT = "Korvex table definition";
    private static final int VERSION = 1;
    private static final String END = "end";
    private static final Random RANDOM = new Random();

    private static final class Column {
        final String name;
        final String type;

        Column(String name, String type) {
            this.name = name;
            this.type = type;
        }
    }

    private static final class Key {
        boolean partial;
        boolean unique;
        final List<String> columns = new ArrayList<>();
    }

    private String tableName = "";
    private List<Column> columns = new ArrayList<>();
    private Map<String, Key> keys = new LinkedHashMap<>();
    private int recordLength = 16;
    private int maxRecordFileLength = 1000000;

    public DatabaseDefinition() {}

    public void clear() {
        tableName = "";
        columns = new ArrayList<>();
        keys = new LinkedHashMap<>();
        recordLength = 16;
        maxRecordFileLength = 1000000;
    }

    public void setTableName(String name) { tableName = name == null ? "" : name; }

    public String getTableName() { return tableName; }

    public void addColumn(String name, String type) { columns.add(new Column(text(name), text(type))); }

    /** A key added again keeps its place and its fields and takes the new flags. */
    public void addKey(String name, boolean partial, boolean unique) {
        Key key = keys.computeIfAbsent(text(name), k -> new Key());
        key.partial = partial;
        key.unique = unique;
    }

    public void addKeyColumn(String keyName, String columnName) {
        Key key = keys.get(text(keyName));
        if (key == null)
            throw new IllegalArgumentException("No key " + keyName);
        key.columns.add(text(columnName));
    }

    public int getColumnCount() { return columns.size(); }

    public String getColumnName(int index) { return columns.get(index).name; }

    public String getColumnType(int index) { return columns.get(index).type; }

    public String[] getKeyNames() { return keys.keySet().toArray(new String[0]); }

    public String[] getKey(String keyName) {
        Key key = keys.get(text(keyName));
        return key == null ? new String[0] : key.columns.toArray(new String[0]);
    }

    public boolean getPartial(String keyName) {
        Key key = keys.get(text(keyName));
        return key != null && key.partial;
    }

    public boolean getUnique(String keyName) {
        Key key = keys.get(text(keyName));
        return key != null && key.unique;
    }

    public int getRecordLength() { return recordLength; }

    public void setRecordLength(int length) { recordLength = length; }

    public int getMaxRecordFileLength() { return maxRecordFileLength; }

    public void setMaxRecordFileLength(int length) { maxRecordFileLength = length; }

    /** Writes a file beside the target and puts it in the target's place. */
    public String save(String fileName) {
        String unknown = unknownKeyColumn();
        if (unknown != null)
            return unknown;
        Path target = new File(fileName).getAbsoluteFile().toPath();
        if (Files.isDirectory(target))
            return fileName + " is a folder";
        if (!Files.isDirectory(target.getParent()))
            return fileName + ": the folder " + target.getParent() + " does not exist";
        // Made new (not as a private temporary file), so that the
        // definition gets the permissions any new file gets.
        Path temporary = target.resolveSibling("." + target.getFileName() + "." + RANDOM.nextInt(1 << 30) + ".tmp");
        boolean made = false;
        try {
            try (Writer out = Files.newBufferedWriter(temporary, StandardCharsets.UTF_8, StandardOpenOption.CREATE_NEW,
                    StandardOpenOption.WRITE)) {
                made = true;
                out.write(format());
            }
            replace(temporary, target);
            made = false;
            return "";
        } catch (IOException | RuntimeException e) {
            return reason(fileName, e);
        } finally {
            if (made)
                deleteQuietly(temporary);
        }
    }

    /** Reads the file; on any fault the definition stays as it was. */
    public String load(String fileName) {
        List<String> lines = new ArrayList<>();
        try (BufferedReader in = new BufferedReader(new java.io.InputStreamReader(
                Files.newInputStream(new File(fileName).toPath()),
                StandardCharsets.UTF_8.newDecoder().onMalformedInput(CodingErrorAction.REPORT)
                        .onUnmappableCharacter(CodingErrorAction.REPORT)))) {
            for (String line; (line = in.readLine()) != null;)
                lines.add(line);
        } catch (CharacterCodingException e) {
            return fileName + " is not UTF-8 text";
        } catch (IOException | RuntimeException e) {
            return reason(fileName, e);
        }
        DatabaseDefinition read = new DatabaseDefinition();
        String fault = read.parse(lines);
        if (!fault.isEmpty())
            return fileName + ": " + fault;
        tableName = read.tableName;
        columns = read.columns;
        keys = read.keys;
        recordLength = read.recordLength;
        maxRecordFileLength = read.maxRecordFileLength;
        return "";
    }

    private String format() {
        StringBuilder out = new StringBuilder();
        out.append(FORMAT).append(' ').append(VERSION).append('\n');
        line(out, "table", tableName);
        line(out, "recordLength", Integer.toString(recordLength));
        line(out, "maxRecordFileLength", Integer.toString(maxRecordFileLength));
        for (Column column : columns)
            line(out, "column", column.name, column.type);
        for (Map.Entry<String, Key> key : keys.entrySet()) {
            Key k = key.getValue();
            line(out, "key", key.getKey(), k.partial ? "1" : "0", k.unique ? "1" : "0");
            for (String column : k.columns)
                line(out, "keyColumn", column);
        }
        out.append(END).append('\n');
        return out.toString();
    }

    /** The fault of the lines, or the empty text when they were taken. */
    private String parse(List<String> lines) {
        if (lines.isEmpty() || !lines.get(0).startsWith(FORMAT + " "))
            return "not a table definition";
        String version = lines.get(0).substring(FORMAT.length() + 1);
        if (!version.equals(Integer.toString(VERSION)))
            return "unknown version " + version;
        if (!lines.get(lines.size() - 1).equals(END))
            return "the definition is cut off";
        Key current = null;
        for (int i = 1; i < lines.size() - 1; ++i) {
            List<String> words = words(lines.get(i));
            if (words == null)
                return "bad escape in line " + (i + 1);
            String fault = take(words, current);
            if (fault != null)
                return fault + " in line " + (i + 1);
            if (words.get(0).equals("key"))
                current = keys.get(words.get(1));
        }
        return unknownKeyColumn() == null ? "" : unknownKeyColumn();
    }

    /** Takes one line's words; the fault, or null. */
    private String take(List<String> words, Key current) {
        String kind = words.get(0);
        int count = words.size() - 1;
        switch (kind) {
        case "table":
            if (count != 1)
                return "bad table line";
            tableName = words.get(1);
            return null;
        case "recordLength":
        case "maxRecordFileLength":
            if (count != 1)
                return "bad length line";
            Integer value = number(words.get(1));
            if (value == null)
                return "bad number " + words.get(1);
            if (kind.equals("recordLength"))
                recordLength = value;
            else
                maxRecordFileLength = value;
            return null;
        case "column":
            if (count != 2)
                return "bad column line";
            addColumn(words.get(1), words.get(2));
            return null;
        case "key":
            if (count != 3 || !flag(words.get(2)) || !flag(words.get(3)))
                return "bad key line";
            if (keys.containsKey(words.get(1)))
                return "key " + words.get(1) + " given twice";
            addKey(words.get(1), words.get(2).equals("1"), words.get(3).equals("1"));
            return null;
        case "keyColumn":
            if (count != 1 || current == null)
                return "bad key column line";
            current.columns.add(words.get(1));
            return null;
        default:
            return "unknown line " + kind;
        }
    }

    /** The reason when a key names a field the table lacks, else null. */
    private String unknownKeyColumn() {
        for (Map.Entry<String, Key> key : keys.entrySet())
            for (String column : key.getValue().columns)
                if (!hasColumn(column))
                    return "key " + key.getKey() + " names the missing field " + column;
        return null;
    }

    private boolean hasColumn(String name) {
        for (Column column : columns)
            if (column.name.equals(name))
                return true;
        return false;
    }

    private static void line(StringBuilder out, String kind, String... words) {
        out.append(kind);
        for (String word : words)
            out.append('\t').append(escape(word));
        out.append('\n');
    }

    private static String escape(String word) {
        StringBuilder out = new StringBuilder(word.length());
        for (char c : word.toCharArray()) {
            switch (c) {
            case '\\': out.append("\\\\"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            default: out.append(c);
            }
        }
        return out.toString();
    }

    /** The line's words unescaped; null for a bad escape. */
    private static List<String> words(String line) {
        List<String> words = new ArrayList<>();
        StringBuilder word = new StringBuilder();
        for (int i = 0; i < line.length(); ++i) {
            char c = line.charAt(i);
            if (c == '\t') {
                words.add(word.toString());
                word.setLength(0);
            } else if (c != '\\') {
                word.append(c);
            } else if (++i == line.length()) {
                return null;
            } else {
                switch (line.charAt(i)) {
                case '\\': word.append('\\'); break;
                case 't': word.append('\t'); break;
                case 'n': word.append('\n'); break;
                case 'r': word.append('\r'); break;
                default: return null;
                }
            }
        }
        words.add(word.toString());
        return words;
    }

    private static Integer number(String text) {
        try {
            return Integer.valueOf(text);
        } catch (NumberFormatException e) {
            return null;
        }
    }

    private static boolean flag(String text) { return text.equals("0") || text.equals("1"); }

    private static String text(String value) { return value == null ? "" : value; }

    private static void replace(Path from, Path to) throws IOException {
        try {
            Files.move(from, to, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (AtomicMoveNotSupportedException e) {
            Files.move(from, to, StandardCopyOption.REPLACE_EXISTING);
        }
    }

    private static void deleteQuietly(Path path) {
        try {
            Files.deleteIfExists(path);
        } catch (IOException e) {
            // Nothing more can be done about a stray temporary file.
        }
    }

    private static String reason(String fileName, Exception e) {
        String message = e.getMessage();
        return fileName + ": " + (message == null ? e.toString() : e.getClass().getSimpleName() + " " + message);
    }
}
