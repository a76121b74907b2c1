package vardaneBlackboxes.programControl;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Serializable;

/**
 * The terminal of a console application: what generated programs write to
 * and read from.
 */
public class Console implements Serializable {
    private transient BufferedReader input;

    public Console() {
    }

    public void print(String text) {
        System.out.print(text);
        System.out.flush();
    }

    public void println(String text) {
        System.out.println(text);
    }

    /** The next line typed, without its line end; null at the end of input. */
    public String readLine() {
        try {
            if (input == null)
                input = new BufferedReader(new InputStreamReader(System.in));
            return input.readLine();
        } catch (IOException e) {
            return null;
        }
    }
}
