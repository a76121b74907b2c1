// The icon list: the icon file made from the program's pictures on first
// start, read on later ones, and the pictures handed to new units.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/stregini.h"
#include "model/iconlist.h"
#include "modeltest.h"
#include "platform/rtl/stream.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/imagelist.h"
#include "registrytest.h"

namespace {

class IconListTest : public RegistryTest {
protected:
    std::unique_ptr<TIconList> Make()
    {
        Large = std::make_unique<TImageList>(32, 32);
        Small = std::make_unique<TImageList>(16, 16);
        return std::make_unique<TIconList>(Large.get(), Small.get());
    }
    static std::string StoredIconPath()
    {
        TStRegIni reg("MACHINE", false);
        reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
        return reg.ReadString("Icon Path", "<none>");
    }
    std::unique_ptr<TImageList> Large;
    std::unique_ptr<TImageList> Small;
};

TEST_F(IconListTest, FirstStartWritesTheIconFileAndSecondReadsIt)
{
    auto icons = Make();
    EXPECT_EQ(StoredIconPath(), "icons\\");
    const std::string file = Install + "/icons/I_32.ifs";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Large->GetCount(), 25);
    EXPECT_EQ(Small->GetCount(), 25);
    EXPECT_EQ(Small->GetImage(3).width(), 16);
    // A count, then whole BMP files one after the other.
    TMemoryStream data;
    data.LoadFromFile(file);
    EXPECT_EQ(data.ReadInt32(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(ReadBitmapFromStream(&data).width(), 32);
    EXPECT_EQ(data.Remaining(), 0);
    const QImage classPicture = Large->GetImage(9);
    icons = Make();
    const std::string again = FileText(file);
    EXPECT_EQ(Large->GetCount(), 25);
    EXPECT_EQ(Large->GetImage(9), classPicture);
    EXPECT_EQ(FileText(file), again);
}

TEST_F(IconListTest, StoredIconPathIsRelativeToTheProgram)
{
    {
        TStRegIni reg("MACHINE", false);
        reg.CreateKey("SOFTWARE\\Vardane\\Korvex");
        reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
        reg.WriteString("Icon Path", "pictures\\");
    }
    std::filesystem::create_directories(Install + "/pictures");
    auto icons = Make();
    EXPECT_EQ(icons->GetIconFilePath(), Install + "/pictures/I_32.ifs");
    EXPECT_TRUE(std::filesystem::exists(Install + "/pictures/I_32.ifs"));
}

TEST_F(IconListTest, GetImageSharesOneBitmapAndShowsFailures)
{
    auto icons = Make();
    TBitmap* first = icons->GetImage(9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Image(), Large->GetImage(9));
    EXPECT_EQ(icons->GetImage(2), first);
    EXPECT_EQ(icons->GetImage(99), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("Invalid ImageList Index"), std::string::npos);
}

TEST_F(IconListTest, DamagedIconFileIsKeptAndThePicturesStillCome)
{
    std::filesystem::create_directories(Install + "/icons");
    Bytes damaged;
    damaged.I32(25).Raw("BM").I32(1 << 20);
    WriteWhole(Install + "/icons/I_32.ifs", damaged.Data);
    auto icons = Make();
    EXPECT_EQ(Large->GetCount(), 25);
    EXPECT_EQ(ReadWhole(Install + "/icons/I_32.ifs"), damaged.Data);
}

} // namespace
