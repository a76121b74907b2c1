#include <QBitmap>
#include <QCursor>

#include <cstring>

#include "platform/ui/cursorimage.h"
#include "resources/cursors.h"
#include "uitest.h"

namespace {

// Windows' planes of one row of four pixels, one of each kind.
constexpr std::uint8_t AndRow[4] = {0b1001'0000, 0, 0, 0};
constexpr std::uint8_t XorRow[4] = {0b0011'0000, 0, 0, 0};

struct TPixelKind {
    const char* Name;
    int X;
    bool Opaque;
    bool Black;
};

// Transparent, black, white, inverted (drawn black: Qt has no inverted pixel here).
constexpr TPixelKind PixelKinds[] = {
    {"AND 1 XOR 0 transparent", 0, false, false},
    {"AND 0 XOR 0 black", 1, true, true},
    {"AND 0 XOR 1 white", 2, true, false},
    {"AND 1 XOR 1 inverted", 3, true, true},
};

bool Set(const QImage& image, int x, int y) { return image.pixelIndex(x, y) == 1; }

std::vector<std::uint8_t> Le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

std::vector<std::uint8_t> Chunk(const char* id, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> out(id, id + 4);
    Append(out, Le32(static_cast<std::uint32_t>(body.size())));
    Append(out, body);
    if (body.size() % 2)
        out.push_back(0);
    return out;
}

// A cursor file (".cur") holding one image: the bitmap of a cursor resource.
std::vector<std::uint8_t> CurFile(const std::vector<std::uint8_t>& resource, int hotX, int hotY)
{
    const std::vector<std::uint8_t> dib(resource.begin() + 4, resource.end());
    std::vector<std::uint8_t> out{0, 0, 2, 0, 1, 0};
    Append(out, {32, 32, 2, 0, std::uint8_t(hotX), 0, std::uint8_t(hotY), 0});
    Append(out, Le32(static_cast<std::uint32_t>(dib.size())));
    Append(out, Le32(6 + 16));
    Append(out, dib);
    return out;
}

std::vector<std::uint8_t> AniFile(std::uint32_t flags, const std::vector<std::vector<std::uint8_t>>& frames)
{
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {36u, static_cast<std::uint32_t>(frames.size()), 1u, 0u, 0u, 0u, 1u, 10u, flags})
        Append(header, Le32(v));
    std::vector<std::uint8_t> list{'f', 'r', 'a', 'm'};
    for (const auto& frame : frames)
        Append(list, Chunk("icon", frame));
    std::vector<std::uint8_t> body{'A', 'C', 'O', 'N'};
    Append(body, Chunk("anih", header));
    Append(body, Chunk("LIST", list));
    return Chunk("RIFF", body);
}

const std::vector<std::string> Marked = {"X", "", "", ".o"}; // black corner, white pixel at (1, 3)

} // namespace

TEST(CursorImage, WindowsPlanesBecomeQtsBitmapAndMask)
{
    const TCursorImage image = TCursorImage::FromPlanes(4, 1, AndRow, XorRow, 4, {0, 0});
    for (const auto& kind : PixelKinds) {
        SCOPED_TRACE(kind.Name);
        EXPECT_EQ(Set(image.Mask(), kind.X, 0), kind.Opaque);
        if (kind.Opaque) {
            EXPECT_EQ(Set(image.Bitmap(), kind.X, 0), kind.Black);
        }
    }
}

TEST_F(TUiTest, TheQtCursorShowsEachKindOfPixel)
{
    const QCursor cursor = TCursorImage::FromPlanes(4, 1, AndRow, XorRow, 4, {2, 0}).ToQCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(2, 0));
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    for (const auto& kind : PixelKinds) {
        SCOPED_TRACE(kind.Name);
        EXPECT_EQ(qGray(mask.pixel(kind.X, 0)) == 0, kind.Opaque); // Qt's colour1 is black
        if (kind.Opaque) {
            EXPECT_EQ(qGray(bitmap.pixel(kind.X, 0)) == 0, kind.Black);
        }
    }
}

TEST(CursorImage, ReadsACursorResourceTopRowFirst)
{
    const auto image = ReadCursorResource(CursorResourceBytes(Marked, 32, 32, 5, 7));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 32);
    EXPECT_EQ(image->Height(), 32);
    EXPECT_EQ(image->HotSpot(), QPoint(5, 7));
    EXPECT_TRUE(Set(image->Mask(), 0, 0));
    EXPECT_TRUE(Set(image->Bitmap(), 0, 0));
    EXPECT_TRUE(Set(image->Mask(), 1, 3));
    EXPECT_FALSE(Set(image->Bitmap(), 1, 3));
    EXPECT_FALSE(Set(image->Mask(), 0, 31));
}

TEST(CursorImage, MalformedCursorResourcesGiveNothing)
{
    const auto good = CursorResourceBytes(Marked, 32, 32, 0, 0);
    auto truncated = good;
    truncated.resize(good.size() - 1);
    auto oddHeight = good;
    oddHeight[4 + 8] = 63;
    auto noWidth = good;
    std::memset(&noWidth[4 + 4], 0, 4);
    auto compressed = good;
    compressed[4 + 16] = 1;
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}}, {"hot spot only", {1, 0, 1, 0}}, {"truncated", truncated},
        {"odd height", oddHeight}, {"no width", noWidth}, {"compressed", compressed},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadCursorResource(bytes));
    }
}

TEST(CursorImage, AnAnimatedCursorShowsItsFirstFrame)
{
    const auto first = CursorResourceBytes(Marked, 32, 32, 0, 0);
    const auto second = CursorResourceBytes({"o"}, 32, 32, 0, 0);
    const auto image = ReadAniCursor(AniFile(1, {CurFile(first, 9, 4), CurFile(second, 1, 1)}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HotSpot(), QPoint(9, 4));
    EXPECT_TRUE(Set(image->Bitmap(), 0, 0)); // black: the first frame's
    EXPECT_FALSE(Set(image->Bitmap(), 1, 3));
}

TEST(CursorImage, MalformedAnimatedCursorsGiveNothing)
{
    const auto frame = CurFile(CursorResourceBytes(Marked, 32, 32, 0, 0), 0, 0);
    auto wrongForm = AniFile(1, {frame});
    std::memcpy(&wrongForm[8], "AVI ", 4);
    auto cutShort = AniFile(1, {frame});
    cutShort.resize(cutShort.size() - 40);
    auto badFrame = frame;
    badFrame[2] = 3; // neither icon nor cursor
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"wrong form", wrongForm},
        {"raw frames", AniFile(0, {frame})},
        {"no frames", AniFile(1, {})},
        {"cut short", cutShort},
        {"bad frame", AniFile(1, {badFrame})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadAniCursor(bytes));
    }
}
