#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/ui/picture.h"
#include "platform/ui/qtstring.h"
#include "uitest.h"

namespace {

class TPictureTest : public TUiTest {
protected:
    // A 6 x 4 picture, red with a blue left column, saved in the format.
    std::string Written(const char* name, const char* format)
    {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < 4; ++y)
            image.setPixelColor(0, y, Qt::blue);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return FromQString(path);
    }

    QTemporaryDir Dir;
};

TEST_F(TPictureTest, ABitmapFileGivesABitmapAndAJpegAnotherGraphic)
{
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &picture);
        ++changes;
    };
    picture.LoadFromFile(Written("small.bmp", "BMP"));
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.GetGraphic()), nullptr);
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Height(), 4);
    EXPECT_EQ(static_cast<TBitmap*>(picture.GetGraphic())->Pixel(0, 2), clBlue);

    picture.LoadFromFile(Written("small.jpg", "JPEG"));
    auto* jpeg = dynamic_cast<TImageGraphic*>(picture.GetGraphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Format(), "jpeg");
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_GT(jpeg->Image().pixelColor(5, 2).red(), 200);
    EXPECT_EQ(changes, 2);
}

TEST_F(TPictureTest, UnreadableFilesRaiseAndKeepTheGraphic)
{
    TPicture picture;
    picture.LoadFromFile(Written("keep.bmp", "BMP"));
    const TGraphic* kept = picture.GetGraphic();
    const QString text = Dir.filePath("note.txt");
    QFile(text).open(QIODevice::WriteOnly);
    EXPECT_THROW(picture.LoadFromFile(FromQString(text)), EInvalidGraphic);
    const QString broken = Dir.filePath("broken.jpg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    try {
        picture.LoadFromFile(FromQString(broken));
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(std::string(e.what()), FromQString(broken) + " is not a valid picture");
    }
    EXPECT_EQ(picture.GetGraphic(), kept);
}

TEST_F(TPictureTest, AssignCopiesTheGraphicOfItsOwnClass)
{
    TPicture source;
    source.LoadFromFile(Written("source.jpg", "JPEG"));
    TPicture copy;
    copy.Assign(&source);
    ASSERT_NE(dynamic_cast<TImageGraphic*>(copy.GetGraphic()), nullptr);
    EXPECT_NE(copy.GetGraphic(), source.GetGraphic());
    EXPECT_EQ(copy.Width(), 6);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.GetGraphic(), nullptr);
    EXPECT_EQ(copy.Width(), 0);
}

TEST_F(TPictureTest, DrawingOnTheBitmapReportsAChange)
{
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.GetBitmap().SetSize(3, 3);
    EXPECT_EQ(changes, 2); // the new bitmap, then its size
    picture.SetGraphic(static_cast<const TGraphic*>(nullptr));
    EXPECT_EQ(changes, 3);
}

TEST_F(TPictureTest, CanvasAccessNeedsABitmap)
{
    TPicture empty;
    TCanvas& canvas = PictureCanvas(empty, 8, 5);
    ASSERT_NE(dynamic_cast<TBitmap*>(empty.GetGraphic()), nullptr);
    EXPECT_EQ(empty.Width(), 8);
    EXPECT_EQ(empty.Height(), 5);
    canvas.Brush.Color = clLime;
    canvas.FillRect(Rect(0, 0, 8, 5));
    EXPECT_EQ(empty.GetBitmap().Pixel(7, 4), clLime);

    TPicture jpeg;
    jpeg.LoadFromFile(Written("canvas.jpg", "JPEG"));
    try {
        PictureCanvas(jpeg, 8, 5);
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can only modify an image if it contains a bitmap");
    }
}

TEST_F(TPictureTest, StretchDrawScalesIntoTheRectangle)
{
    TBitmap bitmap(2, 2);
    bitmap.Canvas().Brush.Color = clRed;
    bitmap.Canvas().FillRect(Rect(0, 0, 1, 2));
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        TCanvas canvas(&target);
        StretchDraw(canvas, Rect(2, 2, 10, 6), bitmap);
    }
    EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(8, 5), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(6, 3), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(3, 7), QColor(Qt::white));
}

} // namespace
