package vardaneBlackboxes.panelcraft;

import java.awt.Component;
import java.awt.GraphicsEnvironment;
import java.beans.BeanInfo;
import java.beans.EventSetDescriptor;
import java.beans.PropertyDescriptor;
import java.beans.PropertyEditor;
import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import javax.swing.JButton;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.JTabbedPane;
import javax.swing.JTextField;
import javax.swing.SwingUtilities;
import javax.swing.UIManager;

/**
 * The window designer. The IDE calls it on its main thread through JNI; the
 * user's actions arrive on the event thread. It reaches the IDE only through
 * the natives, which send messages that the IDE's main thread handles, so
 * no IDE call here ever waits for the event thread, and no action holds the
 * state lock while it calls a native.
 */
public class Panelcraft implements DesignOverlay.Host {
    /** A property of the selection, as the IDE's property grid shows it. */
    public static class JVDJavaType {
        public String jtPropertyName;
        public String jtClassName;
        public String jtCurrentValue;
        public boolean jtDefault;
        public String[] jtEnum;
    }

    /** One listener method of the selection, as the IDE's event grid shows it. */
    public static class JVDEventType {
        public String etEventName;
        public String etListener;
        public boolean etDefault;
        public String returnType;
        public String[] paramTypes;
        public String[] params;
    }

    public static final String PALETTE_TITLE = "VardaneComponentPallete";
    /** "true" when the IDE embeds the palette in a window of its own. */
    public static final String PALETTE_EMBEDDED_PROPERTY = "Korvex.palette.embedded";
    public static final String FORM_FILE_MAGIC = "KorvexForm";
    public static final int FORM_FILE_VERSION = 1;

    private static boolean libraryLoaded;
    private static volatile String activeForm = "";
    private static volatile String projectPath = "";

    static {
        libraryLoaded = loadNatives();
    }

    // Sending natives block until the IDE's main thread has handled them.
    native boolean SetCurrentControl(String name);
    native void NativeDebugOut(String text, int unused);
    native boolean TriggerDefaultEventHandler();
    native boolean TriggerDefaultPropertyEditor();
    native String GetKorvexPath();
    native void AddNewControl(Object control, String name, String type);
    native boolean IsNameUsed(String name);
    native void DeleteControl(String name);
    native boolean IsControlKept(String name);
    native void RemoveCurrentControl(Object control);
    native long SetPropertyEditorResult(String property, String value);
    native String IsEventHandled(String event);
    native long createNewForm();
    native void notifyFormChanged(String form);
    native void UpdateSymbolNameTable(Object component);
    native void CurrentFormMoved();
    native long CurrentFormResized();

    private final Object lock = new Object();
    private final String exeFolder;
    private int lookAndFeel;
    private final boolean headless = GraphicsEnvironment.isHeadless();
    private final Map<String, DesignForm> forms = new LinkedHashMap<>();
    private final Map<DesignForm, byte[]> savedBytes = new java.util.WeakHashMap<>();
    // Written under the lock; painting reads them without it (see selected).
    private volatile DesignForm currentForm;
    private volatile Object selection;
    private String errorString = "";
    private String currentDirectory = "";
    // One palette for every designer of the machine: the IDE holds one window
    // of it, and a pick there places on whichever designer's form is clicked.
    private static final Object paletteLock = new Object();
    private static final Map<String, List<Class<?>>> palette = new LinkedHashMap<>();
    private static Class<?> armedClass; // the palette's choice waiting for a click on a form
    private static JFrame paletteFrame; // event thread only
    private static JTabbedPane paletteTabs;
    private PendingEditor pendingEditor;

    /** A property editor that the IDE opened and whose OK is still to come. */
    public static final class PendingEditor {
        public final String property;
        public final String typeName;
        public final String initialValue;
        JFrame frame;
        JTextField field;
        javax.swing.JLabel note;
        /** What the editor said of the last text its OK refused; null while none. */
        public volatile String refusal;

        PendingEditor(String property, String typeName, String initialValue) {
            this.property = property;
            this.typeName = typeName;
            this.initialValue = initialValue;
        }
    }

    public Panelcraft(String exeFolder, int lookAndFeel) {
        this.exeFolder = exeFolder == null ? "" : exeFolder;
        this.lookAndFeel = lookAndFeel;
        synchronized (paletteLock) {
            if (palette.isEmpty())
                palette.put("Swing", new ArrayList<>(Arrays.asList(javax.swing.JButton.class,
                    javax.swing.JLabel.class, javax.swing.JTextField.class, javax.swing.JCheckBox.class,
                    javax.swing.JRadioButton.class, javax.swing.JComboBox.class, javax.swing.JTextArea.class,
                    javax.swing.JPanel.class)));
        }
        if (!headless)
            SwingUtilities.invokeLater(Panelcraft::buildPaletteWindow);
    }

    // ---- loading --------------------------------------------------------

    private static boolean loadNatives() {
        try {
            URL location = Panelcraft.class.getProtectionDomain().getCodeSource().getLocation();
            File jar = new File(location.toURI());
            File lib = new File(new File(jar.getParentFile().getParentFile(), "lib"), "libPanelcraft.so");
            if (lib.isFile()) {
                System.load(lib.getAbsolutePath());
                return true;
            }
        } catch (Throwable t) {
            // fall back to the library path
        }
        try {
            System.loadLibrary("Panelcraft");
            return true;
        } catch (Throwable t) {
            return false;
        }
    }

    public static boolean loadLibrarySuccess() {
        return libraryLoaded;
    }

    public static String getActiveForm() {
        return activeForm;
    }

    public static void setProjectPath(String path) {
        projectPath = path == null ? "" : path;
    }

    public static String projectPath() {
        return projectPath;
    }

    public String ErrorString() {
        return errorString;
    }

    public boolean isHeadless() {
        return headless;
    }

    public String exeFolder() {
        return exeFolder;
    }

    private void debugOut(String text) {
        if (libraryLoaded)
            NativeDebugOut(text, 0);
        else
            System.err.println("Panelcraft: " + text);
    }

