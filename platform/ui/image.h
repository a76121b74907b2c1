#pragma once
// TImage of the class library: a windowless control that shows its picture
// in its own size at the top left, centred or stretched over the control,
// and sizes itself to the picture while AutoSize.
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/picture.h"

// Where a picture is drawn in a control of width x height: the whole control
// when stretched, else in its own size, centred or at the top left.
TRect PictureDestRect(const TPicture& picture, int width, int height, bool stretch, bool center);

class TImage : public TGraphicControl {
public:
    explicit TImage(QWidget* owner);
    ~TImage() override;
    std::string ClassName() const override { return "TImage"; }

    TPicture& GetPicture() { return Picture; }
    const TPicture& GetPicture() const { return Picture; }
    void SetPicture(const TPicture* picture) { Picture.Assign(picture); }
    bool GetAutoSize() const { return AutoSize; }
    void SetAutoSize(bool value);
    bool GetCenter() const { return Center; }
    void SetCenter(bool value);
    bool GetStretch() const { return Stretch; }
    void SetStretch(bool value);
    bool GetTransparent() const { return Transparent; }
    void SetTransparent(bool value);
    // The picture's bitmap canvas (see PictureCanvas).
    TCanvas& GetCanvas() { return PictureCanvas(Picture, width(), height()); }

protected:
    // Where the picture is drawn.
    TRect DestRect() const;
    void Paint(TCanvas& canvas) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void PictureChanged();

private:
    TPicture Picture;
    bool AutoSize = false;
    bool Center = false;
    bool Stretch = false;
    bool Transparent = false;
};
