#pragma once
// The windowless image: its picture in its own size at the top left,
// centred, stretched over the control or tiled over it; it sizes itself to
// the picture while AutoSize and may redraw while a picture is read.
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/picture.h"

class TProImage : public TGraphicControl {
public:
    explicit TProImage(QWidget* owner);
    ~TProImage() override;
    std::string ClassName() const override { return "TProImage"; }

    TPicture& GetPicture() { return Picture; }
    const TPicture& GetPicture() const { return Picture; }
    void SetPicture(const TPicture* picture) { Picture.Assign(picture); }
    bool GetAutoSize() const { return AutoSize; }
    void SetAutoSize(bool value);
    bool GetCenter() const { return Center; }
    void SetCenter(bool value);
    bool GetStretch() const { return Stretch; }
    void SetStretch(bool value);
    bool GetTiled() const { return Tiled; }
    void SetTiled(bool value);
    bool GetTransparent() const { return Transparent; }
    void SetTransparent(bool value);
    bool GetIncrementalDisplay() const { return IncrementalDisplay; }
    void SetIncrementalDisplay(bool value) { IncrementalDisplay = value; }
    // The picture's bitmap canvas (see PictureCanvas).
    TCanvas& GetCanvas() { return PictureCanvas(Picture, width(), height()); }
    // True while the image paints.
    bool IsDrawing() const { return Drawing; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TProgressEvent OnProgress;

protected:
    // Where the picture goes when it is not tiled.
    TRect DestRect() const;
    void Paint(TCanvas& canvas) override;
    virtual void PictureChanged();
    // The picture's progress: an immediate redraw when IncrementalDisplay,
    // then OnProgress.
    virtual void Progress(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow, const TRect& r,
                          const std::string& message);
    void MouseEnter() override;
    void MouseLeave() override;

private:
    template <class T>
    void Store(T& field, T value);
    void PaintTiled(TCanvas& canvas, const TGraphic& graphic) const;

    TPicture Picture;
    bool AutoSize = false;
    bool Center = false;
    bool Stretch = false;
    bool Tiled = false;
    bool Transparent = false;
    bool IncrementalDisplay = false;
    bool Drawing = false;
};
