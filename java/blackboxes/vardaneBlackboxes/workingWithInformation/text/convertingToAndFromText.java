package vardaneBlackboxes.workingWithInformation.text;

import java.math.BigDecimal;
import java.math.RoundingMode;
import java.util.regex.Pattern;

/**
 * Turns typed text into numbers and numbers into text. Ask first with
 * isInteger or isDecimal: the converting methods raise an exception that
 * names the text when it is not a number.
 */
public class convertingToAndFromText {
    // Plain decimal notation only: no "NaN", "Infinity", hexadecimal or type suffixes.
    private static final Pattern DECIMAL = Pattern.compile("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?");

    /** A converter for the program. */
    public convertingToAndFromText() {
    }

    /** Whether the text, spaces around it aside, is a whole number that fits an integer. */
    public boolean isInteger(String text) {
        return parseInteger(text) != null;
    }

    /** Whether the text, spaces around it aside, is a number (with or without a decimal point). */
    public boolean isDecimal(String text) {
        return parseDecimal(text) != null;
    }

    /** The whole number the text holds; raises an exception naming the text when it holds none. */
    public int textToInteger(String text) {
        Integer number = parseInteger(text);
        if (number == null)
            throw new NumberFormatException(quoted(text) + " is not a whole number");
        return number;
    }

    /** The number the text holds; raises an exception naming the text when it holds none. */
    public float textToDecimal(String text) {
        Float number = parseDecimal(text);
        if (number == null)
            throw new NumberFormatException(quoted(text) + " is not a number");
        return number;
    }

    /** The whole number as text, such as "-12". */
    public String integerToText(int number) {
        return Integer.toString(number);
    }

    /** The decimal number as text, such as "1.5". */
    public String decimalToText(float number) {
        return Float.toString(number);
    }

    /** The decimal number as text with exactly that many digits after the point, rounded half up. */
    public String decimalToTextWithPlaces(float number, int places) {
        if (places < 0)
            throw new IllegalArgumentException("The number of decimal places cannot be negative: " + places);
        if (Float.isNaN(number) || Float.isInfinite(number))
            return Float.toString(number);
        return new BigDecimal(Float.toString(number)).setScale(places, RoundingMode.HALF_UP).toPlainString();
    }

    private static Integer parseInteger(String text) {
        if (text == null)
            return null;
        try {
            return Integer.valueOf(text.trim());
        } catch (NumberFormatException e) {
            return null;
        }
    }

    private static Float parseDecimal(String text) {
        if (text == null || !DECIMAL.matcher(text.trim()).matches())
            return null;
        float number = Float.parseFloat(text.trim());
        return Float.isInfinite(number) ? null : number;
    }

    private static String quoted(String text) {
        return text == null ? "No text" : "\"" + text + "\"";
    }
}
