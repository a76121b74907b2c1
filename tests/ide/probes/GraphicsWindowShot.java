import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Graphics2D;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.event.WindowEvent;
import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;
import javax.swing.JFrame;

/**
 * Runs a program's main in this machine; once the X server's screen shows
 * what the window it opened paints (or after the wait's limit, when it
 * says so), grabs that window's drawing area from the screen into a PNG
 * file and closes the window as its close button would. Nothing here keeps
 * the machine alive afterwards: it ends by itself only when the program
 * leaves nothing open. Prints "shot" after the grab.
 *
 * java -Dkorvex.test.waitMs=<limit> -cp <program>:<blackboxes> GraphicsWindowShot.java <main class> <png>
 */
public class GraphicsWindowShot {
    // How long each wait for the program's window goes on before it gives up.
    private static final long LIMIT_MS = Long.getLong("korvex.test.waitMs", 60000);

    public static void main(String[] args) throws Exception {
        Class.forName(args[0]).getMethod("main", String[].class).invoke(null, (Object) new String[0]);
        Frame window = shownWindow();
        Robot robot = new Robot();
        BufferedImage[] painted = new BufferedImage[1];
        EventQueue.invokeAndWait(() -> {
            Component content = ((JFrame) window).getContentPane();
            painted[0] = new BufferedImage(content.getWidth(), content.getHeight(), BufferedImage.TYPE_INT_RGB);
            Graphics2D g = painted[0].createGraphics();
            content.paint(g);
            g.dispose();
        });
        // The X server shows the window's pixels some time after it is mapped,
        // and without a window manager the toolkit may keep a place on the
        // screen that is not the window's: the whole screen is searched for
        // the painting, where the toolkit says first.
        Rectangle screen = new Rectangle(Toolkit.getDefaultToolkit().getScreenSize());
        BufferedImage shot = null;
        for (long start = System.nanoTime(); shot == null;) {
            Rectangle said = drawingArea(window);
            BufferedImage whole = robot.createScreenCapture(screen);
            shot = find(whole, painted[0], said.getLocation());
            if (shot == null && elapsedMs(start) > LIMIT_MS) {
                System.out.println("gave up after " + LIMIT_MS / 1000 + " s waiting for the screen to show the window's painting;"
                    + " the toolkit puts it at " + said + (window.isShowing() ? ", showing" : ", not showing"));
                shot = whole.getSubimage(Math.max(0, Math.min(said.x, whole.getWidth() - said.width)),
                    Math.max(0, Math.min(said.y, whole.getHeight() - said.height)), said.width, said.height);
                break;
            }
            if (shot == null)
                robot.delay(100);
        }
        ImageIO.write(shot, "png", new File(args[1]));
        System.out.println("shot");
        EventQueue.invokeAndWait(() -> window.dispatchEvent(new WindowEvent(window, WindowEvent.WINDOW_CLOSING)));
    }

    private static Rectangle drawingArea(Frame window) throws Exception {
        Rectangle[] area = new Rectangle[1];
        EventQueue.invokeAndWait(() -> {
            Component content = ((JFrame) window).getContentPane();
            area[0] = new Rectangle(content.getLocationOnScreen(), content.getSize());
        });
        return area[0];
    }

    // The part of the screen that shows the painting, looked for at the
    // toolkit's place first and then everywhere; null when none does.
    private static BufferedImage find(BufferedImage screen, BufferedImage painting, Point first) {
        if (shows(screen, painting, first.x, first.y))
            return screen.getSubimage(first.x, first.y, painting.getWidth(), painting.getHeight());
        for (int y = 0; y + painting.getHeight() <= screen.getHeight(); y++)
            for (int x = 0; x + painting.getWidth() <= screen.getWidth(); x++)
                if (shows(screen, painting, x, y))
                    return screen.getSubimage(x, y, painting.getWidth(), painting.getHeight());
        return null;
    }

    private static boolean shows(BufferedImage screen, BufferedImage painting, int left, int top) {
        if (left < 0 || top < 0 || left + painting.getWidth() > screen.getWidth()
            || top + painting.getHeight() > screen.getHeight())
            return false;
        for (int y = 0; y < painting.getHeight(); y++)
            for (int x = 0; x < painting.getWidth(); x++)
                if ((screen.getRGB(left + x, top + y) & 0xFFFFFF) != (painting.getRGB(x, y) & 0xFFFFFF))
                    return false;
        return true;
    }

    private static long elapsedMs(long start) {
        return (System.nanoTime() - start) / 1000000;
    }

    private static Frame shownWindow() throws InterruptedException {
        for (long start = System.nanoTime(); elapsedMs(start) <= LIMIT_MS;) {
            for (Frame frame : Frame.getFrames())
                if (frame.isShowing())
                    return frame;
            Thread.sleep(50);
        }
        throw new IllegalStateException("gave up after " + LIMIT_MS / 1000 + " s waiting for the program's window");
    }
}
