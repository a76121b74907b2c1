package vardaneBlackboxes.panelcraft;

import java.awt.Component;
import java.awt.Insets;
import java.awt.Rectangle;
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
    JFrame frame; // null without a display; set on the event thread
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
    public void setWidth(int width) { this.width = width; sizeFrame(); }
    public int getHeight() { return height; }
    public void setHeight(int height) { this.height = height; sizeFrame(); }
    public boolean isMainMenu() { return mainMenu; }
    public void setMainMenu(boolean mainMenu) { this.mainMenu = mainMenu; }
    public boolean isStatusBar() { return statusBar; }
    public void setStatusBar(boolean statusBar) { this.statusBar = statusBar; }

    // The frame shows what the form says; the user's moves of the frame come
    // back through frameChanged.
    private void placeFrame() {
        int l = left, t = top, w = width, h = height;
        onFrame(f -> place(f, new Rectangle(l, t, w, h)));
    }

    // A new size leaves the frame where it stands, which may be where the
    // IDE showed it or the user put it rather than the form's own place:
    // only a new place moves it there.
    private void sizeFrame() {
        int l = left, t = top, w = width, h = height;
        onFrame(f -> {
            Rectangle at = placed != null ? placed : new Rectangle(l, t, w, h);
            place(f, new Rectangle(at.x, at.y, w, h));
        });
    }

    // The frame is made on the event thread from a task queued before any
    // change, and may not be there yet when the change comes: looked at on
    // the event thread, after that task, the change is never lost (a title
    // read for the new frame just before the form took another one).
    private void onFrame(java.util.function.Consumer<JFrame> change) {
        if (java.awt.GraphicsEnvironment.isHeadless())
            return;
        javax.swing.SwingUtilities.invokeLater(() -> {
            if (frame != null)
                change.accept(frame);
        });
    }

    // A window manager frames a window, and answers a move, a while after
    // it was asked: until then a change of the frame is no user's.
    static final long SETTLE_NANOS = 1_500_000_000L;

    private Rectangle placed;  // where the designer last put the frame
    private Insets framed;     // the window manager's frame as last seen
    private long settledAt;    // System.nanoTime() when the frame is settled
    // The places the designer asked for since the user last moved the
    // frame: a loaded window manager answers one long after a later one was
    // asked, and such an answer is no user's move, however late.
    private final List<Rectangle> asked = new ArrayList<>();

    /** Puts the frame there (outer bounds): the designer's doing, not the user's. Event thread. */
    void place(JFrame f, Rectangle bounds) {
        placed = new Rectangle(bounds);
        settledAt = System.nanoTime() + SETTLE_NANOS;
        if (!asked.contains(placed))
            asked.add(placed);
        if (!f.getBounds().equals(bounds))
            f.setBounds(bounds);
    }

    /** Shows the frame's inside with its top-left corner there on the screen, leaving the form where it is. */
    void showAt(JFrame f, int screenLeft, int screenTop) {
        Insets in = f.getInsets();
        Rectangle size = placed != null ? placed : f.getBounds();
        place(f, new Rectangle(screenLeft - in.left, screenTop - in.top, size.width, size.height));
    }

    /** Shown again: the window manager frames it anew. Event thread. */
    void reshown(JFrame f) {
        place(f, placed != null ? placed : new Rectangle(left, top, width, height));
    }

    /**
     * The frame moved or changed its size. Opening it, the window manager's
     * frame and the designer's own placing are no edit: the frame is put
     * back where the designer placed it. Only what the user does later is
     * taken as the form's bounds; true then. Event thread.
     */
    boolean frameChanged(JFrame f) {
        Rectangle now = f.getBounds();
        Insets in = f.getInsets();
        if (placed == null)
            place(f, new Rectangle(left, top, width, height));
        if (!in.equals(framed)) {
            framed = in;
            place(f, placed);
            return false;
        }
        if (now.equals(placed))
            return false;
        if (asked.contains(now) || System.nanoTime() - settledAt < 0) {
            f.setBounds(placed);
            return false;
        }
        asked.clear();
        placed = now;
        asked.add(placed);
        followFrame(now);
        return true;
    }

    /** The user moved or sized the frame: the form takes its bounds. */
    void followFrame(Rectangle bounds) {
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