    // ---- forms ------------------------------------------------------------

    public void NewPanelcraft(String formName) {
        NewPanelcraft(formName, false, false);
    }

    public void NewPanelcraft(String formName, boolean mainMenu, boolean statusBar) {
        DesignForm form = new DesignForm(formName);
        form.setMainMenu(mainMenu);
        form.setStatusBar(statusBar);
        synchronized (lock) {
            forms.put(formName, form);
            currentForm = form;
            selection = form;
        }
        activeForm = formName;
        showForm(form);
    }

    public void LoadPanelcraft(String path) throws IOException {
        DesignForm form = readForm(resolve(path));
        synchronized (lock) {
            forms.put(form.getName(), form);
            currentForm = form;
            selection = form;
        }
        activeForm = form.getName();
        showForm(form);
    }

    public void DestroyPanelcraft() {
        List<DesignForm> gone;
        synchronized (lock) {
            gone = new ArrayList<>(forms.values());
            forms.clear();
            currentForm = null;
            selection = null;
        }
        // A form's frame may still be coming from the event thread: its
        // frames are looked at there, after they were made.
        if (!headless)
            SwingUtilities.invokeLater(() -> {
                for (DesignForm f : gone)
                    if (f.frame != null)
                        f.frame.dispose();
            });
    }

    public String getFormName() {
        synchronized (lock) {
            return currentForm == null ? null : currentForm.getName();
        }
    }

    public void SetFormActive(String formName) {
        DesignForm form;
        synchronized (lock) {
            form = forms.get(formName);
            if (form == null)
                return;
            currentForm = form;
            selection = form;
        }
        activeForm = formName;
        if (headless)
            return;
        // Back from minimised at once, on the caller's thread; bringing it
        // in front is the IDE's request to the window manager. A request
        // made late on a busy event thread would undo what the user did to
        // the window meanwhile (minimised it again).
        JFrame minimised = form.frame;
        if (minimised != null && (minimised.getExtendedState() & JFrame.ICONIFIED) != 0)
            minimised.setExtendedState(JFrame.NORMAL);
        // Shown again after the user closed it.
        SwingUtilities.invokeLater(() -> {
            JFrame frame = form.frame;
            if (frame == null)
                return;
            if (!frame.isVisible()) {
                form.reshown(frame);
                frame.setVisible(true);
            }
            repaintOverlay(form);
        });
    }

    public void SaveCurrentForm(String path, String formName) throws IOException {
        synchronized (lock) {
            DesignForm form = formToSave(formName);
            byte[] bytes = formBytes(form);
            savedBytes.put(form, bytes);
            writeForm(bytes, resolve(path));
        }
    }

    /**
     * The bytes the last SaveCurrentForm wrote for the form, by which a save
     * judges the file whole; null when it wrote none.
     */
    public byte[] FormFileBytes(String formName) throws IOException {
        synchronized (lock) {
            return savedBytes.get(formToSave(formName));
        }
    }

    private DesignForm formToSave(String formName) throws IOException {
        DesignForm form = formName == null ? currentForm : forms.get(formName);
        if (form == null)
            form = currentForm;
        if (form == null)
            throw new IOException("No form to save");
        return form;
    }

    public void SetFormSize(int width, int height) {
        synchronized (lock) {
            if (currentForm == null)
                return;
            currentForm.setWidth(width);
            currentForm.setHeight(height);
        }
    }

    public void SetFormPosition(int left, int top) {
        synchronized (lock) {
            if (currentForm == null)
                return;
            currentForm.setLeft(left);
            currentForm.setTop(top);
        }
    }

    /**
     * The IDE shows the current form's window with its inside's top-left
     * corner there on the screen; the form keeps its own position.
     */
    public void showFormAt(int screenLeft, int screenTop) {
        DesignForm form;
        synchronized (lock) {
            form = currentForm;
        }
        if (form == null || headless)
            return;
        SwingUtilities.invokeLater(() -> {
            if (form.frame != null)
                form.showAt(form.frame, screenLeft, screenTop);
        });
    }

    /**
     * The current form's window inside on the screen: left, top, width,
     * height; null while it is not shown.
     */
    public int[] formWindowInside() {
        DesignForm form;
        synchronized (lock) {
            form = currentForm;
        }
        JFrame f = form == null || headless ? null : form.frame;
        if (f == null || !f.isShowing())
            return null;
        java.awt.Rectangle bounds = f.getBounds();
        java.awt.Insets in = f.getInsets();
        return new int[] {bounds.x + in.left, bounds.y + in.top, bounds.width - in.left - in.right,
                          bounds.height - in.top - in.bottom};
    }

    /** The current form's window while it has one on the screen (for the IDE to find it there), else null. */
    public JFrame formWindow() {
        DesignForm form;
        synchronized (lock) {
            form = currentForm;
        }
        JFrame f = form == null || headless ? null : form.frame;
        return f != null && f.isDisplayable() ? f : null;
    }

    public void forceCurrentDirectory(String directory) {
        currentDirectory = directory == null ? "" : directory;
    }

    private File resolve(String path) {
        File f = new File(path.replace('\\', '/'));
        if (f.isAbsolute() || currentDirectory.isEmpty())
            return f;
        return new File(currentDirectory, f.getPath());
    }

    /** The designer's forms, for the user's form switch. */
    public List<String> formNames() {
        synchronized (lock) {
            return new ArrayList<>(forms.keySet());
        }
    }

    public DesignForm form(String formName) {
        synchronized (lock) {
            return forms.get(formName);
        }
    }

    // ---- palette ----------------------------------------------------------

    public String[] GetCurrentTabs() {
        synchronized (paletteLock) {
            return palette.keySet().toArray(new String[0]);
        }
    }

    /** The classes on one palette tab, in palette order. */
    public String[] paletteClasses(String tab) {
        synchronized (paletteLock) {
            List<Class<?>> list = palette.get(tab);
            if (list == null)
                return new String[0];
            String[] names = new String[list.size()];
            for (int i = 0; i < names.length; i++)
                names[i] = list.get(i).getName();
            return names;
        }
    }

