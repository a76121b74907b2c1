import java.awt.Color;
import java.awt.Component;
import java.awt.Frame;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.image.BufferedImage;
import java.util.ArrayList;
import java.util.List;
import javax.swing.SwingUtilities;
import vardaneBlackboxes.panelcraft.Panelcraft;
import vardaneBlackboxes.windowsAndDialogBoxes.Form;

/** With a display: the palette and a property editor appear under the titles the IDE looks for. */
public class PanelcraftWindowsCheck {
    static List<String> shownTitles() throws Exception {
        List<String> titles = new ArrayList<>();
        SwingUtilities.invokeAndWait(() -> {
            for (Frame f : Frame.getFrames())
                if (f.isShowing())
                    titles.add(f.getTitle());
        });
        return titles;
    }

    static boolean waitFor(java.util.function.Predicate<List<String>> done) throws Exception {
        for (int i = 0; i < 100; i++) {
            if (done.test(shownTitles()))
                return true;
            Thread.sleep(100);
        }
        return false;
    }

    // A control placed on a form already on screen must paint at once: the
    // form's surface has no layout that would repaint it.
    static boolean placedControlPaints(Panelcraft p) throws Exception {
        p.NewPanelcraft("Form2");
        Component first = p.placeComponent("javax.swing.JButton", 5, 5);
        for (int i = 0; i < 50 && (first == null || !first.isShowing()); i++)
            Thread.sleep(100);
        if (first == null || !first.isShowing())
            return false;
        Thread.sleep(500);
        Component placed = p.placeComponent("javax.swing.JButton", 60, 40);
        Color background = placed.getParent().getBackground();
        Robot robot = new Robot();
        for (int i = 0; i < 20; i++) {
            Thread.sleep(100);
            Point at = placed.getLocationOnScreen();
            BufferedImage shot = robot.createScreenCapture(new Rectangle(at, placed.getSize()));
            for (int y = 0; y < shot.getHeight(); y++)
                for (int x = 0; x < shot.getWidth(); x++)
                    if ((shot.getRGB(x, y) & 0xffffff) != (background.getRGB() & 0xffffff))
                        return true;
        }
        return false;
    }

    // A form's own initialisation sets the bounds it had in the designer; it
    // still opens where it was made to stand.
    static String placement(Form form, Point expected) throws Exception {
        form.setBounds(7, 9, 320, 210);
        form.show();
        for (int i = 0; i < 50 && !form.isShowing(); i++)
            Thread.sleep(100);
        Point at = form.getLocation();
        form.dispose();
        boolean near = Math.abs(at.x - expected.x) <= 1 && Math.abs(at.y - expected.y) <= 1;
        return near ? null : "expected " + expected + " got " + at;
    }

    static int formPlacements() throws Exception {
        Rectangle screen = java.awt.GraphicsEnvironment.getLocalGraphicsEnvironment().getDefaultScreenDevice()
            .getDefaultConfiguration().getBounds();
        Point centre = new Point(screen.x + (screen.width - 320) / 2, screen.y + (screen.height - 210) / 2);
        Object[][] cases = {
            {"centered", new Form("Centered", 300, 200, 0), centre},
            {"own place", new Form("Own", 40, 30, 300, 200), new Point(30, 40)},
        };
        int failures = 0;
        for (Object[] c : cases) {
            String problem = placement((Form) c[1], (Point) c[2]);
            if (problem != null) {
                System.out.println("FAILED: form placement " + c[0] + ": " + problem);
                failures++;
            }
        }
        return failures;
    }

    public static void main(String[] args) throws Exception {
        int failures = 0;
        if (java.awt.GraphicsEnvironment.isHeadless()) {
            System.out.println("FAILED: no display");
            System.exit(1);
        }
        Panelcraft p = new Panelcraft("/opt/korvex/", 0);
        if (!waitFor(t -> t.contains("VardaneComponentPallete"))) {
            System.out.println("FAILED: no palette window: " + shownTitles());
            failures++;
        }
        p.NewPanelcraft("Form1");
        p.placeComponent("javax.swing.JButton", 5, 5);
        p.InvokePropertyEditor("text", "java.lang.String", "OK");
        if (!waitFor(t -> t.stream().anyMatch(s -> s.startsWith("Property:")))) {
            System.out.println("FAILED: no property editor: " + shownTitles());
            failures++;
        }
        p.propertyEditorOk("Done");
        if (!waitFor(t -> t.stream().noneMatch(s -> s.startsWith("Property:")))) {
            System.out.println("FAILED: the editor stays open after OK");
            failures++;
        }
        failures += formPlacements();
        if (!placedControlPaints(p)) {
            System.out.println("FAILED: a control placed on a shown form is not painted");
            failures++;
        }
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
