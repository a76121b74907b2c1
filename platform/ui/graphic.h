#pragma once
// TGraphic of the class library: a picture with a size that draws itself at
// a point; and TIcon, a picture whose transparency is its alpha channel.
#include <QImage>

class TCanvas;

class TGraphic {
public:
    TGraphic() = default;
    virtual ~TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // In its own size, its top-left corner at (x, y).
    virtual void Draw(TCanvas& canvas, int x, int y) const = 0;

    bool Transparent = false;
};

class TIcon : public TGraphic {
public:
    TIcon() { Transparent = true; }
    int Width() const override { return Img.width(); }
    int Height() const override { return Img.height(); }
    // Only the opaque pixels are drawn.
    void Draw(TCanvas& canvas, int x, int y) const override;
    const QImage& Image() const { return Img; }
    void SetImage(const QImage& image);
    void Assign(const TIcon* source); // null empties it

private:
    QImage Img;
};