    public void AddComponentToPallete(String tab, String className, String iconFile) {
        Class<?> cls;
        try {
            cls = Class.forName(className, true, classPathLoader());
        } catch (Throwable t) {
            debugOut("Cannot load palette class " + className + ": " + t);
            return;
        }
        if (!Component.class.isAssignableFrom(cls)) {
            debugOut("Palette class " + className + " is not a component");
            return;
        }
        try {
            cls.getConstructor().newInstance();
        } catch (Throwable t) {
            debugOut("Palette class " + className + " cannot be made: " + t);
            return;
        }
        synchronized (paletteLock) {
            List<Class<?>> list = palette.computeIfAbsent(tab, k -> new ArrayList<>());
            if (!list.contains(cls))
                list.add(cls);
        }
        if (!headless)
            SwingUtilities.invokeLater(Panelcraft::refillPalette);
    }

    // The IDE widens the class path only by changing the property.
    private ClassLoader classPathLoader() throws IOException {
        String path = System.getProperty("java.class.path", "");
        List<URL> urls = new ArrayList<>();
        for (String entry : path.split(File.pathSeparator))
            if (!entry.isEmpty())
                urls.add(new File(entry).toURI().toURL());
        return new URLClassLoader(urls.toArray(new URL[0]), Panelcraft.class.getClassLoader());
    }

    public void ReshowPallete() {
        if (!headless)
            SwingUtilities.invokeLater(() -> {
                buildPaletteWindow();
                paletteFrame.setVisible(true);
            });
    }

    private static void buildPaletteWindow() {
        if (paletteFrame != null)
            return;
        paletteFrame = new JFrame(PALETTE_TITLE);
        // A decorated frame takes every reparenting as a window manager's
        // frame and shifts its content by where it then sits in its new
        // parent, which can put the whole palette out of sight.
        paletteFrame.setUndecorated(Boolean.getBoolean(PALETTE_EMBEDDED_PROPERTY));
        paletteTabs = new JTabbedPane();
        paletteFrame.getContentPane().add(paletteTabs);
        refillPalette();
        paletteFrame.setSize(420, 110);
        paletteFrame.setVisible(true);
    }

    private static void refillPalette() {
        if (paletteTabs == null)
            return;
        paletteTabs.removeAll();
        Map<String, List<Class<?>>> shown = new LinkedHashMap<>();
        synchronized (paletteLock) {
            palette.forEach((tab, list) -> shown.put(tab, new ArrayList<>(list)));
        }
        for (Map.Entry<String, List<Class<?>>> tab : shown.entrySet()) {
            JPanel page = new JPanel();
            for (Class<?> c : tab.getValue()) {
                JButton button = new JButton(c.getName().substring(c.getName().lastIndexOf('.') + 1));
                button.addActionListener(e -> arm(c.getName()));
                page.add(button);
            }
            paletteTabs.addTab(tab.getKey(), page);
        }
        paletteTabs.revalidate();
    }

    /** The user picked a palette entry: the next click on a form places it. */
    public void armPalette(String className) {
        arm(className);
    }

    private static void arm(String className) {
        synchronized (paletteLock) {
            armedClass = null;
            for (List<Class<?>> list : palette.values())
                for (Class<?> c : list)
                    if (c.getName().equals(className))
                        armedClass = c;
        }
    }

    // ---- user actions -----------------------------------------------------

    /**
     * Places a new component of a palette class on the current form at (x, y)
     * and selects it; null when there is no form or the class is not on the
     * palette.
     */
    public Component placeComponent(String className, int x, int y) {
        synchronized (lock) {
            if (currentForm == null)
                return null;
        }
        Class<?> cls = null;
        synchronized (paletteLock) {
            for (List<Class<?>> list : palette.values())
                for (Class<?> c : list)
                    if (c.getName().equals(className))
                        cls = c;
        }
        if (cls == null)
            return null;
        Component component;
        try {
            component = (Component) cls.getConstructor().newInstance();
        } catch (Throwable t) {
            debugOut("Cannot make " + className + ": " + t);
            return null;
        }
        String name = freeName(cls);
        component.setName(name);
        giveCaption(component, name);
        java.awt.Dimension size = initialSize(component);
        component.setBounds(x, y, size.width, size.height);
        DesignForm form;
        synchronized (lock) {
            form = currentForm;
            if (form == null)
                return null;
            form.surface.add(component);
            selection = component;
        }
        // A null layout lays nothing out, so nothing paints the new child.
        form.surface.repaint(component.getBounds());
        repaintOverlay(form);
        if (libraryLoaded) {
            AddNewControl(component, name, cls.getName());
            SetCurrentControl(name);
        }
        return component;
    }

    // An empty label is invisible and an empty button a sliver: a control
    // that shows a caption starts with its name.
    private static void giveCaption(Component component, String name) {
        if (component instanceof javax.swing.AbstractButton) {
            javax.swing.AbstractButton button = (javax.swing.AbstractButton) component;
            if (button.getText() == null || button.getText().isEmpty())
                button.setText(name);
        } else if (component instanceof javax.swing.JLabel) {
            javax.swing.JLabel label = (javax.swing.JLabel) component;
            if (label.getText() == null || label.getText().isEmpty())
                label.setText(name);
        }
    }

    /** A new control's size: its caption shows whole, an empty field has room. */
    static java.awt.Dimension initialSize(Component component) {
        int minWidth = 20;
        int minHeight = 20;
        if (component instanceof javax.swing.JTextArea) {
            minWidth = 160;
            minHeight = 80;
        } else if (component instanceof javax.swing.text.JTextComponent || component instanceof javax.swing.JComboBox) {
            minWidth = 120;
        } else if (component instanceof javax.swing.JPanel) {
            minWidth = 100;
            minHeight = 80;
        }
        try {
            java.awt.Dimension d = component.getPreferredSize();
            return new java.awt.Dimension(Math.max(d.width, minWidth), Math.max(d.height, minHeight));
        } catch (Throwable t) {
            return new java.awt.Dimension(Math.max(80, minWidth), Math.max(24, minHeight));
        }
    }

