#pragma once
// Where a dragged tool bar or panel of the main window lands: the edges of
// the controls already placed, tried in order, each with 3 pixels of
// tolerance on either side. Plain functions over rectangles in the client
// coordinates of the area below the menu bar.
#include <QPoint>
#include <QRect>
#include <vector>

// The edges a dragged control may use.
enum TDockEdgeBit { debTop = 2, debBottom = 4, debLeft = 8, debRight = 16 };
constexpr int AllDockEdges = debTop | debBottom | debLeft | debRight;

// An edge found (the main window's FDockAlign), and the main-window area a
// reference control stands in (daClient for the centre).
enum TDockAlign { daNone = 0, daTop = 1, daBottom = 2, daLeft = 3, daRight = 4, daClient = 5 };

struct TDockReference {
    QRect Rect;         // client coordinates
    int Align = daNone; // its area
    bool Docked = true; // a floating or hidden control is not tried
};

// The client area's geometry: its width and where its (0, 0) is on the screen.
struct TDockClient {
    int Width = 0;
    QPoint Origin;
};

// Tries the allowed edges of one reference control (top, bottom, left,
// right) for the point (x, y); the edge found, or daNone. The landing
// rectangle, thickness deep, comes in screen coordinates.
int FindDockEdge(const TDockReference& control, int edges, QRect& dockRect, int y, int x, int thickness,
                 const TDockClient& client);

// The first reference control, in order, that gives an edge.
int FindDockTarget(const std::vector<TDockReference>& controls, int edges, int thickness, QRect& dockRect, int y,
                   int x, const TDockClient& client);

// The rectangle moved, and shrunk where it is larger, so that it lies wholly
// inside the area (a floating bar or panel stays on the screen).
QRect KeepInside(const QRect& rect, const QRect& area);
