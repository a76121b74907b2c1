#pragma once
// A panel that, while active, hides its child controls and scrolls lines of
// text through its client area, upward or sideways, with an optional glyph
// and embossed text. It is driven by a TRxTimer; with AsyncDrawing the
// timer's handler runs on the timer thread and only asks for the next step:
// the step and all painting happen on the GUI thread.
#include <QImage>
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/rxtimer.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/panel.h"

enum TGlyphLayout { glGlyphLeft, glGlyphRight, glGlyphTop, glGlyphBottom };
enum TScrollDirection { sdVertical, sdHorizontal };

using TPanelPaintEvent = std::function<void(TObject* sender, TCanvas& canvas, const TRect& rect)>;

class TSecretPanel : public TCustomPanel {
public:
    explicit TSecretPanel(QWidget* owner);
    ~TSecretPanel() override;
    std::string ClassName() const override { return "TSecretPanel"; }

    bool GetActive() const { return Active; }
    void SetActive(bool value);
    void Play() { SetActive(true); }
    void Stop() { SetActive(false); }
    bool GetAsyncDrawing() const { return AsyncDrawing; }
    void SetAsyncDrawing(bool value);
    bool GetCycled() const { return Cycled; }
    void SetCycled(bool value) { Cycled = value; }
    const TBitmap& GetGlyph() const { return Glyph; }
    void SetGlyph(const TBitmap* value) { Glyph.Assign(value); }
    TGlyphLayout GetGlyphLayout() const { return GlyphLayout; }
    void SetGlyphLayout(TGlyphLayout value);
    int GetInterval() const { return static_cast<int>(Timer->GetInterval()); }
    void SetInterval(int value);
    TStringList& Lines() { return LineList; }
    void SetLines(const TStrings& lines) { LineList.Assign(lines); }
    TScrollDirection GetScrollDirection() const { return ScrollDirection; }
    void SetScrollDirection(TScrollDirection value);
    TBevelCut GetTextStyle() const { return TextStyle; }
    void SetTextStyle(TBevelCut value);

    // The state of the scroll, for those who show or test it.
    int ScrollCount() const { return Scrolled; }
    int MaxScroll() const { return MaxScrolled; }
    int FirstLine() const { return First; }
    int LineHeight() const { return LineH; }
    TRect TextRect() const { return TxtRect; }
    TRect GlyphOrigin() const { return Bounds(GlyphPos.X, GlyphPos.Y, Glyph.Width(), Glyph.Height()); }

    // One step of the scroll (the timer's handler): on the GUI thread.
    virtual void TimerExpired();

    TPanelPaintEvent OnPaintClient;
    TNotifyEvent OnStartPlay;
    TNotifyEvent OnStopPlay;

protected:
    virtual void PaintClient(TCanvas& canvas, const TRect& rect);
    virtual void StartPlay();
    virtual void StopPlay();
    void LookChanged() override;
    void Paint(TCanvas& canvas) override;
    void FontChanged() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void RecalcDrawRect();
    void UpdateMemoryImage();
    void PaintText();
    void Changed(bool resetScroll);
    void TimerTick();

    bool Active = false;
    TStringList LineList;
    bool Cycled = false;
    int Scrolled = 0;
    int MaxScrolled = 0;
    int LineH = 1;
    int First = 0;
    TRect TxtRect;
    TRect PaintRect;
    TPoint GlyphPos;
    QImage Memory;
    TBitmap Glyph;
    std::vector<QPointer<QWidget>> Hidden;
    TBevelCut TextStyle = bvNone;
    TScrollDirection ScrollDirection = sdVertical;
    TGlyphLayout GlyphLayout = glGlyphLeft;
    bool AsyncDrawing = true;

    const std::thread::id GuiThread = std::this_thread::get_id();
    std::atomic<bool> StepPending{false};
    // Last: it goes first, so no tick of its thread outlives the panel.
    std::unique_ptr<TRxTimer> Timer;
};
