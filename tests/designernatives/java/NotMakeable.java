/** A component without a public no-argument constructor. */
public class NotMakeable extends javax.swing.JLabel {
    public NotMakeable(String text) { super(text); }
}
