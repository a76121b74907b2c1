package vardaneBlackboxes.windowsAndDialogBoxes;

import javax.swing.JFrame;
import javax.swing.WindowConstants;

/**
 * The window of a form unit: the window designer's initialisation lines
 * lay out its content; closing the main form ends the program.
 */
public class Form extends JFrame {
    public Form() {
        setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
    }

    public Form(String title) {
        this();
        setTitle(title);
    }
}
