import java.awt.Component;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.event.WindowEvent;
import java.io.File;
import javax.imageio.ImageIO;
import javax.swing.JFrame;

/**
 * Runs a program's main in this machine; once the window it opened shows,
 * grabs that window's drawing area from the X server's screen into a PNG
 * file and closes the window as its close button would. Nothing here keeps
 * the machine alive afterwards: it ends by itself only when the program
 * leaves nothing open. Prints "shot" after the grab.
 *
 * java -cp <program>:<blackboxes> GraphicsWindowShot.java <main class> <png>
 */
public class GraphicsWindowShot {
    public static void main(String[] args) throws Exception {
        Class.forName(args[0]).getMethod("main", String[].class).invoke(null, (Object) new String[0]);
        Frame window = shownWindow();
        Robot robot = new Robot();
        EventQueue.invokeAndWait(() -> {});
        Toolkit.getDefaultToolkit().sync();
        robot.waitForIdle();
        robot.delay(300);
        Rectangle[] area = new Rectangle[1];
        EventQueue.invokeAndWait(() -> {
            Component content = ((JFrame) window).getContentPane();
            area[0] = new Rectangle(content.getLocationOnScreen(), content.getSize());
        });
        ImageIO.write(robot.createScreenCapture(area[0]), "png", new File(args[1]));
        System.out.println("shot");
        EventQueue.invokeAndWait(() -> window.dispatchEvent(new WindowEvent(window, WindowEvent.WINDOW_CLOSING)));
    }

    private static Frame shownWindow() throws InterruptedException {
        for (int tries = 0; tries < 100; tries++) {
            for (Frame frame : Frame.getFrames())
                if (frame.isShowing())
                    return frame;
            Thread.sleep(50);
        }
        throw new IllegalStateException("The program showed no window");
    }
}
