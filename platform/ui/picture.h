#pragma once
// TPicture of the class library: the owner of one graphic, read from a file
// through Qt's image readers (the formats GraphicFilter lists; JPEG is Qt's
// reader over libjpeg). A ".bmp" file gives a TBitmap, an ".ico" file a
// TIcon, any other format a TImageGraphic. A true-colour display has no
// palettes, and Qt's readers report no progress: OnProgress stays for the
// owners that pass it on, and nothing fires it here.
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/persistent.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/graphic.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/rect.h"

// A picture read from a file of a format other than the bitmap's, as the
// reader decoded it; its alpha channel shows what is behind it.
class TImageGraphic : public TGraphic {
public:
    TImageGraphic() = default;
    TImageGraphic(const QImage& image, const std::string& format);
    int Width() const override { return Img.width(); }
    int Height() const override { return Img.height(); }
    void Draw(TCanvas& canvas, int x, int y) const override;
    const QImage& Image() const { return Img; }
    // The reader's name of the format, lower case ("jpeg", "png").
    const std::string& Format() const { return Fmt; }

private:
    QImage Img;
    std::string Fmt;
};

enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                                          const TRect& r, const std::string& message)>;

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    std::string ClassName() const override { return "TPicture"; }

    TGraphic* GetGraphic() const { return Graphic.get(); }
    // A copy of the graphic (none for null).
    void SetGraphic(const TGraphic* graphic);
    // Takes the graphic over.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The bitmap graphic; any other graphic gives way to an empty bitmap.
    TBitmap& GetBitmap();
    int Width() const { return Graphic ? Graphic->Width() : 0; }
    int Height() const { return Graphic ? Graphic->Height() : 0; }

    // EInvalidGraphic "Unknown picture file extension (.<ext>)" for a format
    // no reader has, "<file> is not a valid picture" when the reader fails.
    void LoadFromFile(const std::string& fileName);
    void Assign(const TPersistent* source) override;

    std::function<void(TObject* sender)> OnChange;
    TProgressEvent OnProgress;

private:
    void Changed();
    void Take(std::unique_ptr<TGraphic> graphic);

    std::unique_ptr<TGraphic> Graphic;
};

// A copy of the graphic, of its own class (null for null).
std::unique_ptr<TGraphic> CopyGraphic(const TGraphic* graphic);
// The graphic scaled into r (drawn in its own size when r has it).
void StretchDraw(TCanvas& canvas, const TRect& r, const TGraphic& graphic);
// What an image control's Canvas gives: without a graphic, a bitmap of the
// given size becomes the picture's graphic; a bitmap gives its canvas; any
// other graphic raises EInvalidOperation "Can only modify an image if it
// contains a bitmap".
TCanvas& PictureCanvas(TPicture& picture, int width, int height);
