#pragma once
// TCanvas of the class library over a QPainter, with its font, pen and brush,
// and only the drawing calls the controls make. Lines end one pixel short of
// their end point and rectangles leave out their right and bottom edges, as
// the class library draws them.
#include <QFont>
#include <QImage>
#include <QObject>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/fontstyles.h"
#include "platform/ui/rect.h"

class QFontMetrics;
class QPainter;
class QPaintDevice;
class QWidget;
class TGraphic;

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Name, Size, Color and Style are published properties (a Q_GADGET, reached
// through a TFont* property of its control).
class TFont {
    Q_GADGET
    Q_PROPERTY(std::string Name READ GetName WRITE SetName)
    Q_PROPERTY(int Size READ GetSize WRITE SetSize)
    Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TFontStyleSet Style READ GetStyleSet WRITE SetStyleSet)

public:
    // The style bits under their own names, as a published set.
    enum TFontStyleMember : unsigned {
        fsBold = ::fsBold, fsItalic = ::fsItalic, fsUnderline = ::fsUnderline, fsStrikeOut = ::fsStrikeOut
    };
    Q_DECLARE_FLAGS(TFontStyleSet, TFontStyleMember)
    Q_FLAG(TFontStyleSet)

    TFont(); // the application's font in the window-text colour
    std::string GetName() const;
    void SetName(const std::string& name);
    int GetSize() const;
    void SetSize(int points);
    TFontStyles GetStyle() const;
    void SetStyle(TFontStyles style);
    TFontStyleSet GetStyleSet() const { return TFontStyleSet::fromInt(GetStyle()); }
    void SetStyleSet(TFontStyleSet style) { SetStyle(style.toInt()); }
    TColor GetColor() const { return Color; }
    void SetColor(TColor color);
    TFontPitch GetPitch() const;
    void SetPitch(TFontPitch pitch); // fixed pitch or not
    // Tenths of a degree counter-clockwise; text drawn in the font turns
    // about its start point.
    int GetEscapement() const { return Escapement; }
    void SetEscapement(int tenths);
    const QFont& GetQFont() const { return Font; }
    void SetQFont(const QFont& font);
    void Assign(const TFont& source);
    friend bool operator==(const TFont& a, const TFont& b)
    {
        return a.Font == b.Font && a.Color == b.Color && a.Escapement == b.Escapement;
    }

    std::function<void()> OnChange;

private:
    void Changed();
    QFont Font;
    TColor Color = clWindowText;
    int Escapement = 0;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern that tiles the fill instead of Color (the checkered face of a
    // button held down in a group).
    std::shared_ptr<const QImage> Bitmap;
};

// DrawText format flags.
enum : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_RTLREADING = 0x20000,
};

// DrawEdge edges and sides.
enum : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
};

class TCanvas {
public:
    TCanvas(); // measures text, draws nothing
    explicit TCanvas(QPainter* painter); // draws with the caller's painter
    explicit TCanvas(QPaintDevice* device); // owns a painter on the device
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter* Painter() const { return Paint; }
    // Paint on another painter (or none), keeping font, pen and brush.
    void SetPainter(QPainter* painter);

    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void LineTo(int x, int y);
    void Polyline(std::initializer_list<TPoint> points);
    void SetPixel(int x, int y, TColor color);
    void Rectangle(const TRect& r);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    void DrawEdge(const TRect& r, unsigned edge, unsigned sides);
    // A 3-D frame of the given width; the rectangle shrinks inside it.
    void Frame3D(TRect& r, TColor topLeft, TColor bottomRight, int width);

    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    // The class library's text drawing: with DT_CALCRECT it only measures,
    // setting the rectangle's right and bottom. Returns the text height.
    int DrawText(const std::string& text, TRect& r, unsigned format);

    void Draw(int x, int y, const QImage& image);
    void Draw(int x, int y, const TGraphic& graphic);
    void CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect);

    void SetClipRect(const TRect& r);
    void Save();
    void Restore();

    // The widget the canvas draws for, when the painter's device is not the
    // widget itself (a face composed off-screen).
    void SetControl(const QWidget* control) { Control = control; }
    // Whether the widget lays out right to left.
    bool RightToLeft() const;

    TFont Font;
    TPen Pen;
    TBrush Brush;
    TPoint PenPos;
    // The texts drawn hold characters beyond Latin-1 as Java's unicode
    // escapes (a chart's texts, qtstring.h): drawn and measured as those
    // characters.
    bool ShowsEscapes = false;

protected:
    // A canvas without a painter may get one on first use.
    virtual void CreateHandle() {}
    // After each drawing call.
    virtual void Changed() {}

private:
    struct TChanging {
        TCanvas& Canvas;
        ~TChanging() { Canvas.Changed(); }
    };
    bool HandleReady();
    QFontMetrics Metrics() const;
    QString Shown(const std::string& text) const;
    void ApplyPen() const;
    void FillWithBrush(const QRect& r) const;

    std::unique_ptr<QPainter> OwnPainter;
    QPainter* Paint = nullptr;
    const QWidget* Control = nullptr;
};
