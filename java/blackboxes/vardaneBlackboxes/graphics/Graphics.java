package vardaneBlackboxes.graphics;

import java.awt.AWTError;
import java.awt.AWTEvent;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.Graphics2D;
import java.awt.GraphicsEnvironment;
import java.awt.RenderingHints;
import java.awt.Toolkit;
import java.awt.event.MouseEvent;
import java.awt.event.WindowEvent;
import java.awt.image.BufferedImage;
import java.lang.reflect.InvocationTargetException;
import java.util.Locale;
import java.util.Map;
import java.util.TreeMap;
import java.util.function.Consumer;
import javax.swing.JFrame;
import javax.swing.JPanel;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;

/**
 * One drawing window: lines, rectangles, ovals and text in a pen colour,
 * and waiting for a mouse click. The window opens on the first drawing
 * (400 by 300 pixels unless openWindow gave a size) and stays open after
 * the program's last element until the user closes it. Without a display
 * every method raises an exception that names the missing display; after
 * the window was closed, drawing raises one too.
 */
public class Graphics {
    private static final int DEFAULT_WIDTH = 400;
    private static final int DEFAULT_HEIGHT = 300;
    private static final Map<String, Color> COLORS = new TreeMap<>();
    static {
        Object[] named = {"black", Color.BLACK, "blue", Color.BLUE, "cyan", Color.CYAN, "darkgray", Color.DARK_GRAY,
            "darkgrey", Color.DARK_GRAY, "gray", Color.GRAY, "grey", Color.GRAY, "green", Color.GREEN,
            "lightgray", Color.LIGHT_GRAY, "lightgrey", Color.LIGHT_GRAY, "magenta", Color.MAGENTA,
            "orange", Color.ORANGE, "pink", Color.PINK, "red", Color.RED, "white", Color.WHITE,
            "yellow", Color.YELLOW};
        for (int i = 0; i < named.length; i += 2)
            COLORS.put((String) named[i], (Color) named[i + 1]);
    }

    // Guards the picture, the click record and the closed flag; the event
    // thread paints and records clicks while the program draws and waits.
    private final Object lock = new Object();
    private Window frame;
    private Surface surface;
    private BufferedImage picture;
    private Color pen = Color.BLACK;
    private boolean closed;
    private int clicks;
    private int clickX = -1;
    private int clickY = -1;

    /** A picture whose window opens on its first drawing. */
    public Graphics() {
    }

    /**
     * Opens the drawing window with a drawing area of that many pixels, or gives the open one that size
     * (what was drawn stays); a size below 1 becomes 1, one larger than the screen the screen's.
     */
    public void openWindow(int width, int height) {
        requireDisplay();
        Dimension screen = onEventThread(() -> Toolkit.getDefaultToolkit().getScreenSize());
        Dimension size = new Dimension(clamp(width, screen.width), clamp(height, screen.height));
        if (frame == null)
            open(size);
        else
            resize(size);
    }

    /** Draws from now on in the colour of that name: black, blue, cyan, dark gray, gray, green, light gray, magenta, orange, pink, red, white or yellow. */
    public void setPenColor(String colorName) {
        requireDisplay();
        String key = colorName == null ? "" : colorName.replace(" ", "").toLowerCase(Locale.ROOT);
        Color color = COLORS.get(key);
        if (color == null)
            throw new IllegalArgumentException("\"" + colorName + "\" is not a colour name; the names are "
                + String.join(", ", COLORS.keySet()));
        pen = color;
    }

    /** Draws from now on in the colour mixed from red, green and blue, each from 0 to 255. */
    public void setPenColorRgb(int red, int green, int blue) {
        requireDisplay();
        for (int part : new int[] {red, green, blue})
            if (part < 0 || part > 255)
                throw new IllegalArgumentException("A colour part must be from 0 to 255, not " + part);
        pen = new Color(red, green, blue);
    }

    /** Draws a line from one point to the other; x counts pixels from the left, y from the top. */
    public void drawLine(int fromX, int fromY, int toX, int toY) {
        draw(g -> g.drawLine(fromX, fromY, toX, toY));
    }

    /** Draws the outline of a rectangle whose top left corner is at left, top. */
    public void drawRectangle(int left, int top, int width, int height) {
        draw(g -> g.drawRect(left, top, width, height));
    }

    /** Fills a rectangle whose top left corner is at left, top. */
    public void fillRectangle(int left, int top, int width, int height) {
        draw(g -> g.fillRect(left, top, width, height));
    }

    /** Draws the outline of the oval that fits in the rectangle whose top left corner is at left, top. */
    public void drawOval(int left, int top, int width, int height) {
        draw(g -> g.drawOval(left, top, width, height));
    }

    /** Fills the oval that fits in the rectangle whose top left corner is at left, top. */
    public void fillOval(int left, int top, int width, int height) {
        draw(g -> g.fillOval(left, top, width, height));
    }

