package vardaneBlackboxes.math;

import java.util.concurrent.ThreadLocalRandom;

/**
 * Arithmetic beyond the operators: roots, powers, rounding, angles in
 * degrees and random numbers. A calculation without an answer (the root
 * of a negative number, a division by zero, bounds the wrong way round)
 * raises an exception that says why, never a wrong number.
 */
public class VDMath {
    /** A calculator for the program. */
    public VDMath() {
    }

    /** The square root of the number; raises an exception for a negative number. */
    public float squareRoot(float number) {
        if (number < 0)
            throw new ArithmeticException("There is no square root of the negative number " + number);
        return (float) Math.sqrt(number);
    }

    /** The number raised to the exponent; raises an exception when there is no such number. */
    public float power(float number, float exponent) {
        if (number == 0 && exponent < 0)
            throw new ArithmeticException("Zero raised to the negative power " + exponent + " divides by zero");
        double result = Math.pow(number, exponent);
        if (Double.isNaN(result))
            throw new ArithmeticException("The negative number " + number + " has no power " + exponent);
        return finite(result, number + " raised to the power " + exponent);
    }

    /** The number without its sign. */
    public float absoluteValue(float number) {
        return Math.abs(number);
    }

    /** The nearest whole number; halves round up. */
    public int round(float number) {
        if (number >= Integer.MAX_VALUE || number <= Integer.MIN_VALUE)
            throw new ArithmeticException(number + " is too large to round to a whole number");
        return Math.round(number);
    }

    /** The number rounded to that many digits after the point; halves round away from zero. */
    public float roundToPlaces(float number, int places) {
        if (places < 0)
            throw new IllegalArgumentException("The number of decimal places cannot be negative: " + places);
        if (Float.isNaN(number) || Float.isInfinite(number))
            return number;
        return new java.math.BigDecimal(Float.toString(number)).setScale(places, java.math.RoundingMode.HALF_UP)
            .floatValue();
    }

    /** The smaller of the two numbers. */
    public float minimum(float first, float second) {
        return Math.min(first, second);
    }

    /** The larger of the two numbers. */
    public float maximum(float first, float second) {
        return Math.max(first, second);
    }

    /** The sine of an angle in degrees. */
    public float sine(float degrees) {
        double turned = normalised(degrees);
        if (turned % 90 == 0)
            return new float[] {0, 1, 0, -1}[(int) (turned / 90)];
        return (float) Math.sin(Math.toRadians(turned));
    }

    /** The cosine of an angle in degrees. */
    public float cosine(float degrees) {
        return sine(degrees + 90);
    }

    /** The tangent of an angle in degrees; raises an exception at 90 and 270 degrees, where there is none. */
    public float tangent(float degrees) {
        double turned = normalised(degrees);
        if (turned == 90 || turned == 270)
            throw new ArithmeticException("There is no tangent of " + degrees + " degrees (it divides by zero)");
        if (turned % 180 == 0)
            return 0;
        return (float) Math.tan(Math.toRadians(turned));
    }

    /** The number pi, 3.14159... */
    public float pi() {
        return (float) Math.PI;
    }

    /** A random whole number from lowest to highest, both included; raises an exception when lowest is above highest. */
    public int randomInteger(int lowest, int highest) {
        if (lowest > highest)
            throw new IllegalArgumentException("The lowest value " + lowest + " is above the highest value " + highest);
        return (int) ThreadLocalRandom.current().nextLong(lowest, (long) highest + 1);
    }

    // The angle turned into [0, 360).
    private static double normalised(float degrees) {
        double turned = degrees % 360.0;
        if (turned < 0)
            turned += 360;
        return turned >= 360 ? 0 : turned;
    }

    private static float finite(double result, String what) {
        if (Double.isInfinite(result) || Math.abs(result) > Float.MAX_VALUE)
            throw new ArithmeticException(what + " is too large for a decimal number");
        return (float) result;
    }
}
