package vardaneBlackboxes.windowsAndDialogBoxes;

import java.awt.Dimension;
import java.awt.GraphicsEnvironment;
import java.awt.Rectangle;
import java.awt.Window;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import javax.swing.JFrame;
import javax.swing.WindowConstants;

/**
 * The window of a form unit: the window designer's initialisation lines
 * lay out its content; closing the program's last shown window ends the
 * program.
 */
public class Form extends JFrame {
    /** Where a form with a standard position stands: the New Application dialog's choices. */
    private static final int CENTERED = 0;
    private static final int TOP_LEFT = 1;
    private static final int TOP_RIGHT = 2;
    private static final int BOTTOM_LEFT = 3;
    private static final int BOTTOM_RIGHT = 4;

    public Form() {
        setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
        // Disposing is not enough: a hidden window, a timer or a thread of
        // the program keeps the machine going with nothing left to close.
        addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosed(WindowEvent event) {
                if (!anyWindowShown())
                    System.exit(0);
            }
        });
    }

    private static boolean anyWindowShown() {
        for (Window window : Window.getWindows())
            if (window.isShowing())
                return true;
        return false;
    }

    public Form(String title) {
        this();
        setTitle(title);
    }

    /** A form of the given size at a standard position (CENTERED ... BOTTOM_RIGHT). */
    public Form(String title, int width, int height, int position) {
        this(title);
        setSize(width, height);
        placeAt(position);
        this.position = position;
    }

    /** A form at a position of its own. */
    public Form(String title, int top, int left, int width, int height) {
        this(title);
        setBounds(left, top, width, height);
        customPlace = new java.awt.Point(left, top);
    }

    /** The standard position the form was made for; -1 for none. */
    private int position = -1;
    /** The place of its own the form was made for, or null. */
    private java.awt.Point customPlace;
    private boolean placed;

    /**
     * Shows the form (and brings it to the front). The form's own
     * initialisation sets the bounds it had in the designer: the first show
     * puts it where it was made to stand, at the size it has then.
     */
    @SuppressWarnings("deprecation")
    public void show() {
        if (!placed) {
            placed = true;
            if (customPlace != null)
                setLocation(customPlace);
            else if (position >= 0)
                placeAt(position);
        }
        super.show();
    }

    /**
     * A control the designer left at the size of its caption grows with
     * the text, font or icon the program gives it later, so that what it
     * shows stays whole (a form lays nothing out). It never shrinks below
     * the size it was laid out with.
     */
    public static void growsWithText(java.awt.Component control) {
        java.beans.PropertyChangeListener grow = event -> {
            Dimension preferred = control.getPreferredSize();
            int width = Math.max(control.getWidth(), preferred.width);
            int height = Math.max(control.getHeight(), preferred.height);
            if (width == control.getWidth() && height == control.getHeight())
                return;
            control.setSize(width, height);
            control.repaint();
        };
        for (String property : new String[] {"text", "font", "icon"})
            control.addPropertyChangeListener(property, grow);
    }

    private void placeAt(int position) {
        if (position <= CENTERED || position > BOTTOM_RIGHT || GraphicsEnvironment.isHeadless()) {
            setLocationRelativeTo(null);
            return;
        }
        Rectangle screen = GraphicsEnvironment.getLocalGraphicsEnvironment().getMaximumWindowBounds();
        Dimension size = getSize();
        boolean right = position == TOP_RIGHT || position == BOTTOM_RIGHT;
        boolean bottom = position == BOTTOM_LEFT || position == BOTTOM_RIGHT;
        setLocation(right ? screen.x + screen.width - size.width : screen.x,
                bottom ? screen.y + screen.height - size.height : screen.y);
    }
}
