package vardane.tools.javadoc;

import java.awt.AWTError;
import java.awt.GraphicsEnvironment;
import java.io.IOException;
import java.net.URL;
import javax.swing.JEditorPane;
import javax.swing.JFrame;
import javax.swing.JScrollPane;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import javax.swing.event.HyperlinkEvent;

/** The one small window that shows help pages; none without a display. */
final class HelpWindow {
    private static JFrame frame;
    private static JEditorPane pane;

    private HelpWindow() {
    }

    static void show(URL page) {
        if (GraphicsEnvironment.isHeadless())
            return;
        try {
            SwingUtilities.invokeLater(() -> open(page));
        } catch (AWTError | RuntimeException e) {
            // no window system after all: the page stays unshown
        }
    }

    // On the event thread.
    private static void open(URL page) {
        try {
            if (frame == null)
                create();
            pane.setPage(page);
            frame.setVisible(true);
            frame.toFront();
        } catch (IOException | AWTError | RuntimeException e) {
            // a page that cannot be read leaves the window as it was
        }
    }

    private static void create() {
        pane = new JEditorPane();
        pane.setEditable(false);
        pane.addHyperlinkListener(e -> {
            if (e.getEventType() != HyperlinkEvent.EventType.ACTIVATED || e.getURL() == null)
                return;
            try {
                pane.setPage(e.getURL());
            } catch (IOException | RuntimeException ignored) {
                // a broken link changes nothing
            }
        });
        frame = new JFrame("Help");
        frame.setDefaultCloseOperation(WindowConstants.HIDE_ON_CLOSE);
        frame.add(new JScrollPane(pane));
        frame.setSize(800, 600);
    }
}
