import java.awt.Frame;
import java.util.ArrayList;
import java.util.List;
import javax.swing.SwingUtilities;
import vardaneBlackboxes.panelcraft.Panelcraft;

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
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
