package vardaneBlackboxes.windowsAndDialogBoxes;

import java.applet.Applet;

/** The class every generated applet extends. */
public class VDApplet extends Applet {
    public VDApplet() {
    }

    public void init() {
    }

    public void start() {
    }

    public void stop() {
    }

    public void destroy() {
    }
}