    // Properties that set the place or size themselves: a control is not
    // grown to its caption after them.
    private static final java.util.Set<String> GEOMETRY = new java.util.HashSet<>(Arrays.asList(
        "left", "top", "width", "height", "bounds", "location", "size", "preferredSize", "minimumSize",
        "maximumSize"));

    /**
     * After a property changed what a control shows (its caption, font,
     * icon), the control grows to show it whole; it never shrinks, so a
     * size the user gave stays. True when the bounds changed.
     */
    static boolean fitCaption(Component component) {
        if (component instanceof javax.swing.text.JTextComponent)
            return false; // its text is content, not a caption
        java.awt.Dimension preferred;
        try {
            preferred = component.getPreferredSize();
        } catch (Throwable t) {
            return false;
        }
        int width = Math.max(component.getWidth(), preferred.width);
        int height = Math.max(component.getHeight(), preferred.height);
        if (width == component.getWidth() && height == component.getHeight())
            return false;
        component.setSize(width, height);
        return true;
    }

    // A name the form does not have and the IDE's unit does not know yet.
    private String freeName(Class<?> cls) {
        String base = cls.getSimpleName();
        if (base.length() > 1 && base.charAt(0) == 'J' && Character.isUpperCase(base.charAt(1)))
            base = base.substring(1);
        base = Character.toLowerCase(base.charAt(0)) + base.substring(1);
        for (int i = 1;; i++) {
            String candidate = base + i;
            boolean taken;
            synchronized (lock) {
                taken = currentForm != null && currentForm.hasName(candidate);
            }
            if (!taken && !(libraryLoaded && IsNameUsed(candidate)))
                return candidate;
        }
    }

    /** Selects a component of the current form, or the form itself (null). */
    public void select(Component component) {
        String name;
        synchronized (lock) {
            if (currentForm == null)
                return;
            if (component != null && component.getParent() != currentForm.surface)
                return;
            selection = component == null ? currentForm : component;
            name = component == null ? currentForm.getName() : component.getName();
            repaintOverlay(currentForm);
        }
        if (libraryLoaded)
            SetCurrentControl(name);
    }

    public void moveSelection(int x, int y) {
        Component moved;
        synchronized (lock) {
            if (!(selection instanceof Component))
                return;
            moved = (Component) selection;
            moved.setLocation(x, y);
        }
        changedBounds(moved);
    }

    /** Gives the selected control new bounds, as a drag of its handles does. */
    public void setSelectionBounds(int x, int y, int width, int height) {
        Component sized;
        synchronized (lock) {
            if (!(selection instanceof Component))
                return;
            sized = (Component) selection;
            sized.setBounds(x, y, Math.max(width, DesignOverlay.MINIMUM), Math.max(height, DesignOverlay.MINIMUM));
        }
        changedBounds(sized);
    }

    // The IDE's grids show the bounds: they are read again.
    private void changedBounds(Component component) {
        component.validate();
        DesignForm form = formOf(component);
        if (form != null) {
            form.surface.repaint();
            repaintOverlay(form);
        }
        if (libraryLoaded && component.getName() != null)
            SetCurrentControl(component.getName());
    }

    private DesignForm formOf(Component component) {
        synchronized (lock) {
            for (DesignForm form : forms.values())
                if (component.getParent() == form.surface)
                    return form;
        }
        return null;
    }

    private static void repaintOverlay(DesignForm form) {
        DesignOverlay overlay = form.overlay;
        if (overlay != null)
            overlay.repaint();
    }

    // ---- the overlay's requests (event thread) ----------------------------

    @Override
    public Component selected(DesignForm form) {
        // Painting asks holding the toolkit's tree lock, which IDE calls take
        // inside the designer's lock (making or sizing a control): taking the
        // lock here would make a drag's repaint and the IDE wait on each other.
        Object chosen = selection;
        return form == currentForm && chosen instanceof Component ? (Component) chosen : null;
    }

    @Override
    public boolean placeArmed(DesignForm form, int x, int y) {
        Class<?> armed;
        synchronized (paletteLock) {
            armed = armedClass;
            armedClass = null;
        }
        if (armed == null)
            return false;
        bringForward(form);
        placeComponent(armed.getName(), x, y);
        return true;
    }

    @Override
    public void select(DesignForm form, Component component) {
        bringForward(form);
        select(component);
        repaintOverlay(form);
    }

    @Override
    public void dragged(DesignForm form, Component component) {
        changedBounds(component);
    }

    @Override
    public void deleteSelected(DesignForm form) {
        bringForward(form);
        deleteSelection();
        repaintOverlay(form);
    }

    // A click on another form makes it the designer's current one, and
    // the form the IDE's grids follow: each form has its designer, and the
    // IDE asks whichever it holds which form the user works in.
    private void bringForward(DesignForm form) {
        String name;
        boolean own;
        synchronized (lock) {
            own = forms.containsValue(form);
            name = own && form != currentForm ? form.getName() : null;
        }
        if (name != null)
            switchForm(name);
        else if (own)
            activeForm = form.getName();
    }

    /** Deletes the selected component; the form then becomes the selection. */
    public void deleteSelection() {
        Component removed;
        String formName;
        synchronized (lock) {
            if (!(selection instanceof Component) || currentForm == null)
                return;
            removed = (Component) selection;
        }
        // The IDE asks first when the program uses the control; no native
        // is called under the lock.
        if (libraryLoaded && IsControlKept(removed.getName()))
            return;
        synchronized (lock) {
            if (selection != removed || currentForm == null)
                return;
            currentForm.surface.remove(removed);
            currentForm.surface.repaint(removed.getBounds());
            repaintOverlay(currentForm);
            currentForm.handlers.remove(removed.getName());
            selection = currentForm;
            formName = currentForm.getName();
        }
        if (libraryLoaded) {
            RemoveCurrentControl(removed);
            SetCurrentControl(formName);
        }
    }

