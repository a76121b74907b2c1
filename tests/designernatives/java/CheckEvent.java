public class CheckEvent extends java.util.EventObject {
    public CheckEvent(Object source) { super(source); }
}
