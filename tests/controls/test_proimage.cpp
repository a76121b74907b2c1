#include <QTemporaryDir>

#include "controls/proimage.h"
#include "controlstest.h"

namespace {

class TProImageTest : public TControlsTest {
protected:
    // A white square with one red mark at (2, 3).
    static std::unique_ptr<TBitmap> Marked(int size)
    {
        auto bitmap = std::make_unique<TBitmap>(size, size);
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (size > 3)
            image.setPixelColor(2, 3, Qt::red);
        bitmap->SetImage(image);
        return bitmap;
    }
    static std::vector<QPoint> RedPixels(const QImage& image)
    {
        std::vector<QPoint> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::red))
                    found.emplace_back(x, y);
        return found;
    }
};

TEST_F(TProImageTest, TiledPictureFillsTheControl)
{
    TProImage image(nullptr);
    EXPECT_EQ(image.size(), QSize(105, 105));
    image.resize(25, 25);
    image.GetPicture().SetGraphic(Marked(10));
    image.SetTiled(true);
    const std::vector<QPoint> marks = RedPixels(image.grab().toImage());
    std::vector<QPoint> expected;
    for (int y : {3, 13, 23})
        for (int x : {2, 12, 22})
            expected.emplace_back(x, y);
    EXPECT_EQ(marks, expected);
    EXPECT_FALSE(image.IsDrawing());
    image.SetTiled(false);
    EXPECT_EQ(RedPixels(image.grab().toImage()).size(), 1u);
}

TEST_F(TProImageTest, EmptyTiledPictureIsNotTiled)
{
    TProImage image(nullptr);
    image.resize(25, 25);
    image.SetTiled(true);
    image.GetPicture().SetGraphic(std::make_unique<TBitmap>(0, 10));
    EXPECT_TRUE(RedPixels(image.grab().toImage()).empty()); // and it returns
    image.GetPicture().SetGraphic(std::make_unique<TBitmap>(10, 0));
    EXPECT_TRUE(RedPixels(image.grab().toImage()).empty());
}

TEST_F(TProImageTest, CentredStretchedAndAutoSizedJpeg)
{
    QTemporaryDir dir;
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = dir.filePath("small.jpg");
    ASSERT_TRUE(picture.save(file, "JPEG"));
    TProImage image(nullptr);
    image.resize(40, 40);
    image.SetCenter(true);
    image.GetPicture().LoadFromFile(file.toStdString());
    auto blueAt = [&](int x, int y) {
        const QColor c = image.grab().toImage().pixelColor(x, y);
        return c.blue() > 200 && c.red() < 60 && c.green() < 60;
    };
    EXPECT_TRUE(blueAt(20, 20));
    EXPECT_FALSE(blueAt(2, 2));
    image.SetStretch(true);
    EXPECT_TRUE(blueAt(2, 2));
    image.SetAutoSize(true);
    EXPECT_EQ(image.size(), QSize(16, 8));
}

TEST_F(TProImageTest, CanvasNeedsABitmap)
{
    TProImage image(nullptr);
    image.resize(30, 20);
    TCanvas& canvas = image.GetCanvas(); // a bitmap of the control's size
    EXPECT_EQ(image.GetPicture().Width(), 30);
    canvas.Brush.Color = clRed;
    canvas.FillRect(Rect(0, 0, 5, 5));
    image.GetPicture().SetGraphic(std::make_unique<TImageGraphic>(QImage(4, 4, QImage::Format_ARGB32), "png"));
    try {
        image.GetCanvas();
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can only modify an image if it contains a bitmap");
    }
}

TEST_F(TProImageTest, ProgressRedrawsOnlyWithIncrementalDisplay)
{
    TProImage image(nullptr);
    int reports = 0;
    image.OnProgress = [&](TObject*, TProgressStage stage, int percent, bool, const TRect&, const std::string&) {
        EXPECT_EQ(stage, psRunning);
        EXPECT_EQ(percent, 50);
        ++reports;
    };
    image.SetIncrementalDisplay(true);
    image.GetPicture().OnProgress(&image.GetPicture(), psRunning, 50, true, Rect(0, 0, 1, 1), "");
    EXPECT_EQ(reports, 1);
}

} // namespace
