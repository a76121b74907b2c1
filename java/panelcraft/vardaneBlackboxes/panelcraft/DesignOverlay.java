package vardaneBlackboxes.panelcraft;

import java.awt.Color;
import java.awt.Component;
import java.awt.Cursor;
import java.awt.Graphics;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import javax.swing.JComponent;
import javax.swing.SwingUtilities;

/**
 * The glass over a form being designed: it takes every mouse press before
 * the controls do (a button in design must not click), draws the selection
 * handles, and moves or resizes the selected control with the mouse. All
 * work happens on the event thread; the designer is told at the end of a
 * drag, so the IDE's grids follow without a call per pixel.
 */
final class DesignOverlay extends JComponent {
    static final int HANDLE = 6;
    static final int MINIMUM = 8;
    // Handle order: corners and edge middles, clockwise from the top left.
    private static final int[] CURSORS = {Cursor.NW_RESIZE_CURSOR, Cursor.N_RESIZE_CURSOR, Cursor.NE_RESIZE_CURSOR,
        Cursor.E_RESIZE_CURSOR, Cursor.SE_RESIZE_CURSOR, Cursor.S_RESIZE_CURSOR, Cursor.SW_RESIZE_CURSOR,
        Cursor.W_RESIZE_CURSOR};

    /** What the overlay asks of the designer. */
    interface Host {
        Component selected(DesignForm form);
        boolean placeArmed(DesignForm form, int x, int y);
        void select(DesignForm form, Component component);
        void dragged(DesignForm form, Component component);
        void deleteSelected(DesignForm form);
    }

    private final DesignForm form;
    private final Host host;
    private Component dragging;
    private int handle = -1; // -1 moves
    private Point start;
    private Rectangle startBounds;

    DesignOverlay(DesignForm form, Host host) {
        this.form = form;
        this.host = host;
        setOpaque(false);
        setFocusable(true);
        MouseAdapter mouse = new MouseAdapter() {
            @Override public void mousePressed(MouseEvent e) { pressed(e); }
            @Override public void mouseDragged(MouseEvent e) { drag(e); }
            @Override public void mouseReleased(MouseEvent e) { released(); }
            @Override public void mouseMoved(MouseEvent e) { hover(e); }
        };
        addMouseListener(mouse);
        addMouseMotionListener(mouse);
        addKeyListener(new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_DELETE)
                    host.deleteSelected(form);
            }
        });
    }

    /** The eight handle squares of a rectangle, in the overlay's order. */
    static Rectangle[] handles(Rectangle r) {
        int h = HANDLE;
        int left = r.x - h / 2;
        int midX = r.x + r.width / 2 - h / 2;
        int right = r.x + r.width - h / 2;
        int top = r.y - h / 2;
        int midY = r.y + r.height / 2 - h / 2;
        int bottom = r.y + r.height - h / 2;
        return new Rectangle[] {new Rectangle(left, top, h, h), new Rectangle(midX, top, h, h),
            new Rectangle(right, top, h, h), new Rectangle(right, midY, h, h), new Rectangle(right, bottom, h, h),
            new Rectangle(midX, bottom, h, h), new Rectangle(left, bottom, h, h), new Rectangle(left, midY, h, h)};
    }

    /**
     * The bounds a drag of a handle gives: the handle's edges follow the
     * mouse by (dx, dy), the others stay; never below the minimum size.
     */
    static Rectangle resized(Rectangle r, int handle, int dx, int dy) {
        int left = r.x;
        int top = r.y;
        int right = r.x + r.width;
        int bottom = r.y + r.height;
        if (handle == 0 || handle == 6 || handle == 7)
            left = Math.min(left + dx, right - MINIMUM);
        if (handle == 2 || handle == 3 || handle == 4)
            right = Math.max(right + dx, left + MINIMUM);
        if (handle == 0 || handle == 1 || handle == 2)
            top = Math.min(top + dy, bottom - MINIMUM);
        if (handle == 4 || handle == 5 || handle == 6)
            bottom = Math.max(bottom + dy, top + MINIMUM);
        return new Rectangle(left, top, right - left, bottom - top);
    }

    private Point onSurface(MouseEvent e) {
        return SwingUtilities.convertPoint(this, e.getPoint(), form.surface);
    }

    private Rectangle selectedBounds() {
        Component c = host.selected(form);
        return c == null ? null : SwingUtilities.convertRectangle(form.surface, c.getBounds(), this);
    }

    private int handleAt(Point p) {
        Rectangle r = selectedBounds();
        if (r == null)
            return -1;
        Rectangle[] squares = handles(r);
        for (int i = 0; i < squares.length; i++) {
            Rectangle grown = new Rectangle(squares[i]);
            grown.grow(2, 2);
            if (grown.contains(p))
                return i;
        }
        return -1;
    }

    private Component controlAt(Point onSurface) {
        // The last added is drawn first by Swing, so the first child holding
        // the point is the one on top.
        for (Component c : form.surface.getComponents())
            if (c.isVisible() && c.getBounds().contains(onSurface))
                return c;
        return null;
    }

    private void pressed(MouseEvent e) {
        requestFocusInWindow();
        if (!SwingUtilities.isLeftMouseButton(e))
            return;
        Point p = onSurface(e);
        if (host.placeArmed(form, p.x, p.y)) {
            repaint();
            return;
        }
        handle = handleAt(e.getPoint());
        Component target = handle >= 0 ? host.selected(form) : controlAt(p);
        // Also when the target is this form's selection already: the IDE's
        // grids may show another form's, and a click brings them here.
        host.select(form, target);
        dragging = target;
        start = e.getLocationOnScreen();
        startBounds = target == null ? null : target.getBounds();
        repaint();
    }

    private void drag(MouseEvent e) {
        if (dragging == null || startBounds == null)
            return;
        Point now = e.getLocationOnScreen();
        int dx = now.x - start.x;
        int dy = now.y - start.y;
        Rectangle old = dragging.getBounds();
        Rectangle next = handle < 0 ? new Rectangle(startBounds.x + dx, startBounds.y + dy, startBounds.width,
                                                    startBounds.height)
                                    : resized(startBounds, handle, dx, dy);
        dragging.setBounds(next);
        dragging.validate();
        form.surface.repaint(old.union(next));
        repaint();
    }

    private void released() {
        Component done = dragging;
        boolean changed = done != null && startBounds != null && !done.getBounds().equals(startBounds);
        dragging = null;
        handle = -1;
        startBounds = null;
        if (changed)
            host.dragged(form, done);
    }

    private void hover(MouseEvent e) {
        int at = handleAt(e.getPoint());
        setCursor(Cursor.getPredefinedCursor(at < 0 ? Cursor.DEFAULT_CURSOR : CURSORS[at]));
    }

    @Override
    protected void paintComponent(Graphics g) {
        Rectangle r = selectedBounds();
        if (r == null)
            return;
        g.setColor(Color.GRAY);
        g.drawRect(r.x - 1, r.y - 1, r.width + 1, r.height + 1);
        for (Rectangle square : handles(r)) {
            g.setColor(Color.BLACK);
            g.fillRect(square.x, square.y, square.width, square.height);
            g.setColor(Color.WHITE);
            g.drawRect(square.x, square.y, square.width - 1, square.height - 1);
        }
    }
}
