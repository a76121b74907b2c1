package vardane.tools.javadoc;

import java.awt.AWTError;
import java.awt.Dimension;
import java.awt.GraphicsEnvironment;
import java.awt.Point;
import java.awt.Rectangle;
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
        // over the IDE's menu bar: it opens over the middle of the IDE.
        Rectangle ide = ideBounds();
        if (ide == null)
            frame.setLocationRelativeTo(null);
        else
            frame.setLocation(over(ide, frame.getSize()));
    }

    /** Where the IDE's window is ("x,y,width,height"), as the IDE tells it. */
    static final String IDE_BOUNDS_PROPERTY = "Korvex.ide.bounds";

    private static Rectangle ideBounds() {
        String text = System.getProperty(IDE_BOUNDS_PROPERTY, "");
        String[] words = text.split(",");
        if (words.length != 4)
            return null;
        try {
            Rectangle bounds = new Rectangle(Integer.parseInt(words[0].trim()), Integer.parseInt(words[1].trim()),
                    Integer.parseInt(words[2].trim()), Integer.parseInt(words[3].trim()));
            return bounds.isEmpty() ? null : bounds;
        } catch (NumberFormatException e) {
            return null;
        }
    }

    // Centred over the IDE, moved as little as it takes to stay on the screen.
    private static Point over(Rectangle ide, Dimension size) {
        Rectangle screen = GraphicsEnvironment.getLocalGraphicsEnvironment().getMaximumWindowBounds();
        int x = ide.x + (ide.width - size.width) / 2;
        int y = ide.y + (ide.height - size.height) / 2;
        x = Math.max(screen.x, Math.min(x, screen.x + screen.width - size.width));
        y = Math.max(screen.y, Math.min(y, screen.y + screen.height - size.height));
        return new Point(x, y);
    }
}
