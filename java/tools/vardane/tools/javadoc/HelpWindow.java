package vardane.tools.javadoc;

import java.awt.AWTError;
import java.awt.GraphicsEnvironment;
import java.io.IOException;
import java.net.URL;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.swing.JEditorPane;
import javax.swing.JFrame;
import javax.swing.JScrollPane;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;
import javax.swing.event.HyperlinkEvent;

/**
 * The one small window that shows help pages; none without a display.
 * show waits for the event thread, but not for ever: a caller on the
 * program's main thread must not hang when the event thread waits on it.
 */
final class HelpWindow {
    private static JFrame frame;
    private static JEditorPane pane;

    private HelpWindow() {
    }

    private static final long WAIT_SECONDS = 20;

    /** True when the window shows the page. */
    static boolean show(URL page) {
        if (GraphicsEnvironment.isHeadless())
            return false;
        AtomicBoolean shown = new AtomicBoolean();
        CountDownLatch done = new CountDownLatch(1);
        try {
            SwingUtilities.invokeLater(() -> {
                shown.set(open(page));
                done.countDown();
            });
            return done.await(WAIT_SECONDS, TimeUnit.SECONDS) && shown.get();
        } catch (AWTError | RuntimeException e) {
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        }
    }

    // On the event thread.
    private static boolean open(URL page) {
        try {
            if (frame == null)
                create();
            pane.setPage(page);
            frame.setVisible(true);
            frame.toFront();
            return true;
        } catch (IOException | AWTError | RuntimeException e) {
            // a page that cannot be read leaves the window as it was
            return false;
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
        // A frame left at its default place opens in the screen's corner,
        // over the IDE's menu bar: the middle of the screen is over the IDE.
        frame.setLocationRelativeTo(null);
    }
}
