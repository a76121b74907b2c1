#include "editor/control/smfont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "editor/engine/smsettings.h"

namespace {

// One application for the whole test program (offscreen under CTest).
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_editor";
        static char* argv[] = {name, nullptr};
        App = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { App.reset(); }

private:
    std::unique_ptr<QApplication> App;
};

const auto* const QtEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

struct TSite : TSM_SettingsSite {
    void Invalidate() override {}
};

} // namespace

TEST(SmFont, FontFromNameSizeAndStyle)
{
    const std::string longName(40, 'F');
    const TSM_FontHandle font = MakeFont(longName, 12, fsBold | fsUnderline, 1, false);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family().size(), 31);
    EXPECT_TRUE(font->bold());
    EXPECT_TRUE(font->underline());
    EXPECT_FALSE(font->italic());
    EXPECT_EQ(font->pixelSize(), TSM_FontPixelHeight(12, false));

    QImage page(10, 10, QImage::Format_RGB32);
    TSM_SetPrintDevice(&page);
    const TSM_FontHandle printed = MakeFont("Courier New", 72, 0, 1, false);
    TSM_SetPrintDevice(nullptr);
    EXPECT_EQ(printed->pixelSize(), page.logicalDpiY());
}

TEST(SmFont, GlyphsOnlyWhenShowingAllCharacters)
{
    TSM_Settings settings;
    struct TSite : TSM_SettingsSite {
        void Invalidate() override {}
    } site;
    settings.AddRef(&site);
    EXPECT_FALSE(settings.Glyphs.EolGlyph);
    settings.Options |= smoShowAllChars;
    settings.RefreshResources();
    ASSERT_TRUE(settings.Glyphs.EolGlyph);
    ASSERT_TRUE(settings.Glyphs.TabGlyph);
    ASSERT_TRUE(settings.Glyphs.WrapGlyph);
    EXPECT_GT(settings.Glyphs.EolGlyph->height(), 11);
    EXPECT_EQ(settings.DrawData.Buffer1.size(), 8192u);
    // Inverted: the background is black, the character light.
    EXPECT_EQ(settings.Glyphs.EolGlyph->pixel(0, settings.Glyphs.EolGlyph->height() - 1) & 0xFFFFFF, 0u);
    settings.Release(&site);
}

TEST(SmFont, TransparentBitmapLeavesTheKeyColourOut)
{
    QImage glyph(2, 1, QImage::Format_RGB32);
    glyph.setPixel(0, 0, qRgb(255, 0, 0));
    glyph.setPixel(1, 0, qRgb(0, 0, 255));
    QImage target(2, 1, QImage::Format_RGB32);
    target.fill(qRgb(0, 255, 0));
    {
        QPainter painter(&target);
        TSM_DrawTransparentBitmap(painter, 0, 0, glyph, 0x0000FF); // red as 0x00BBGGRR
    }
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFFu);
    EXPECT_EQ(target.pixel(1, 0) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFFu);
}

TEST(SmFont, ScrollBarsAndWheel)
{
    TSM_InitFlatSB();
    EXPECT_FALSE(TSM_FlatSBAvailable());
    QPlainTextEdit area;
    QScrollBar standalone(Qt::Vertical);
    QScrollBar* bar = &standalone;
    TScrollInfo info;
    info.Mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.Min = 0;
    info.Max = 99;
    info.Page = 10;
    info.Pos = 40;
    TSM_SetScrollInfo(bar, info, true, true);
    EXPECT_EQ(bar->maximum(), 90);
    EXPECT_EQ(TSM_GetScrollPos(bar, false), 40);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(TSM_IsScrollBarVisible(&area, true, false));
    EXPECT_GT(TSM_WheelScrollLines(), 0);
    EXPECT_GE(TSM_GetSysColor(13), 0);
}

TEST(SmFont, SharedSettingsHoldFontsUntilTheLastRelease)
{
    TSM_Settings s;
    TSite a;
    TSite b;
    s.AddRef(&a);
    EXPECT_TRUE(s.Formats[0].FontHandle);
    EXPECT_FALSE(s.Formats[1].FontHandle);
    EXPECT_EQ(s.Formats[0].FontHandle->family(), QStringLiteral("Courier New"));
    s.AddRef(&b);
    s.Release(&a);
    EXPECT_TRUE(s.Formats[0].FontHandle);
    s.Release(&b);
    EXPECT_FALSE(s.Formats[0].FontHandle);
}
