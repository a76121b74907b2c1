import java.awt.Component;
import java.io.File;
import java.io.IOException;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.swing.JButton;
import javax.swing.SwingConstants;
import javax.tools.JavaCompiler;
import javax.tools.SimpleJavaFileObject;
import javax.tools.ToolProvider;
import vardaneBlackboxes.panelcraft.DesignForm;
import vardaneBlackboxes.panelcraft.Panelcraft;

/**
 * The designer without a display and without the IDE: every native answers
 * as with no main window. Arguments: the run-time Form jar, the class path
 * of the designer and these checks. Exits 1 when a check fails.
 */
public class PanelcraftCheck {
    private static int failures;
    private static File dir;

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.out.println("FAILED: " + what);
        }
    }

    static void equal(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> got <" + actual + ">");
    }

    public static void main(String[] args) throws Exception {
        dir = Files.createTempDirectory("korvex-designer").toFile();
        try {
            run(args[0], args[1]);
        } catch (Throwable t) {
            t.printStackTrace(System.out);
            failures++;
        }
        for (File f : dir.listFiles())
            f.delete();
        dir.delete();
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    static Panelcraft.JVDJavaType property(Panelcraft p, String name) {
        for (Panelcraft.JVDJavaType t : p.getProperties())
            if (t.jtPropertyName.equals(name))
                return t;
        return null;
    }

    static Panelcraft.JVDEventType event(Panelcraft.JVDEventType[] events, String name) {
        for (Panelcraft.JVDEventType e : events)
            if (e.etEventName.equals(name))
                return e;
        return null;
    }

    static void run(String formJar, String classPath) throws Exception {
        check(java.awt.GraphicsEnvironment.isHeadless(), "the machine is headless");
        check(Panelcraft.loadLibrarySuccess(), "the natives are loaded");
        Panelcraft p = new Panelcraft("/opt/korvex/", 0);
        equal("", p.ErrorString(), "a fresh designer has no error");
        equal(null, p.getFormName(), "no form yet");
        check(Arrays.asList(p.GetCurrentTabs()).contains("Swing"), "standard palette tab");

        placing(p);
        properties(p);
        palette(p);
        events(p);
        editor(p);
        files(p);
        badFiles();
        initCode(formJar, classPath);
        forms();
        paintingDuringAnIdeCall();
    }

    static void placing(Panelcraft p) {
        p.NewPanelcraft("Form1");
        equal("Form1", p.getFormName(), "new form is current");
        equal("Form1", Panelcraft.getActiveForm(), "new form is active");
        check(p.getCurrentSelection() instanceof DesignForm, "the form is selected at first");
        Component b1 = p.placeComponent("javax.swing.JButton", 10, 20);
        Component b2 = p.placeComponent("javax.swing.JButton", 10, 60);
        equal("button1", b1.getName(), "first free name");
        equal("button2", b2.getName(), "second free name");
        check(p.getCurrentSelection() == b2, "a placed component is selected");
        equal("button2", p.getStringValue(p.getCurrentSelection(), "name"), "name of the selection");
        equal(null, p.placeComponent("java.lang.Thread", 0, 0), "only palette classes are placed");
        p.select(b1);
        check(p.getCurrentSelection() == b1, "select");
        p.moveSelection(30, 40);
        equal(new java.awt.Point(30, 40), b1.getLocation(), "move");
        p.select(b2);
        p.deleteSelection();
        check(!p.form("Form1").components().contains(b2), "deleted component is gone");
        check(p.getCurrentSelection() instanceof DesignForm, "after a delete the form is selected");
        Component again = p.placeComponent("javax.swing.JButton", 10, 60);
        equal("button2", again.getName(), "a deleted name is free again");
        p.select(b1);
    }

    static void properties(Panelcraft p) {
        Panelcraft.JVDJavaType text = property(p, "text");
        check(text != null, "text property listed");
        equal("java.lang.String", text.jtClassName, "text type");
        equal("button1", text.jtCurrentValue, "a placed button starts captioned with its name");
        Panelcraft.JVDJavaType align = property(p, "horizontalAlignment");
        equal("int", align.jtClassName, "alignment type");
        equal("CENTER", align.jtCurrentValue, "alignment shown by its tag");
        check(align.jtEnum != null && Arrays.asList(align.jtEnum).contains("LEFT"), "alignment tags");
        check(Arrays.asList(p.getCurrentTags("horizontalAlignment")).contains("RIGHT"), "getCurrentTags");
        equal(Arrays.asList("false", "true"), Arrays.asList(property(p, "enabled").jtEnum), "boolean tags");
        equal(null, text.jtEnum, "a text takes any value");
        int defaults = 0;
        for (Panelcraft.JVDJavaType t : p.getProperties())
            defaults += t.jtDefault ? 1 : 0;
        check(defaults <= 1, "at most one default property");
        check(p.isLayoutManager("java.awt.FlowLayout"), "FlowLayout is a layout manager");
        check(!p.isLayoutManager("java.lang.String"), "String is not");
        check(!p.isLayoutManager("no.such.Type"), "an unknown type is not");
        check(!p.SupportsCustomEditor("noSuchProperty"), "an unknown property has no editor");
        check(!p.SupportsCustomEditor("text"), "texts have none");
        p.SetAsString("horizontalAlignment", "LEFT");
        equal(SwingConstants.LEFT, ((JButton) p.getCurrentSelection()).getHorizontalAlignment(), "set by tag");
        p.SetAsString("text", "Go");
        equal("Go", p.getStringValue(p.getCurrentSelection(), "text"), "set text");
        p.SetAsString("enabled", "maybe");
        check(((JButton) p.getCurrentSelection()).isEnabled(), "a bad boolean text changes nothing");
    }

    static void palette(Panelcraft p) {
        List<String> tabs = Arrays.asList(p.GetCurrentTabs());
        p.AddComponentToPallete("Checks", "no.such.Widget", "");
        p.AddComponentToPallete("Checks", "java.lang.String", "");
        p.AddComponentToPallete("Checks", "NotMakeable", "");
        equal(tabs, Arrays.asList(p.GetCurrentTabs()), "bad palette classes add nothing");
        p.AddComponentToPallete("Checks", "TestBean", "");
        check(Arrays.asList(p.GetCurrentTabs()).contains("Checks"), "a new tab");
        equal(Arrays.asList("TestBean"), Arrays.asList(p.paletteClasses("Checks")), "one class on it");

        Component bean = p.placeComponent("TestBean", 100, 10);
        equal("testBean1", bean.getName(), "bean name");
        TestBean t = (TestBean) bean;
        p.SetPropertyValue("byteValue", (byte) -5);
        p.SetPropertyValue("charValue", (char) 0xFFE9);
        p.SetPropertyValue("boolValue", true);
        p.SetPropertyValue("shortValue", (short) -300);
        p.SetPropertyValue("intValue", 123456);
        p.SetPropertyValue("longValue", -1L);
        p.SetPropertyValue("floatValue", 1.5f);
        p.SetPropertyValue("doubleValue", 2.25);
        p.SetPropertyValue("stringValue", "K\u00f6rvex\ttab");
        equal((byte) -5, t.getByteValue(), "byte");
        equal((char) 0xFFE9, t.getCharValue(), "char");
        equal(true, t.isBoolValue(), "boolean");
        equal((short) -300, t.getShortValue(), "short");
        equal(123456, t.getIntValue(), "int");
        equal(-1L, t.getLongValue(), "long");
        equal(1.5f, t.getFloatValue(), "float");
        equal(2.25, t.getDoubleValue(), "double");
        equal("K\u00f6rvex\ttab", t.getStringValue(), "string");
        equal("-1", property(p, "longValue").jtCurrentValue, "long read back as text");
        equal("long", property(p, "longValue").jtClassName, "long type");
        p.SetPropertyValue("intValue", "not a number");
        equal(123456, t.getIntValue(), "a bad text changes nothing");
        p.SetPropertyValue("noSuchProperty", 3);
    }

    static void events(Panelcraft p) {
        Panelcraft.JVDEventType[] beanEvents = p.getEvents("testBean1");
        Panelcraft.JVDEventType validate = event(beanEvents, "validate");
        check(validate != null, "own event set listed");
        equal("CheckListener", validate.etListener, "listener");
        equal("boolean", validate.returnType, "result-bearing handler");
        equal(Arrays.asList("CheckEvent"), Arrays.asList(validate.paramTypes), "parameter types");
        equal(Arrays.asList("e"), Arrays.asList(validate.params), "parameter names");
        equal("void", event(beanEvents, "checked").returnType, "void handler");

        p.select(p.form("Form1").find("button1"));
        Panelcraft.JVDEventType action = event(p.getEvents(), "actionPerformed");
        equal("java.awt.event.ActionListener", action.etListener, "button listener");
        equal(Arrays.asList("java.awt.event.ActionEvent"), Arrays.asList(action.paramTypes), "button parameters");
        p.attachEventHandler("actionPerformed", "button1_actionPerformed");
        equal("button1_actionPerformed", p.GetSelectedEventHandler("actionPerformed"), "attached");
        equal("button1_actionPerformed", p.GetSelectedEventHandler("button1", "actionPerformed"), "by name");
        equal("", p.GetSelectedEventHandler("button2", "actionPerformed"), "none on another");
        p.renameComponentEventHandlers("button1", "okButton");
        equal("okButton_actionPerformed", p.GetSelectedEventHandler("actionPerformed"), "renamed handler");
        p.renameComponentEventHandlers("okButton", "button1");
        p.select(p.form("Form1").find("testBean1"));
        p.attachEventHandler("validate", "testBean1_validate");
        p.select(p.form("Form1").find("button1"));
    }

    static void editor(Panelcraft p) {
        p.InvokePropertyEditor("text", "java.lang.String", "Go");
        Panelcraft.PendingEditor open = p.pendingEditor();
        check(open != null && open.property.equals("text"), "the editor is open");
        p.propertyEditorOk("Stop");
        equal("Stop", p.getStringValue(p.getCurrentSelection(), "text"), "the editor's OK sets the value");
        equal(null, p.pendingEditor(), "the editor is closed");
        p.SetAsString("text", "Go");

        // A text that is no size is said, and the editor stays for another.
        p.SetAsString("preferredSize", "90, 25");
        p.InvokePropertyEditor("preferredSize", "java.awt.Dimension", "90, 25");
        open = p.pendingEditor();
        p.propertyEditorOk("wide");
        equal(open, p.pendingEditor(), "the editor stays open after a refused text");
        equal("\"wide\" is not a value of preferredSize; it keeps 90, 25.", open.refusal, "the refusal is said");
        equal("90, 25", p.getStringValue(p.getCurrentSelection(), "preferredSize"), "the refused text changes nothing");
        p.propertyEditorOk("120, 40");
        equal("120, 40", p.getStringValue(p.getCurrentSelection(), "preferredSize"), "a size then typed is taken");
        equal(null, p.pendingEditor(), "the editor is closed after the size");
    }

    static File file(String name) {
        return new File(dir, name);
    }

    static void files(Panelcraft p) throws Exception {
        p.SetFormSize(500, 320);
        p.SetFormPosition(40, 50);
        File saved = file("Form1.kxm");
        p.SaveCurrentForm(saved.getPath(), "Form1");
        Panelcraft q = new Panelcraft("/opt/korvex/", 0);
        q.AddComponentToPallete("Checks", "TestBean", "");
        q.LoadPanelcraft(saved.getPath());
        equal("Form1", q.getFormName(), "loaded form");
        DesignForm f = q.form("Form1");
        equal(Arrays.asList(500, 320, 40, 50), Arrays.asList(f.getWidth(), f.getHeight(), f.getLeft(), f.getTop()),
              "form bounds");
        List<String> names = new ArrayList<>();
        for (Component c : f.components())
            names.add(c.getClass().getName() + " " + c.getName());
        equal(Arrays.asList("javax.swing.JButton button1", "javax.swing.JButton button2", "TestBean testBean1"), names,
              "components");
        JButton b = (JButton) f.find("button1");
        equal("Go", b.getText(), "text kept");
        equal(SwingConstants.LEFT, b.getHorizontalAlignment(), "alignment kept");
        equal(new java.awt.Rectangle(30, 40, p.form("Form1").find("button1").getWidth(),
                                     p.form("Form1").find("button1").getHeight()), b.getBounds(), "bounds kept");
        TestBean t = (TestBean) f.find("testBean1");
        equal((char) 0xFFE9, t.getCharValue(), "char kept");
        equal(-1L, t.getLongValue(), "long kept");
        equal("K\u00f6rvex\ttab", t.getStringValue(), "text with tab and umlaut kept");
        equal(1.5f, t.getFloatValue(), "float kept");
        q.select(b);
        equal("button1_actionPerformed", q.GetSelectedEventHandler("actionPerformed"), "handler kept");
        q.UpdateAllSymbols(); // without the IDE nothing is reported and nothing fails
        q.SaveCurrentForm(file("again.kxm").getPath(), "Form1");
        equal(Files.readAllLines(saved.toPath()), Files.readAllLines(file("again.kxm").toPath()), "round trip");
    }

    static void badFile(String label, byte[] content, String expected) throws Exception {
        File f = file(label + ".kxm");
        Files.write(f.toPath(), content);
        Panelcraft q = new Panelcraft("/opt/korvex/", 0);
        try {
            q.LoadPanelcraft(f.getPath());
            check(false, label + ": loaded");
        } catch (IOException e) {
            check(e.getMessage() != null && e.getMessage().contains(expected),
                  label + ": message <" + e.getMessage() + ">");
        }
        equal(null, q.getFormName(), label + ": no half-loaded form");
    }

    static void badFiles() throws Exception {
        List<String> good = Files.readAllLines(file("Form1.kxm").toPath());
        String cut = String.join("\n", good.subList(0, good.size() - 2)) + "\n";
        badFile("truncated", cut.getBytes(StandardCharsets.UTF_8), "cut short");
        badFile("empty", new byte[0], "not a form file");
        badFile("other", "<html>\n</html>\n".getBytes(StandardCharsets.UTF_8), "not a form file");
        badFile("binary", new byte[] {(byte) 0xff, (byte) 0xfe, 0, 1, 2}, "not a form file");
        badFile("version", "KorvexForm\t9\nend\n".getBytes(StandardCharsets.UTF_8), "unknown form file version");
        String badClass = String.join("\n", good).replace("javax.swing.JButton\tbutton2", "java.lang.String\tbutton2");
        badFile("class", badClass.getBytes(StandardCharsets.UTF_8), "is not a component");
        String badNumber = String.join("\n", good).replace("\tbutton2\t10\t", "\tbutton2\tten\t");
        badFile("number", badNumber.getBytes(StandardCharsets.UTF_8), "not a number");
        check(!new File(file("missing").getPath()).exists(), "no stray file");
        badFile("nothing", "KorvexForm\t1\nend\n".getBytes(StandardCharsets.UTF_8), "holds no form");
    }

    static class Source extends SimpleJavaFileObject {
        final String code;

        Source(String name, String code) {
            super(URI.create("string:///" + name + ".java"), Kind.SOURCE);
            this.code = code;
        }

        @Override
        public CharSequence getCharContent(boolean ignoreEncodingErrors) {
            return code;
        }
    }

    static void initCode(String formJar, String classPath) throws Exception {
        Panelcraft p = new Panelcraft("/opt/korvex/", 0);
        p.AddComponentToPallete("Checks", "TestBean", "");
        p.NewPanelcraft("frmOrder", true, false);
        p.placeComponent("javax.swing.JButton", 10, 10);
        p.SetAsString("text", "Say \"hi\" \u00e9");
        p.attachEventHandler("actionPerformed", "button1_actionPerformed");
        p.placeComponent("TestBean", 10, 50);
        p.SetPropertyValue("longValue", 9L);
        p.attachEventHandler("validate", "testBean1_validate");
        String[] lines = p.GetInitCodeForForm("frmOrder");
        StringBuilder src = new StringBuilder();
        src.append("public class FrmOrder extends vardaneBlackboxes.windowsAndDialogBoxes.Form {\n");
        // Members under the IDE's names for the components.
        src.append("    javax.swing.JButton _button1;\n    TestBean _testBean1;\n");
        src.append("    public FrmOrder() {\n");
        for (String line : lines)
            src.append("        ").append(line).append('\n');
        src.append("    }\n");
        src.append("    void button1_actionPerformed(java.awt.event.ActionEvent e) { }\n");
        src.append("    boolean testBean1_validate(CheckEvent e) { return false; }\n");
        src.append("}\n");
        String code = src.toString();
        check(code.contains("button1_actionPerformed(e);"), "action handler wired");
        check(code.contains("return testBean1_validate(e);"), "result-bearing handler returns its result");
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        File out = Files.createTempDirectory(dir.toPath(), "out").toFile();
        java.io.StringWriter messages = new java.io.StringWriter();
        boolean compiled = javac.getTask(messages, null, null,
                                         Arrays.asList("-cp", formJar + File.pathSeparator + classPath, "-d",
                                                       out.getPath()),
                                         null, Arrays.asList(new Source("FrmOrder", code))).call();
        check(compiled, "initialisation code compiles:\n" + code + "\n" + messages);
    }

    static void forms() {
        Panelcraft p = new Panelcraft("/opt/korvex/", 0);
        p.NewPanelcraft("FormA");
        p.NewPanelcraft("FormB");
        equal("FormB", p.getFormName(), "newest form current");
        p.switchForm("FormA");
        equal("FormA", p.getFormName(), "switched");
        equal("FormA", Panelcraft.getActiveForm(), "active after switch");
        p.SetFormActive("FormB");
        equal("FormB", p.getFormName(), "IDE makes a form active");
        p.SetFormActive("NoSuchForm");
        equal("FormB", p.getFormName(), "an unknown form changes nothing");
        p.DestroyPanelcraft();
        equal(null, p.getFormName(), "destroyed");
    }

    // The overlay paints holding the toolkit's tree lock and asks for the
    // selection; an IDE call meanwhile makes controls (the form's code) and
    // needs the tree lock. Here the painter holds the tree lock until the IDE
    // call waits for it, then asks: it must get its answer.
    static void paintingDuringAnIdeCall() throws Exception {
        Panelcraft p = new Panelcraft("/opt/korvex/", 0);
        p.NewPanelcraft("Painted");
        Component button = p.placeComponent("javax.swing.JButton", 10, 10);
        DesignForm form = p.form("Painted");
        Thread ide = new Thread(() -> p.GetInitCodeForForm("Painted"));
        ide.setDaemon(true);
        Component[] answer = new Component[1];
        Thread painter = new Thread(() -> {
            synchronized (button.getTreeLock()) {
                ide.start();
                for (int i = 0; i < 500 && ide.getState() != Thread.State.BLOCKED; i++)
                    sleep(10);
                answer[0] = p.selected(form);
            }
        });
        painter.setDaemon(true);
        painter.start();
        painter.join(5000);
        check(!painter.isAlive(), "painting and the form's code wait on each other");
        ide.join(5000);
        check(!ide.isAlive(), "the form's code never came");
        check(answer[0] == button, "the painter sees the selection");
    }

    static void sleep(long ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
