#include "model/iconlist.h"

#include <QBuffer>
#include <QPainter>
#include <filesystem>
#include <vector>

#include "foundation/stregini.h"
#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "platform/rtl/stream.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/imagelist.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"
#include "platform/win/resource.h"

namespace {

const char* const IconFileName = "I_32.ifs";
const char* const MainKey = "SOFTWARE\\Vardane\\Korvex";
constexpr std::int64_t BmpFileHeaderSize = 14;

QImage Stretched(const QImage& image, int width, int height)
{
    if (image.width() == width && image.height() == height)
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// "Icon Path" below the machine's key only; a value is always taken as
// relative to the program's folder. A store that cannot be written keeps
// the default without writing it.
std::string IconFolder()
{
    const std::string program = AddBackSlashL(InstallationDirectory());
    std::string value;
    try {
        TStRegIni reg("MACHINE", false);
        if (!reg.KeyExists(MainKey))
            reg.CreateKey(MainKey);
        reg.SetCurSubKey(MainKey);
        value = reg.ReadString("Icon Path", "");
        if (value.empty())
            reg.WriteString("Icon Path", "icons\\");
    } catch (const std::exception& e) {
        TheDebugLog().Log(std::string("TIconList: \"Icon Path\" could not be stored: ") + e.what());
    }
    if (value.empty())
        value = "icons\\";
    std::string folder = program + value;
    for (char& c : folder) {
        if (c == '\\')
            c = '/';
    }
    return AddBackSlashL(FindPathIgnoringCase(folder));
}

// Where the icon file goes when the installation's folder cannot take it.
std::string UserIconFilePath()
{
    return AddBackSlashL(UserCacheFolder()) + "icons/" + IconFileName;
}

} // namespace

// ------------------------------------------------------------ bitmap stream form

std::string BitmapFileImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void WriteBitmapToStream(const QImage& image, TStream* stream) { stream->WriteBytes(BitmapFileImage(image)); }

QImage ReadBitmapFromStream(TStream* stream)
{
    const std::int64_t start = stream->GetPosition();
    if (stream->GetSize() - start < BmpFileHeaderSize || stream->ReadUInt16() != 0x4D42)
        throw EInvalidGraphic("Bitmap image is not valid");
    const std::uint32_t size = stream->ReadUInt32();
    if (size < BmpFileHeaderSize || size > static_cast<std::uint64_t>(stream->GetSize() - start))
        throw EInvalidGraphic("Bitmap image is not valid");
    stream->SetPosition(start);
    const std::string bytes = stream->ReadBytes(size);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP"))
        throw EInvalidGraphic("Bitmap image is not valid");
    return image.convertToFormat(QImage::Format_RGB32);
}

void ResizeGraphic(TBitmap* graphic, int width, int height, bool transparent)
{
    graphic->Transparent = transparent;
    graphic->SetImage(Stretched(graphic->Image(), width, height));
}

void LoadImageListFromStream(TImageList* list, TStream* stream)
{
    if (!stream)
        return;
    const std::int32_t count = stream->ReadInt32();
    for (std::int32_t i = 0; i < count; ++i)
        list->Add(Stretched(ReadBitmapFromStream(stream), list->GetWidth(), list->GetHeight()));
}

// ------------------------------------------------------------ TIconList

TIconList::TIconList() : Picture(std::make_unique<TBitmap>())
{
    if (TClassRegistry* registry = GetClassRegistry()) {
        Large = registry->GetLargeImages();
        Small = registry->GetSmallImages();
    }
    Fill();
}

TIconList::TIconList(TImageList* large, TImageList* small)
    : Picture(std::make_unique<TBitmap>()), Large(large), Small(small)
{
    Fill();
}

TIconList::~TIconList() = default;

void TIconList::Fill()
{
    const std::string folder = IconFolder();
    IconFilePath = folder + IconFileName;
    TImageList large(32, 32);
    for (const std::string& path : {IconFilePath, UserIconFilePath()}) {
        if (!ReadWholeIconFile(path, large))
            continue;
        IconFilePath = path;
        for (int i = 0; i < large.GetCount(); ++i) {
            if (Large)
                Large->Add(large.GetImage(i));
            if (Small)
                Small->Add(Stretched(large.GetImage(i), 16, 16));
        }
        return;
    }
    FillFromResources();
}

// A file that is not whole (damaged, or cut short by an older writer) fills
// nothing and stays as it is.
bool TIconList::ReadWholeIconFile(const std::string& path, TImageList& large)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return false;
    try {
        TMemoryStream data;
        data.LoadFromFile(path);
        LoadImageListFromStream(&large, &data);
        if (large.GetCount() >= IconPictureCount)
            return true;
        TheDebugLog().Log("TIconList: " + path + " holds only " + std::to_string(large.GetCount()) + " pictures");
    } catch (const Exception& e) {
        TheDebugLog().Log("TIconList: " + path + " could not be read: " + e.GetMessage());
    }
    large.Clear();
    return false;
}