    /** The user brought another form to the front. */
    public void switchForm(String formName) {
        synchronized (lock) {
            DesignForm form = forms.get(formName);
            if (form == null || form == currentForm)
                return;
            currentForm = form;
            selection = form;
        }
        activeForm = formName;
        if (libraryLoaded)
            notifyFormChanged(formName);
    }

    private void showForm(DesignForm form) {
        if (headless)
            return;
        SwingUtilities.invokeLater(() -> {
            JFrame frame = new JFrame(form.getTitle());
            frame.setDefaultCloseOperation(JFrame.HIDE_ON_CLOSE);
            // The program's form has the same empty menu bar.
            if (form.isMainMenu())
                frame.setJMenuBar(new javax.swing.JMenuBar());
            frame.getContentPane().add(form.surface);
            DesignOverlay overlay = new DesignOverlay(form, this);
            frame.setGlassPane(overlay);
            overlay.setVisible(true);
            form.overlay = overlay;
            form.place(frame, new java.awt.Rectangle(form.getLeft(), form.getTop(), form.getWidth(), form.getHeight()));
            frame.addComponentListener(new java.awt.event.ComponentAdapter() {
                @Override public void componentMoved(java.awt.event.ComponentEvent e) { follow(); }
                @Override public void componentResized(java.awt.event.ComponentEvent e) { follow(); }
                private void follow() {
                    if (frame.isShowing() && form.frameChanged(frame))
                        formBoundsFollowed(form);
                }
            });
            form.frame = frame;
            frame.setVisible(true);
        });
    }

    // The IDE's property grid shows the current form's bounds: it reads them anew.
    private void formBoundsFollowed(DesignForm form) {
        synchronized (lock) {
            if (form != currentForm)
                return;
        }
        if (libraryLoaded)
            CurrentFormMoved();
    }

    // ---- selection and properties -----------------------------------------

    public Object getCurrentSelection() {
        synchronized (lock) {
            return selection;
        }
    }

    public void setLookAndFeel(int number) {
        lookAndFeel = number;
        if (headless)
            return;
        SwingUtilities.invokeLater(() -> {
            try {
                UIManager.setLookAndFeel(lookAndFeelClass(number));
            } catch (Exception e) {
                debugOut("Look and feel " + number + ": " + e);
                return;
            }
            if (paletteFrame != null)
                SwingUtilities.updateComponentTreeUI(paletteFrame);
        });
    }

    public int lookAndFeel() {
        return lookAndFeel;
    }

    /** 0 the cross-platform look, 1 the system's, 2 Nimbus. */
    static String lookAndFeelClass(int number) {
        switch (number) {
            case 1: return UIManager.getSystemLookAndFeelClassName();
            case 2: return "javax.swing.plaf.nimbus.NimbusLookAndFeel";
            default: return UIManager.getCrossPlatformLookAndFeelClassName();
        }
    }

    public String getStringValue(Object object, String property) {
        if (object == null || property == null)
            return null;
        if (property.equals("name"))
            return object instanceof Component ? ((Component) object).getName()
                 : object instanceof DesignForm ? ((DesignForm) object).getName() : null;
        if (object instanceof Component && BOUNDS.contains(property))
            return String.valueOf(boundOf((Component) object, property));
        PropertyDescriptor pd = Beans.property(object.getClass(), property);
        if (pd == null || pd.getReadMethod() == null)
            return null;
        try {
            return Beans.text(pd.getReadMethod().invoke(object));
        } catch (Exception e) {
            return null;
        }
    }

    public JVDJavaType[] getProperties() {
        Object target = getCurrentSelection();
        if (target == null)
            return new JVDJavaType[0];
        List<JVDJavaType> list = new ArrayList<>();
        BeanInfo info = Beans.info(target.getClass());
        if (info == null)
            return new JVDJavaType[0];
        if (target instanceof Component)
            for (String bound : BOUNDS) {
                JVDJavaType t = new JVDJavaType();
                t.jtPropertyName = bound;
                t.jtClassName = "int";
                t.jtCurrentValue = String.valueOf(boundOf((Component) target, bound));
                list.add(t);
            }
        PropertyDescriptor[] descriptors = info.getPropertyDescriptors();
        int defaultIndex = info.getDefaultPropertyIndex();
        for (int i = 0; i < descriptors.length; i++) {
            PropertyDescriptor pd = descriptors[i];
            if (pd.getReadMethod() == null || pd.getWriteMethod() == null || pd.getPropertyType() == null)
                continue;
            JVDJavaType t = new JVDJavaType();
            t.jtPropertyName = pd.getName();
            t.jtClassName = pd.getPropertyType().getTypeName();
            t.jtCurrentValue = currentText(target, pd);
            t.jtDefault = i == defaultIndex;
            String[] tags = Beans.tags(pd);
            t.jtEnum = tags;
            list.add(t);
        }
        return list.toArray(new JVDJavaType[0]);
    }

    String currentText(Object target, PropertyDescriptor pd) {
        try {
            Object value = pd.getReadMethod().invoke(target);
            String tag = Beans.tagOf(pd, value);
            return tag != null ? tag : Beans.text(value);
        } catch (Throwable e) {
            return "";
        }
    }

    public String[] getCurrentTags(String property) {
        Object target = getCurrentSelection();
        if (target == null || property == null)
            return null;
        PropertyDescriptor pd = Beans.property(target.getClass(), property);
        return pd == null ? null : Beans.tags(pd);
    }

    public boolean SupportsCustomEditor(String property) {
        Object target = getCurrentSelection();
        if (target == null || property == null)
            return false;
        PropertyDescriptor pd = Beans.property(target.getClass(), property);
        PropertyEditor editor = pd == null ? null : Beans.editor(pd);
        return editor != null && editor.supportsCustomEditor();
    }

    public boolean isLayoutManager(String typeName) {
        if (typeName == null)
            return false;
        try {
            return java.awt.LayoutManager.class.isAssignableFrom(
                Class.forName(typeName, false, Panelcraft.class.getClassLoader()));
        } catch (Throwable t) {
            return false;
        }
    }

