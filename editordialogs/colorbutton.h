#pragma once
// Picking a colour: a persistent grid of colours, the push button that shows
// its colour as a swatch with a drop-down arrow, and the small palette that
// the button drops down (4 x 5 squares, one further colour and "&Other",
// which opens the colour dialog).
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"

class TReader;
class TWriter;

KORVEX_EXCEPTION_CLASS(EColorArrayIndexError, Exception)

// XSize columns by YSize rows, 1-based; cell (X, Y) at (Y - 1) * XSize + X - 1.
class TColorArrayClass : public TPersistent {
public:
    TColorArrayClass(int xSize, int ySize);
    std::string ClassName() const override { return "TColorArrayClass"; }

    int GetXSize() const { return XSize; }
    int GetYSize() const { return YSize; }
    // A new size drops every colour (the cells start at 0). A negative size,
    // or one of more cells than MaxCells, raises the index error and changes
    // nothing.
    void SetXSize(int value);
    void SetYSize(int value);
    TColor GetColor(int x, int y) const;
    void SetColor(int x, int y, TColor color);
    TColor GetSingleColor(int index) const;
    void SetSingleColor(int index, TColor color);
    // EColorArrayIndexError "Array index out of bounds" unless the cell exists.
    void CheckXYVals(int x, int y) const;
    void Assign(const TPersistent* source) override;
    bool IsEqualTo(const TColorArrayClass* other) const;

    // The stored form: "XSize", "YSize" and "Colors" (X = 1 .. XSize, and for
    // each X, Y = 1 .. YSize). Colours beyond the grid are read and dropped.
    void ReadXSize(TReader& reader);
    void WriteXSize(TWriter& writer) const;
    void ReadYSize(TReader& reader);
    void WriteYSize(TWriter& writer) const;
    void ReadColors(TReader& reader);
    void WriteColors(TWriter& writer) const;

    static constexpr int MaxCells = 1 << 20;

private:
    void Resize(int xSize, int ySize);
    [[noreturn]] static void IndexError();

    int XSize = 0;
    int YSize = 0;
    std::vector<TColor> Cells;
};

// The palette's 4 x 5 colours.
void SetDefaultPaletteColors(TColorArrayClass& grid);

class TTSM_KAVColorButtonPalette : public QWidget {
public:
    using TColorChosenEvent = std::function<void(TTSM_KAVColorButtonPalette* palette, TColor color)>;
    using TPaletteClosedEvent = std::function<void(TTSM_KAVColorButtonPalette* palette)>;

    // A frameless popup; it frees itself when it closes.
    explicit TTSM_KAVColorButtonPalette(QWidget* owner);
    ~TTSM_KAVColorButtonPalette() override;

    void SetStartColor(TColor color);
    TColor GetStartColor() const { return StartColor; }
    void SetOtherColor(TColor color) { OtherColor = color; }
    TColor GetOtherColor() const { return OtherColor; }
    void SetPaletteColors(const TColorArrayClass& colors) { PaletteColors.Assign(&colors); }
    void SetCustomColors(const TColorArrayClass& colors) { CustomColors.Assign(&colors); }
    const TColorArrayClass& GetCustomColors() const { return CustomColors; }
    QPushButton& OtherButton() const { return *btnOther; }

    static bool ValidColorIndex(int x, int y);
    // The square at a client point: (0, 0) the other swatch, (-1, -1) none.
    QPoint SquareAt(QPoint point) const;
    QPoint GetCurrentSquare() const;
    QPoint CurrentSquare() const { return Current; }
    // Where a square is drawn (the other swatch for (0, 0)).
    QRect SquareRect(int x, int y) const;
    // Chooses the square at the point and closes.
    void ClickAt(QPoint point);
    void OtherClick();

    TColorChosenEvent OnColorChosen;
    TPaletteClosedEvent OnPaletteClosed;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void DrawSquare(TCanvas& canvas, int x, int y, bool selected, TColor color) const;
    TColor SquareColor(int x, int y) const;
    void FrameSquare(QPoint square);
    void Closed();

    bool OtherDialogOpen = false;
    bool ClosedOnce = false;
    TColorArrayClass PaletteColors{4, 5};
    TColorArrayClass CustomColors{8, 2};
    TColor StartColor = 0;
    TColor OtherColor = clBtnFace;
    QPoint Current{-1, -1};
    QPushButton* btnOther;
    QMetaObject::Connection AppState;
};

enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

class TKAVColorButton : public TControl<QPushButton> {
public:
    explicit TKAVColorButton(QWidget* owner);
    ~TKAVColorButton() override;
    std::string ClassName() const override { return "TKAVColorButton"; }

    virtual void SetDefaultColors();
    virtual std::string GetQualifiedName() const;
    virtual void ColorChanged();

    TColor GetColor() const { return Color; }
    void SetColor(TColor value);
    TButtonStyle GetStyle() const { return Style; }
    void SetStyle(TButtonStyle value);
    bool GetFlat() const { return Flat; }
    void SetFlat(bool value);
    const TColorArrayClass& GetPaletteColors() const { return PaletteColors; }
    void SetPaletteColors(const TColorArrayClass& value) { PaletteColors.Assign(&value); }
    const TColorArrayClass& GetCustomColors() const { return CustomColors; }
    void SetCustomColors(const TColorArrayClass& value) { CustomColors.Assign(&value); }
    bool GetPaletteOpen() const { return PaletteOpen; }
    TTSM_KAVColorButtonPalette* GetPalette() const { return Palette; }
    // Opens the palette below the button (above it near the work area's bottom).
    void Click() override;

    std::string OtherBtnCaption;
    TColor OtherColor = clBtnFace;
    std::string CustomColorsKey;
    TNotifyEvent OnColorChange;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void PaletteClosed(TTSM_KAVColorButtonPalette* palette);

    QPointer<TTSM_KAVColorButtonPalette> Palette;
    TButtonStyle Style = bsAutoDetect;
    TColor Color = clBlack;
    bool PaletteOpen = false;
    TColorArrayClass PaletteColors{4, 5};
    TColorArrayClass CustomColors{8, 2};
    bool Flat = false;
    TBitmap ArrowBitmap;
    TBitmap DisabledArrowBitmap;
};
