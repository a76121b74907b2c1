public interface CheckListener extends java.util.EventListener {
    boolean validate(CheckEvent e);
    void checked(CheckEvent e);
}
