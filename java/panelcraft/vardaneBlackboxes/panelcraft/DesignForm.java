package vardaneBlackboxes.panelcraft;

import java.awt.Component;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import javax.swing.JFrame;
import javax.swing.JPanel;

/**
 * One form being designed: its components at fixed positions on a surface
 * without a layout manager, and the event handlers attached to them. The
 * designer keeps it; the form itself is also a selectable bean whose
 * properties are its title and bounds.
 */
public class DesignForm {
    private String name;
    private String title;
    private int left = 100;
    private int top = 100;
    private int width = 400;
    private int height = 300;
    private boolean mainMenu;
    private boolean statusBar;
    final JPanel surface = new JPanel(null);
    JFrame frame; // null without a display
    DesignOverlay overlay; // the frame's glass pane, null without a display
    // component name (or the form's name) -> event -> handler procedure
    final Map<String, Map<String, String>> handlers = new LinkedHashMap<>();

    public DesignForm() {
        this("Form1");
    }

    public DesignForm(String name) {
        this.name = name;
        this.title = name;
    }

    public String getName() { return name; }
    public void setName(String name) { this.name = name; }
    public String getTitle() { return title; }
    public void setTitle(String title) {
        this.title = title;
        onFrame(f -> f.setTitle(title));
    }
    public int getLeft() { return left; }
    public void setLeft(int left) { this.left = left; placeFrame(); }
    public int getTop() { return top; }
    public void setTop(int top) { this.top = top; placeFrame(); }
    public int getWidth() { return width; }
    public void setWidth(int width) { this.width = width; placeFrame(); }
    public int getHeight() { return height; }
    public void setHeight(int height) { this.height = height; placeFrame(); }
    public boolean isMainMenu() { return mainMenu; }
    public void setMainMenu(boolean mainMenu) { this.mainMenu = mainMenu; }
    public boolean isStatusBar() { return statusBar; }
    public void setStatusBar(boolean statusBar) { this.statusBar = statusBar; }

    // The frame shows what the form says; the user's moves of the frame come
    // back through followFrame.
    private void placeFrame() {
        int l = left, t = top, w = width, h = height;
        onFrame(f -> {
            if (!f.getBounds().equals(new java.awt.Rectangle(l, t, w, h)))
                f.setBounds(l, t, w, h);
        });
    }

    private void onFrame(java.util.function.Consumer<JFrame> change) {
        JFrame f = frame;
        if (f != null)
            javax.swing.SwingUtilities.invokeLater(() -> change.accept(f));
    }

    /** The user moved or sized the frame: the form takes its bounds. */
    void followFrame(java.awt.Rectangle bounds) {
        left = bounds.x;
        top = bounds.y;
        width = bounds.width;
        height = bounds.height;
    }

    /** The components in the order they were placed. */
    public List<Component> components() {
        List<Component> list = new ArrayList<>();
        for (Component c : surface.getComponents())
            list.add(c);
        return list;
    }

    public Component find(String componentName) {
        for (Component c : surface.getComponents())
            if (componentName.equals(c.getName()))
                return c;
        return null;
    }

    public boolean hasName(String componentName) {
        return componentName.equals(name) || find(componentName) != null;
    }
}
