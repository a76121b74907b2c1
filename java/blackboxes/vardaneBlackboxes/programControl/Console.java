package vardaneBlackboxes.programControl;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Serializable;
import vardaneBlackboxes.workingWithInformation.text.convertingToAndFromText;

/**
 * The terminal of a console application: what generated programs write to
 * and read from.
 */
public class Console implements Serializable {
    private transient BufferedReader input;

    /** The terminal of the program. */
    public Console() {
    }

    /** Writes the text and stays on its line: a prompt before reading. */
    public void print(String text) {
        System.out.print(text);
        System.out.flush();
    }

    /** Writes the text and ends the line. */
    public void println(String text) {
        System.out.println(text);
    }

    /** Ends the line: what is written next starts a new one. */
    public void newLine() {
        System.out.println();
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

    /** The whole number typed on the next line; asks again while a line holds none. */
    public int readInteger() {
        convertingToAndFromText text = new convertingToAndFromText();
        String line = numberLine(text, true);
        return text.textToInteger(line);
    }

    /** The number typed on the next line; asks again while a line holds none. */
    public float readDecimal() {
        convertingToAndFromText text = new convertingToAndFromText();
        String line = numberLine(text, false);
        return text.textToDecimal(line);
    }

    // The next line that holds a number, asking again after each that does
    // not; the end of input raises.
    private String numberLine(convertingToAndFromText text, boolean whole) {
        String kind = whole ? "a whole number" : "a number";
        for (;;) {
            String line = readLine();
            if (line == null)
                throw new IllegalStateException("The input ended before " + kind + " was typed");
            if (whole ? text.isInteger(line) : text.isDecimal(line))
                return line;
            // A whole number an int cannot hold is a number all the same.
            if (whole && line.trim().matches("[+-]?\\d+"))
                print("\"" + line + "\" is out of range: a whole number lies between " + Integer.MIN_VALUE + " and "
                      + Integer.MAX_VALUE + "; type it again: ");
            else
                print("\"" + line + "\" is not " + kind + "; type it again: ");
        }
    }
}
