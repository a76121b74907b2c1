package vardane.tools;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/** The remote console: names itself, then echoes its input until it ends. */
public final class VDRemoteConsole {
    private VDRemoteConsole() {}

    public static void main(String[] args) throws IOException {
        System.out.println("vardane.tools.VDRemoteConsole");
        System.out.flush();
        InputStream in = System.in;
        OutputStream out = System.out;
        byte[] buffer = new byte[4096];
        int n;
        while ((n = in.read(buffer)) > 0) {
            out.write(buffer, 0, n);
            out.flush();
        }
    }
}