    public void SetPropertyValue(String property, byte value) { setValue(property, value); }
    public void SetPropertyValue(String property, char value) { setValue(property, value); }
    public void SetPropertyValue(String property, boolean value) { setValue(property, value); }
    public void SetPropertyValue(String property, short value) { setValue(property, value); }
    public void SetPropertyValue(String property, int value) { setValue(property, value); }
    public void SetPropertyValue(String property, long value) { setValue(property, value); }
    public void SetPropertyValue(String property, float value) { setValue(property, value); }
    public void SetPropertyValue(String property, double value) { setValue(property, value); }
    public void SetPropertyValue(String property, String value) { setValue(property, value); }

    public void SetAsString(String property, String text) {
        Object target = getCurrentSelection();
        if (target == null || property == null)
            return;
        if (target instanceof Component && BOUNDS.contains(property)) {
            setBound((Component) target, property, text);
            return;
        }
        PropertyDescriptor pd = Beans.property(target.getClass(), property);
        if (pd == null || pd.getWriteMethod() == null)
            return;
        Object value = Beans.fromText(pd, text);
        if (refusesValue(pd, value, text))
            return;
        write(target, pd, value);
    }

    // A text that means no value of the type changes nothing; only an
    // empty one clears an object property.
    private static boolean refusesValue(PropertyDescriptor pd, Object value, String text) {
        return value == null && (pd.getPropertyType().isPrimitive() || (text != null && !text.trim().isEmpty()));
    }

    /** What an editor says of a text SetAsString would not take; null for one it takes. */
    private String refusalOf(String property, String text) {
        Object target = getCurrentSelection();
        if (target == null || property == null)
            return null;
        boolean refused;
        if (target instanceof Component && BOUNDS.contains(property)) {
            refused = boundValue(text) == null;
        } else {
            PropertyDescriptor pd = Beans.property(target.getClass(), property);
            refused = pd != null && pd.getWriteMethod() != null && refusesValue(pd, Beans.fromText(pd, text), text);
        }
        if (!refused)
            return null;
        return "\"" + text + "\" is not a value of " + property + "; it keeps " + getStringValue(target, property) + ".";
    }

    private void setValue(String property, Object value) {
        Object target = getCurrentSelection();
        if (target == null || property == null)
            return;
        if (property.equals("name")) {
            rename(target, String.valueOf(value));
            return;
        }
        if (target instanceof Component && BOUNDS.contains(property)) {
            setBound((Component) target, property, value);
            return;
        }
        PropertyDescriptor pd = Beans.property(target.getClass(), property);
        if (pd == null || pd.getWriteMethod() == null)
            return;
        Object converted = Beans.coerce(pd.getPropertyType(), value);
        if (converted == null && pd.getPropertyType().isPrimitive())
            return;
        write(target, pd, converted);
    }

    private void rename(Object target, String newName) {
        synchronized (lock) {
            if (target instanceof Component) {
                Component c = (Component) target;
                Map<String, String> h = currentForm == null ? null : currentForm.handlers.remove(c.getName());
                c.setName(newName);
                if (h != null)
                    currentForm.handlers.put(newName, h);
            } else if (target instanceof DesignForm) {
                renameForm((DesignForm) target, newName);
            }
        }
    }

    // The form is found by its name (its code for the build, its save, its
    // activation): a renamed form kept under the old name was built empty.
    private void renameForm(DesignForm form, String newName) {
        String oldName = form.getName();
        form.setName(newName);
        Map<String, String> own = form.handlers.remove(oldName);
        if (own != null)
            form.handlers.put(newName, own);
        if (forms.get(oldName) != form)
            return;
        Map<String, DesignForm> renamed = new LinkedHashMap<>();
        for (Map.Entry<String, DesignForm> entry : forms.entrySet())
            renamed.put(entry.getValue() == form ? newName : entry.getKey(), entry.getValue());
        forms.clear();
        forms.putAll(renamed);
        if (oldName.equals(activeForm))
            activeForm = newName;
    }

    private void write(Object target, PropertyDescriptor pd, Object value) {
        java.awt.Dimension preferredBefore = preferredOf(target);
        try {
            pd.getWriteMethod().invoke(target, value);
        } catch (Throwable t) {
            debugOut("Cannot set " + pd.getName() + ": " + t);
            return;
        }
        if (!(target instanceof Component))
            return;
        Component component = (Component) target;
        boolean moved;
        // A form lays nothing out: a size the control is to prefer is the
        // size it gets.
        if (pd.getName().equals("preferredSize") && value instanceof java.awt.Dimension) {
            component.setSize((java.awt.Dimension) value);
            moved = true;
        } else if (GEOMETRY.contains(pd.getName())) {
            moved = true;
        } else {
            // Only a change of what the control needs (its caption, font,
            // icon) grows it: a smaller size the user gave stays otherwise.
            java.awt.Dimension preferredAfter = preferredOf(component);
            moved = preferredAfter != null && !preferredAfter.equals(preferredBefore) && fitCaption(component);
        }
        component.repaint();
        if (moved)
            changedBounds(component);
    }

    private static java.awt.Dimension preferredOf(Object target) {
        try {
            return target instanceof Component ? ((Component) target).getPreferredSize() : null;
        } catch (Throwable t) {
            return null;
        }
    }

    // ---- the bounds of a control, as properties of their own ---------------

    /** The bounds of a control as the grid lists them. */
    static final List<String> BOUNDS = Arrays.asList("left", "top", "width", "height");

    static int boundOf(Component c, String bound) {
        switch (bound) {
            case "left": return c.getX();
            case "top": return c.getY();
            case "width": return c.getWidth();
            default: return c.getHeight();
        }
    }

    /** The value as a bound's number; null for one that is none. */
    private static Integer boundValue(Object value) {
        Object number = Beans.coerce(int.class, value);
        return number instanceof Integer ? (Integer) number : null;
    }

