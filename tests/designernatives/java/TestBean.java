import java.util.ArrayList;
import java.util.List;
import javax.swing.JComponent;

/** A palette component with one property of each kind and its own event set. */
public class TestBean extends JComponent {
    private byte byteValue;
    private char charValue = 'a';
    private boolean boolValue;
    private short shortValue;
    private int intValue;
    private long longValue;
    private float floatValue;
    private double doubleValue;
    private String stringValue = "";
    private final List<CheckListener> listeners = new ArrayList<>();

    public byte getByteValue() { return byteValue; }
    public void setByteValue(byte v) { byteValue = v; }
    public char getCharValue() { return charValue; }
    public void setCharValue(char v) { charValue = v; }
    public boolean isBoolValue() { return boolValue; }
    public void setBoolValue(boolean v) { boolValue = v; }
    public short getShortValue() { return shortValue; }
    public void setShortValue(short v) { shortValue = v; }
    public int getIntValue() { return intValue; }
    public void setIntValue(int v) { intValue = v; }
    public long getLongValue() { return longValue; }
    public void setLongValue(long v) { longValue = v; }
    public float getFloatValue() { return floatValue; }
    public void setFloatValue(float v) { floatValue = v; }
    public double getDoubleValue() { return doubleValue; }
    public void setDoubleValue(double v) { doubleValue = v; }
    public String getStringValue() { return stringValue; }
    public void setStringValue(String v) { stringValue = v; }

    public void addCheckListener(CheckListener l) { listeners.add(l); }
    public void removeCheckListener(CheckListener l) { listeners.remove(l); }

    /** Asks every listener; false as soon as one refuses. */
    public boolean check() {
        CheckEvent e = new CheckEvent(this);
        for (CheckListener l : listeners)
            if (!l.validate(e))
                return false;
        return true;
    }
}
