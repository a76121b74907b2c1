#include <QImage>
#include <QTemporaryDir>

#include "platform/ui/image.h"
#include "platform/ui/qtstring.h"
#include "uitest.h"

namespace {

class TImageTest : public TUiTest {
protected:
    // A 10 x 6 red bitmap.
    static std::unique_ptr<TBitmap> RedBitmap()
    {
        auto bitmap = std::make_unique<TBitmap>(10, 6);
        bitmap->Canvas().Brush.Color = clRed;
        bitmap->Canvas().FillRect(Rect(0, 0, 10, 6));
        return bitmap;
    }
    static TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }
    // The bounding box of the red pixels of the image's grab.
    static TRect RedArea(TImage& image)
    {
        const QImage shot = image.grab().toImage();
        TRect area{shot.width(), shot.height(), 0, 0};
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (At(shot, x, y) == clRed)
                    area = {std::min(area.Left, x), std::min(area.Top, y), std::max(area.Right, x + 1),
                            std::max(area.Bottom, y + 1)};
        return area;
    }
};

TEST_F(TImageTest, ThePictureSitsAtTheTopLeftCentredOrStretched)
{
    QWidget host;
    auto* image = new TImage(&host);
    EXPECT_EQ(image->width(), 105);
    image->resize(40, 31);
    image->GetPicture().SetGraphic(RedBitmap());
    EXPECT_EQ(RedArea(*image), Rect(0, 0, 10, 6));
    image->SetCenter(true);
    EXPECT_EQ(RedArea(*image), Bounds(15, 12, 10, 6));
    image->SetStretch(true);
    EXPECT_EQ(RedArea(*image), Rect(0, 0, 40, 31));
    image->SetAutoSize(true);
    EXPECT_EQ(image->size(), QSize(10, 6));
}

TEST_F(TImageTest, TheGraphicsTransparencyFollowsTheImage)
{
    QWidget host;
    auto* image = new TImage(&host);
    image->GetPicture().SetGraphic(RedBitmap());
    EXPECT_FALSE(image->GetPicture().GetGraphic()->Transparent);
    image->SetTransparent(true);
    EXPECT_TRUE(image->GetPicture().GetGraphic()->Transparent);
    image->GetPicture().SetGraphic(RedBitmap());
    EXPECT_TRUE(image->GetPicture().GetGraphic()->Transparent);
}

TEST_F(TImageTest, CanvasAccessOfAnImage)
{
    QWidget host;
    auto* image = new TImage(&host);
    image->resize(20, 12);
    image->GetCanvas().Brush.Color = clRed;
    image->GetCanvas().FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(image->GetPicture().Width(), 20);
    EXPECT_EQ(RedArea(*image), Rect(0, 0, 5, 5));

    QTemporaryDir dir;
    QImage jpeg(4, 4, QImage::Format_RGB32);
    jpeg.fill(Qt::green);
    ASSERT_TRUE(jpeg.save(dir.filePath("green.jpg"), "JPEG"));
    image->GetPicture().LoadFromFile(FromQString(dir.filePath("green.jpg")));
    EXPECT_THROW(image->GetCanvas(), EInvalidOperation);
}

} // namespace