    private void setBound(Component c, String bound, Object value) {
        Integer number = boundValue(value);
        if (number == null)
            return;
        int v = number;
        java.awt.Rectangle r = c.getBounds();
        switch (bound) {
            case "left": r.x = v; break;
            case "top": r.y = v; break;
            case "width": r.width = Math.max(v, DesignOverlay.MINIMUM); break;
            default: r.height = Math.max(v, DesignOverlay.MINIMUM); break;
        }
        c.setBounds(r);
        changedBounds(c);
    }

    // ---- property editors -------------------------------------------------

    /** Opens the editor without waiting for it; its OK reports the value. */
    public void InvokePropertyEditor(String property, String typeName, String currentValue) {
        PendingEditor editor = new PendingEditor(property, typeName, currentValue);
        synchronized (lock) {
            pendingEditor = editor;
        }
        if (headless)
            return;
        SwingUtilities.invokeLater(() -> {
            JFrame frame = new JFrame("Property: " + property);
            // Taken into the IDE's host as the palette is: AWT takes that
            // reparenting of a decorated frame as a window manager's frame
            // and shifts its content out of sight.
            frame.setUndecorated(Boolean.getBoolean(PALETTE_EMBEDDED_PROPERTY));
            // AWT answers an Expose by copying the frame's own back buffer
            // as Swing last painted it, and paints no more: taken in, the
            // frame is briefly re-sized by AWT and put back by the host, so
            // that buffer may hold the frame at another size, and the host
            // stayed an empty grey box. Without it every Expose paints.
            frame.getRootPane().setDoubleBuffered(false);
            JTextField field = new JTextField(currentValue == null ? "" : currentValue, 24);
            JButton ok = new JButton("OK");
            ok.addActionListener(e -> propertyEditorOk(field.getText()));
            field.addActionListener(e -> propertyEditorOk(field.getText()));
            JButton cancel = new JButton("Cancel");
            cancel.addActionListener(e -> propertyEditorCancel());
            JPanel panel = new JPanel(new java.awt.BorderLayout(6, 6));
            panel.setBorder(javax.swing.BorderFactory.createEmptyBorder(8, 8, 8, 8));
            String hint = Beans.textForm(typeName);
            panel.add(new javax.swing.JLabel(hint == null ? property : property + " (" + hint + ")"),
                      java.awt.BorderLayout.NORTH);
            // Room for two lines saying why a text was refused: the editor
            // stays open at the size its host took.
            javax.swing.JLabel note = new javax.swing.JLabel(" ");
            note.setForeground(new java.awt.Color(0xB0, 0, 0));
            note.setVerticalAlignment(javax.swing.SwingConstants.TOP);
            note.setPreferredSize(new java.awt.Dimension(0, 2 * note.getFontMetrics(note.getFont()).getHeight()));
            JPanel entry = new JPanel(new java.awt.BorderLayout(0, 4));
            entry.add(field, java.awt.BorderLayout.NORTH);
            entry.add(note, java.awt.BorderLayout.CENTER);
            panel.add(entry, java.awt.BorderLayout.CENTER);
            JPanel buttons = new JPanel(new java.awt.FlowLayout(java.awt.FlowLayout.RIGHT, 6, 0));
            buttons.add(ok);
            buttons.add(cancel);
            panel.add(buttons, java.awt.BorderLayout.SOUTH);
            frame.getContentPane().add(panel);
            frame.pack();
            // Not in the screen's corner, over the IDE's menu bar.
            frame.setLocationRelativeTo(null);
            editor.frame = frame;
            editor.field = field;
            editor.note = note;
            frame.setVisible(true);
        });
    }

    public PendingEditor pendingEditor() {
        synchronized (lock) {
            return pendingEditor;
        }
    }

    /** The OK of the open property editor: sets the value and reports it. */
    public void propertyEditorOk(String value) {
        PendingEditor editor = pendingEditor();
        if (editor == null)
            return;
        // A text the property cannot take is said, and the editor stays.
        String refusal = refusalOf(editor.property, value);
        if (refusal != null) {
            sayRefusal(editor, refusal);
            return;
        }
        synchronized (lock) {
            if (pendingEditor != editor)
                return;
            pendingEditor = null;
        }
        SetAsString(editor.property, value);
        if (editor.frame != null)
            SwingUtilities.invokeLater(editor.frame::dispose);
        // The grid shows the value as the control now has it.
        Object target = getCurrentSelection();
        String shown = target == null ? null : getStringValue(target, editor.property);
        if (libraryLoaded)
            SetPropertyEditorResult(editor.property, shown != null ? shown : value);
    }

    private static void sayRefusal(PendingEditor editor, String refusal) {
        editor.refusal = refusal;
        String html = refusal.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        // The editor's parts are made and read on the event thread only.
        SwingUtilities.invokeLater(() -> {
            if (editor.note == null)
                return;
            editor.note.setText("<html>" + html + "</html>");
            editor.field.selectAll();
            editor.field.requestFocusInWindow();
        });
    }

    /** The editor's Cancel: nothing changes and the IDE's host closes. */
    public void propertyEditorCancel() {
        PendingEditor editor;
        synchronized (lock) {
            editor = pendingEditor;
            pendingEditor = null;
        }
        if (editor == null)
            return;
        if (editor.frame != null)
            SwingUtilities.invokeLater(editor.frame::dispose);
        if (libraryLoaded)
            SetPropertyEditorResult(editor.property, null);
    }

    // ---- events -----------------------------------------------------------

    public JVDEventType[] getEvents() {
        return eventsOf(getCurrentSelection());
    }

    public JVDEventType[] getEvents(String componentName) {
        return eventsOf(objectNamed(componentName));
    }

    private Object objectNamed(String componentName) {
        synchronized (lock) {
            if (currentForm == null || componentName == null)
                return null;
            if (componentName.equals(currentForm.getName()))
                return currentForm;
            return currentForm.find(componentName);
        }
    }