    /** Writes the text with its first letter's baseline at x, y. */
    public void drawText(String text, int x, int y) {
        draw(g -> {
            g.setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 16));
            g.drawString(text == null ? "" : text, x, y);
        });
    }

    /** Paints the whole drawing area white. */
    public void clearWindow() {
        draw(g -> {
            g.setColor(Color.WHITE);
            g.fillRect(0, 0, picture.getWidth(), picture.getHeight());
        });
    }

    /** Waits until the user clicks in the drawing area; Click X and Click Y then tell where. */
    public void waitForClick() {
        window();
        synchronized (lock) {
            int seen = clicks;
            try {
                while (clicks == seen && !closed)
                    lock.wait();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                throw new IllegalStateException("Waiting for a click was interrupted");
            }
            if (clicks == seen)
                throw closedWindow();
        }
    }

    /** Where the last click was, in pixels from the left; -1 before the first click. */
    public int clickX() {
        requireDisplay();
        synchronized (lock) {
            return clickX;
        }
    }

    /** Where the last click was, in pixels from the top; -1 before the first click. */
    public int clickY() {
        requireDisplay();
        synchronized (lock) {
            return clickY;
        }
    }

    private void draw(Consumer<Graphics2D> painting) {
        window();
        synchronized (lock) {
            if (closed)
                throw closedWindow();
            Graphics2D g = picture.createGraphics();
            try {
                g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
                g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
                g.setColor(pen);
                painting.accept(g);
            } finally {
                g.dispose();
            }
        }
        surface.repaint();
    }

    private void window() {
        requireDisplay();
        if (frame == null)
            open(new Dimension(DEFAULT_WIDTH, DEFAULT_HEIGHT));
        synchronized (lock) {
            if (closed)
                throw closedWindow();
        }
    }

    private void open(Dimension size) {
        synchronized (lock) {
            picture = blank(size);
        }
        onEventThread(() -> {
            surface = new Surface(size);
            frame = new Window(surface);
            frame.setVisible(true);
            return null;
        });
    }

    private void resize(Dimension size) {
        synchronized (lock) {
            if (closed)
                throw closedWindow();
            BufferedImage larger = blank(size);
            Graphics2D g = larger.createGraphics();
            g.drawImage(picture, 0, 0, null);
            g.dispose();
            picture = larger;
        }
        onEventThread(() -> {
            surface.setPreferredSize(size);
            frame.pack();
            surface.repaint();
            return null;
        });
    }

    private void clicked(int x, int y) {
        synchronized (lock) {
            clickX = x;
            clickY = y;
            clicks++;
            lock.notifyAll();
        }
    }

    private void markClosed() {
        synchronized (lock) {
            closed = true;
            lock.notifyAll();
        }
    }

    private static BufferedImage blank(Dimension size) {
        BufferedImage image = new BufferedImage(size.width, size.height, BufferedImage.TYPE_INT_RGB);
        Graphics2D g = image.createGraphics();
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, size.width, size.height);
        g.dispose();
        return image;
    }

    private static int clamp(int value, int most) {
        return Math.max(1, Math.min(value, most));
    }

    private static IllegalStateException closedWindow() {
        return new IllegalStateException("The drawing window of Graphics was closed");
    }

    private static void requireDisplay() {
        if (GraphicsEnvironment.isHeadless())
            throw new IllegalStateException(missingDisplay());
    }

    private static String missingDisplay() {
        String display = System.getenv("DISPLAY");
        if (display == null || display.isEmpty())
            return "Graphics has no display for its drawing window: DISPLAY is not set";
        return "Graphics cannot open its drawing window on the display " + display;
    }

    private interface Step<T> {
        T run();
    }

    // Swing is touched on its event thread only; a display that cannot be
    // reached fails here, the first time the toolkit is needed.
    private static <T> T onEventThread(Step<T> step) {
        Object[] result = new Object[1];
        try {
            if (SwingUtilities.isEventDispatchThread())
                result[0] = step.run();
            else
                SwingUtilities.invokeAndWait(() -> result[0] = step.run());
        } catch (AWTError e) {
            throw new IllegalStateException(missingDisplay() + " (" + e.getMessage() + ")", e);
        } catch (InvocationTargetException e) {
            Throwable cause = e.getCause();
            if (cause instanceof AWTError)
                throw new IllegalStateException(missingDisplay() + " (" + cause.getMessage() + ")", cause);
            if (cause instanceof RuntimeException)
                throw (RuntimeException) cause;
            throw new IllegalStateException(cause);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("Opening the drawing window was interrupted");
        }
        @SuppressWarnings("unchecked")
        T value = (T) result[0];
        return value;
    }

    // The drawing area: shows the picture the program draws into and
    // records presses of the mouse as clicks.
    private final class Surface extends JPanel {
        Surface(Dimension size) {
            setPreferredSize(size);
            enableEvents(AWTEvent.MOUSE_EVENT_MASK);
        }

        @Override
        protected void processMouseEvent(MouseEvent e) {
            super.processMouseEvent(e);
            if (e.getID() == MouseEvent.MOUSE_PRESSED)
                clicked(e.getX(), e.getY());
        }

        @Override
        protected void paintComponent(java.awt.Graphics g) {
            synchronized (lock) {
                g.drawImage(picture, 0, 0, null);
            }
        }
    }

    // Closing it disposes of it: the program then ends once its own work is done.
    private final class Window extends JFrame {
        Window(Surface content) {
            super("Graphics");
            setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
            setContentPane(content);
            setResizable(false);
            pack();
            setLocationRelativeTo(null);
        }

        @Override
        protected void processWindowEvent(WindowEvent e) {
            super.processWindowEvent(e);
            if (e.getID() == WindowEvent.WINDOW_CLOSED)
                markClosed();
        }
    }
}