void TIconList::FillFromResources()
{
    RegisterIconPictures();
    std::vector<QImage> pictures;
    for (int i = 0; i < IconPictureCount; ++i) {
        TBitmap bitmap;
        bitmap.LoadFromResourceName(HInstance(), "#" + std::to_string(IconResourceBase + i));
        pictures.push_back(bitmap.Image());
        if (Large)
            Large->Add(Stretched(bitmap.Image(), 32, 32));
        if (Small)
            Small->Add(Stretched(bitmap.Image(), 16, 16));
    }
    WriteIconFile(pictures);
}

// Written whole under another name and renamed into place: an IDE starting
// at the same moment finds no file or a whole one. The installation's
// folder first (unless it holds a file of its own already), else the user's
// cache folder.
void TIconList::WriteIconFile(const std::vector<QImage>& pictures)
{
    TMemoryStream data;
    data.WriteInt32(static_cast<std::int32_t>(pictures.size()));
    for (const QImage& picture : pictures)
        WriteBitmapToStream(picture, &data);
    const auto& bytes = data.Bytes();
    const std::string contents(bytes.begin(), bytes.end());
    std::error_code error;
    std::vector<std::string> targets;
    if (!std::filesystem::exists(IconFilePath, error)) {
        targets.push_back(IconFilePath);
    } else {
        // Another start wrote it meanwhile: nothing is left to do.
        TImageList written(32, 32);
        if (ReadWholeIconFile(IconFilePath, written))
            return;
    }
    targets.push_back(UserIconFilePath());
    for (const std::string& target : targets) {
        try {
            std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
            SaveFileAtomically(target, contents);
            IconFilePath = target;
            return;
        } catch (const Exception& e) {
            TheDebugLog().Log("TIconList: " + target + " could not be written: " + e.GetMessage());
        }
    }
}

TBitmap* TIconList::GetImage(int index)
{
    try {
        if (!Large)
            throw EInvalidOperation("Invalid ImageList Index");
        Large->GetBitmap(index, *Picture);
    } catch (const std::exception& e) {
        ShowException(e);
        return nullptr;
    }
    return Picture.get();
}

void TIconList::AppendToIconFile(const QImage& image)
{
    TMemoryStream data;
    std::int32_t count = 0;
    std::error_code missing;
    if (std::filesystem::exists(IconFilePath, missing)) {
        data.LoadFromFile(IconFilePath);
        if (data.GetSize() >= 4)
            count = data.ReadInt32();
    }
    if (data.GetSize() < 4)
        data.SetSize(4);
    data.SetPosition(0);
    data.WriteInt32(count + 1);
    data.Seek(0, soFromEnd);
    WriteBitmapToStream(image, &data);
    const auto& bytes = data.Bytes();
    SaveFileAtomically(IconFilePath, std::string(bytes.begin(), bytes.end()));
}
