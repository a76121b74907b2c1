#pragma once
// TIconList: the pictures of the class registry's trees and of new units.
// At start-up it fills the registry's 32 x 32 and 16 x 16 image lists from
// the icon file "I_32.ifs" (a count, then that many BMP file images) of the
// icon folder, else of the user's cache folder, or, when neither holds a
// whole one, from the program's bitmap resources 200-224, writing the icon
// file whole on the way (where the icon folder has none and can take it,
// else in the user's cache folder).
#include <QImage>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TImageList;
class TStream;

constexpr int IconPictureCount = 25;
constexpr int IconResourceBase = 200;

class TIconList {
public:
    // Fills the image lists of the main window's class registry.
    TIconList();
    // Fills the given lists (null: none).
    TIconList(TImageList* large, TImageList* small);
    ~TIconList();
    TIconList(const TIconList&) = delete;
    TIconList& operator=(const TIconList&) = delete;

    // Picture index of the 32 x 32 list in the one shared bitmap (the next
    // call overwrites it). A failure is shown and gives null.
    TBitmap* GetImage(int index);
    // Adds one picture to the icon file (replaced whole).
    void AppendToIconFile(const QImage& image);
    const std::string& GetIconFilePath() const { return IconFilePath; }

private:
    void Fill();
    static bool ReadWholeIconFile(const std::string& path, TImageList& large);
    void FillFromResources();
    void WriteIconFile(const std::vector<QImage>& pictures);

    std::unique_ptr<TBitmap> Picture;
    std::string IconFilePath;
    TImageList* Large = nullptr;
    TImageList* Small = nullptr;
};

// The platform's bitmap stream form: a whole BMP file image.
void WriteBitmapToStream(const QImage& image, TStream* stream);
// Reads one BMP file image at the stream's position; EInvalidGraphic
// "Bitmap image is not valid" when there is none.
QImage ReadBitmapFromStream(TStream* stream);
// A whole BMP file image of the bitmap (the form units keep their pictures in).
std::string BitmapFileImage(const QImage& image);

// The bitmap stretched to width x height.
void ResizeGraphic(TBitmap* graphic, int width, int height, bool transparent);
// A count, then that many bitmaps, each stretched to the list's size; no
// stream adds nothing.
void LoadImageListFromStream(TImageList* list, TStream* stream);

// The icon pictures as bitmap resources "#200".."#224" of the program.
void RegisterIconPictures();