    private static JVDEventType[] eventsOf(Object target) {
        if (target == null)
            return new JVDEventType[0];
        BeanInfo info = Beans.info(target.getClass());
        if (info == null)
            return new JVDEventType[0];
        List<JVDEventType> list = new ArrayList<>();
        EventSetDescriptor[] sets = info.getEventSetDescriptors();
        int defaultSet = info.getDefaultEventIndex();
        for (int s = 0; s < sets.length; s++) {
            Method[] methods = sets[s].getListenerMethods();
            for (int m = 0; m < methods.length; m++) {
                Method method = methods[m];
                JVDEventType e = new JVDEventType();
                e.etEventName = method.getName();
                e.etListener = sets[s].getListenerType().getName();
                e.etDefault = s == defaultSet && m == 0;
                e.returnType = method.getReturnType().getTypeName();
                Class<?>[] types = method.getParameterTypes();
                e.paramTypes = new String[types.length];
                e.params = new String[types.length];
                for (int p = 0; p < types.length; p++) {
                    e.paramTypes[p] = types[p].getTypeName();
                    e.params[p] = p == 0 ? "e" : "e" + p;
                }
                list.add(e);
            }
        }
        return list.toArray(new JVDEventType[0]);
    }

    public void attachEventHandler(String event, String handler) {
        synchronized (lock) {
            String component = selectionName();
            if (component == null || event == null)
                return;
            Map<String, String> h = currentForm.handlers.computeIfAbsent(component, k -> new LinkedHashMap<>());
            if (handler == null || handler.isEmpty())
                h.remove(event);
            else
                h.put(event, handler);
        }
    }

    public String GetSelectedEventHandler(String event) {
        synchronized (lock) {
            return handlerOf(selectionName(), event);
        }
    }

    public String GetSelectedEventHandler(String component, String event) {
        synchronized (lock) {
            return handlerOf(component, event);
        }
    }

    private String selectionName() {
        if (currentForm == null || selection == null)
            return null;
        return selection instanceof Component ? ((Component) selection).getName() : currentForm.getName();
    }

    private String handlerOf(String component, String event) {
        if (currentForm == null || component == null || event == null)
            return "";
        Map<String, String> h = currentForm.handlers.get(component);
        String handler = h == null ? null : h.get(event);
        return handler == null ? "" : handler;
    }

    /** Handlers named after a component follow its new name. */
    public void renameComponentEventHandlers(String oldName, String newName) {
        if (oldName == null || newName == null)
            return;
        synchronized (lock) {
            for (DesignForm form : forms.values())
                for (Map<String, String> h : form.handlers.values())
                    for (Map.Entry<String, String> entry : h.entrySet())
                        if (entry.getValue().startsWith(oldName + "_"))
                            entry.setValue(newName + entry.getValue().substring(oldName.length()));
        }
    }

    // ---- symbols and generated code ---------------------------------------

    /** Reports every component of the designer's forms to the IDE. */
    public void UpdateAllSymbols() {
        List<Component> all = new ArrayList<>();
        synchronized (lock) {
            for (DesignForm form : forms.values())
                all.addAll(form.components());
        }
        if (libraryLoaded)
            for (Component c : all)
                UpdateSymbolNameTable(c);
    }

    public String[] GetInitCodeForForm(String formName) {
        synchronized (lock) {
            DesignForm form = formName == null ? currentForm : forms.get(formName);
            if (form == null)
                return new String[0];
            return FormCode.lines(form).toArray(new String[0]);
        }
    }

    // ---- form files -------------------------------------------------------

    private static void writeForm(byte[] formBytes, File file) throws IOException {
        // Made new under a name nobody can plant beforehand; the move replaces
        // a link at the form's name instead of writing through it.
        File folder = file.getAbsoluteFile().getParentFile();
        // Cut, so that the temporary name fits wherever the form's name does.
        String name = file.getName();
        java.nio.file.Path temp = Files.createTempFile(folder.toPath(), name.substring(0, Math.min(name.length(), 100)) + ".", ".tmp");
        try {
            // On the disk whole before it takes the form's name.
            try (java.nio.channels.FileChannel out = java.nio.channels.FileChannel.open(temp,
                    java.nio.file.StandardOpenOption.WRITE)) {
                java.nio.ByteBuffer bytes = java.nio.ByteBuffer.wrap(formBytes);
                while (bytes.hasRemaining())
                    out.write(bytes);
                out.force(true);
            }
            // A temporary file is its owner's alone; the form file is not.
            java.nio.file.Path target = file.toPath();
            Files.setPosixFilePermissions(temp, Files.isRegularFile(target, java.nio.file.LinkOption.NOFOLLOW_LINKS)
                    ? Files.getPosixFilePermissions(target, java.nio.file.LinkOption.NOFOLLOW_LINKS)
                    : java.nio.file.attribute.PosixFilePermissions.fromString("rw-r--r--"));
            Files.move(temp, file.toPath(), java.nio.file.StandardCopyOption.REPLACE_EXISTING,
                       java.nio.file.StandardCopyOption.ATOMIC_MOVE);
        } finally {
            Files.deleteIfExists(temp);
        }
    }

    private static byte[] formBytes(DesignForm form) throws IOException {
        StringBuilder text = new StringBuilder();
        for (String line : FormFile.lines(form))
            text.append(line).append('\n');
        return text.toString().getBytes(StandardCharsets.UTF_8);
    }

    private DesignForm readForm(File file) throws IOException {
        List<String> lines = new ArrayList<>();
        try (BufferedReader in = Files.newBufferedReader(file.toPath(), StandardCharsets.UTF_8)) {
            for (String line; (line = in.readLine()) != null;)
                lines.add(line);
        } catch (java.nio.charset.MalformedInputException e) {
            throw new IOException(file + " is not a form file");
        }
        return FormFile.read(lines, file.toString(), this::makeComponent);
    }

    private Component makeComponent(String className) throws IOException {
        try {
            Class<?> cls = Class.forName(className, true, classPathLoader());
            if (!Component.class.isAssignableFrom(cls))
                throw new IOException(className + " is not a component");
            return (Component) cls.getConstructor().newInstance();
        } catch (IOException e) {
            throw e;
        } catch (Throwable t) {
            throw new IOException("Cannot make " + className + ": " + t);
        }
    }
}
