#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <string>
#include <vector>

#include "controls/tooledit.h"
#include "controlstest.h"
#include "platform/ui/sysmetrics.h"
#include "tests/testfont.h"

namespace {

// The dialog's way of using the edit: no typing, the "..." button writes.
class TComboEditTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Edit = new TComboEdit(Host.get());
        Edit->setGeometry(10, 10, 150, 24);
        Edit->SetDirectInput(false);
        Edit->SetGlyphKind(gkEllipsis);
        Edit->SetButtonHint("Press here to edit the expression");
        Edit->OnButtonClick = [this](TObject* sender) {
            EXPECT_EQ(sender, Edit);
            ++Clicks;
            Edit->SetText("written " + std::to_string(Clicks));
        };
        ShowHost();
        Edit->setFocus();
        QApplication::processEvents();
    }
    void ClickButton() { QTest::mouseClick(Edit->GetButton(), Qt::LeftButton, {}, QPoint(5, 5)); }
    void AltDown() { QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier); }

    TComboEdit* Edit = nullptr;
    int Clicks = 0;
};

TEST_F(TComboEditTest, WithoutDirectInputNothingIsTypedPastedOrCut)
{
    Edit->SetText("kept");
    QApplication::clipboard()->setText("pasted");
    QTest::keyClicks(Edit, "abc");
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    Edit->setSelection(0, 4);
    QTest::keyClick(Edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Edit->GetText(), "kept");
    EXPECT_EQ(QApplication::clipboard()->text(), "pasted");
    // Nor is text dropped on it.
    QMimeData data;
    data.setText("dropped");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit, &drop);
    EXPECT_EQ(Edit->GetText(), "kept");
    Edit->deselect();
    Edit->SelectAll();
    EXPECT_FALSE(Edit->hasSelectedText());
    EXPECT_EQ(Clicks, 0);
}

TEST_F(TComboEditTest, EnteringSelectsAllOnlyWithDirectInput)
{
    auto* before = new QPushButton("before", Host.get());
    before->setGeometry(10, 100, 60, 25);
    before->show();
    QWidget::setTabOrder(before, Edit);
    Edit->SetText("some text");
    for (const bool direct : {true, false}) {
        Edit->SetDirectInput(direct);
        before->setFocus();
        Edit->deselect();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(Edit->hasFocus());
        EXPECT_EQ(Edit->selectedText().toStdString(), direct ? "some text" : "") << direct;
    }
}

TEST_F(TComboEditTest, TheButtonAndAltDownRunTheHandler)
{
    ClickButton();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Edit->GetText(), "written 1");
    AltDown();
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Edit->GetText(), "written 2");
    // A plain Down is no click key.
    QTest::keyClick(Edit, Qt::Key_Down);
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Edit->GetButtonHint(), "Press here to edit the expression");
    EXPECT_EQ(Edit->GetButton()->toolTip().toStdString(), "Press here to edit the expression");
}

TEST_F(TComboEditTest, ReadOnlyStopsButtonAndClickKey)
{
    Edit->SetReadOnly(true);
    ClickButton();
    AltDown();
    Edit->DoClick();
    EXPECT_EQ(Clicks, 0);
    EXPECT_TRUE(Edit->isReadOnly());
    // Back to the dialog's setting: the edit window stays read-only because
    // typing is still off.
    Edit->SetReadOnly(false);
    EXPECT_TRUE(Edit->isReadOnly());
    Edit->SetDirectInput(true);
    EXPECT_FALSE(Edit->isReadOnly());
    QTest::keyClicks(Edit, "x");
    EXPECT_EQ(Edit->GetText(), "x");
}

TEST_F(TComboEditTest, AnotherClickKey)
{
    Edit->SetClickKey(ShortCut(VK_F4, 0));
    AltDown();
    EXPECT_EQ(Clicks, 0);
    QTest::keyClick(Edit, Qt::Key_F4);
    EXPECT_EQ(Clicks, 1);
    // Without a button the key does nothing.
    Edit->SetButtonWidth(0);
    QTest::keyClick(Edit, Qt::Key_F4);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(TComboEditTest, EllipsisGlyphOfA21PixelButton)
{
    ASSERT_EQ(Edit->GetButtonWidth(), 21);
    const TBitmap& glyph = Edit->GetGlyph();
    ASSERT_EQ(glyph.Width(), 15);
    ASSERT_EQ(glyph.Height(), 4);
    const std::vector<int> black = {1, 2, 6, 7, 11, 12};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 15; ++x) {
            const bool dot = (y == 1 || y == 2) && std::find(black.begin(), black.end(), x) != black.end();
            EXPECT_EQ(glyph.Pixel(x, y), dot ? clBlack : clWhite) << x << "," << y;
        }
    // The button shows it: the middle dot is dark on the face.
    const QImage face = Edit->GetButton()->grab().toImage();
    const int cx = face.width() / 2;
    const int cy = face.height() / 2;
    bool dark = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            dark = dark || PixelAt(face, cx + dx, cy + dy) == clBlack;
    EXPECT_TRUE(dark);
}

TEST_F(TComboEditTest, GlyphFollowsTheButtonWidthAndKind)
{
    Edit->SetButtonWidth(30);
    EXPECT_EQ(Edit->GetGlyph().Width(), 24);
    EXPECT_EQ(Edit->GetNumGlyphs(), 1);
    Edit->SetGlyphKind(gkDropDown);
    EXPECT_EQ(Edit->GetButtonWidth(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(Edit->GetButton()->FixedWidth);
    EXPECT_EQ(Edit->GetGlyph().Width(), 7);
    EXPECT_EQ(Edit->GetGlyph().Height(), 4);
    EXPECT_FALSE(Edit->IsButtonWidthStored());
    EXPECT_FALSE(Edit->IsGlyphStored());
    // Back to custom: the glyph stays, unless a form is being read.
    Edit->SetGlyphKind(gkCustom);
    EXPECT_EQ(Edit->GetGlyph().Width(), 7);
    Edit->SetGlyphKind(gkEllipsis);
    Edit->BeginLoading();
    Edit->SetGlyphKind(gkCustom);
    Edit->Loaded();
    EXPECT_TRUE(Edit->GetGlyph().Empty());
    TBitmap custom(8, 8);
    Edit->SetGlyph(&custom);
    EXPECT_EQ(Edit->GetGlyphKind(), gkCustom);
    EXPECT_TRUE(Edit->IsGlyphStored());
}

TEST_F(TComboEditTest, ButtonWidthLimits)
{
    struct TCase {
        int Width;
        bool HolderVisible;
        int Result;
    };
    const TCase cases[] = {{0, false, 0}, {1, false, 1}, {25, true, 25}, {146, true, 25}, {500, true, 25}};
    for (const TCase& c : cases) {
        Edit->SetButtonWidth(c.Width);
        EXPECT_EQ(Edit->ButtonHolder()->isVisible(), c.HolderVisible) << c.Width;
        EXPECT_EQ(Edit->GetButtonWidth(), c.Result) << c.Width;
        // The text stays left of the holder.
        EXPECT_EQ(Edit->textMargins().right(), Edit->ButtonHolder()->width() + 2) << c.Width;
    }
    EXPECT_EQ(Edit->ButtonHolder()->geometry(), QRect(150 - 25 - 2, 2, 25, 24 - 4));
}

TEST_F(TComboEditTest, AHeightBelowTheMinimumIsRaised)
{
    const int textHeight = std::min(QFontMetrics(QApplication::font()).height(), Edit->fontMetrics().height());
    ASSERT_EQ(Edit->MinHeight(), textHeight + 4 + 1);
    Edit->resize(150, 5);
    EXPECT_EQ(Edit->height(), Edit->MinHeight());
    EXPECT_EQ(Edit->ButtonHolder()->height(), Edit->MinHeight() - 4);
    Edit->resize(150, 40);
    EXPECT_EQ(Edit->height(), 40);
    // A form being read sets its own height.
    Edit->BeginLoading();
    Edit->resize(150, 5);
    EXPECT_EQ(Edit->height(), 5);
    Edit->Loaded();
}

TEST_F(TComboEditTest, EnterReachesTheDefaultButtonAndInsertsNothing)
{
    QDialog form;
    auto* edit = new TComboEdit(&form);
    auto* ok = new QPushButton("OK", &form);
    ok->setGeometry(10, 50, 80, 25);
    ok->setDefault(true);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    edit->SetText("abc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(edit->GetText(), "abc");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(TComboEditTest, RaisedByTheHandlerGoesToTheApplication)
{
    std::vector<std::string> shown;
    SetOnException([&](const std::exception& e) { shown.push_back(e.what()); });
    Edit->OnButtonClick = [](TObject*) { throw Exception("no expression"); };
    ClickButton();
    AltDown();
    EXPECT_EQ(shown, (std::vector<std::string>{"no expression", "no expression"}));
    // Called in code, it reaches the caller.
    EXPECT_THROW(Edit->DoClick(), Exception);
}

TEST_F(TComboEditTest, CaretIsOnePixelWideTwoWhenBold)
{
    EXPECT_EQ(Edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, Edit), 1);
    QFont bold = Edit->font();
    bold.setBold(true);
    Edit->setFont(bold);
    EXPECT_EQ(Edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, Edit), 2);
}

// The columns holding text-coloured pixels, as [first, last].
std::pair<int, int> InkColumns(const QImage& image, TColor ink)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (FromQColor(image.pixelColor(x, y)) == ColorToRGB(ink)) {
                first = first < 0 ? x : first;
                last = x;
            }
    return {first, last};
}

TEST_F(TComboEditTest, PaintComboEditPlacesTheTextByAlignment)
{
    Edit->setEnabled(true);
    // Aliased, every glyph pixel takes the ink colour, whatever the glyph's shape.
    QFont font = TestFont(Edit->font().pointSize());
    font.setStyleStrategy(QFont::NoAntialias);
    Edit->setFont(font);
    const int w = Edit->width();
    const int bw = Edit->GetButtonWidth();
    const TColor ink = FromQColor(Edit->palette().color(QPalette::Text));
    struct TCase {
        TAlignment Alignment;
        int Low, High; // where the last inked column may be
    };
    const int rightEnd = w - bw - 1 - 2 - 1; // border 1, 2 pixels, the extra 1
    const TCase cases[] = {
        {taRightJustify, rightEnd - 3, rightEnd},
        {taLeftJustify, 1, 2 + QFontMetrics(Edit->font()).horizontalAdvance("WW")},
    };
    for (const TCase& c : cases) {
        QImage image(w, Edit->height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            EXPECT_TRUE(PaintComboEdit(*Edit, "WW", c.Alignment, false, canvas));
        }
        const auto [first, last] = InkColumns(image, ink);
        EXPECT_GE(last, c.Low) << c.Alignment;
        EXPECT_LE(last, c.High) << c.Alignment;
        EXPECT_GE(first, 1) << c.Alignment;
    }
    // The standard paint is the caller's in a left-to-right application.
    QImage image(w, Edit->height(), QImage::Format_RGB32);
    TCanvas canvas(&image);
    EXPECT_FALSE(PaintComboEdit(*Edit, "WW", taLeftJustify, true, canvas));
    // Disabled text is grey.
    Edit->setEnabled(false);
    QImage grey(w, Edit->height(), QImage::Format_RGB32);
    grey.fill(Qt::white);
    {
        TCanvas gc(&grey);
        PaintComboEdit(*Edit, "WW", taLeftJustify, false, gc);
    }
    EXPECT_GE(InkColumns(grey, clGrayText).first, 0);
}

// ---- a descendant with a drop-down window

class TListPopup : public TPopupWindow {
public:
    explicit TListPopup(QWidget* editor) : TPopupWindow(editor) { resize(200, 80); }
    Variant GetValue() override { return Value; }
    void SetValue(const Variant& value) override
    {
        Value = value.IsNull() ? std::string("(null)") : value.AsString();
    }
    std::string Value;
};

class TDropEdit : public TCustomComboEdit {
public:
    explicit TDropEdit(QWidget* owner) : TCustomComboEdit(owner)
    {
        SetGlyphKind(gkDropDown);
        Popup = new TListPopup(this);
        SetPopup(Popup);
    }
    void PopupChange() override { ++PopupChanges; }
    void AcceptValue(const Variant& value) override
    {
        if (value.AsString() == "bad")
            throw Exception("not a value");
        TCustomComboEdit::AcceptValue(value);
    }
    TListPopup* Popup;
    int PopupChanges = 0;
};

class TDropDownTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Other = new QPushButton("other", Host.get());
        Other->setGeometry(250, 200, 80, 25);
        Edit = new TDropEdit(Host.get());
        Edit->setGeometry(100, 40, 120, 24);
        Edit->OnChange = [this](TObject*) { ++Changes; };
        Edit->OnButtonClick = [this](TObject*) { ++Clicks; };
        Screen = QGuiApplication::primaryScreen()->geometry();
        Host->move(Screen.x() + 100, Screen.y() + 100);
        ShowHost();
        Edit->setFocus();
        QApplication::processEvents();
    }
    void Open()
    {
        QTest::mouseClick(Edit->GetButton(), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_TRUE(Edit->GetPopupVisible());
        ASSERT_TRUE(Edit->Popup->isVisible());
    }
    bool IsOpen() const { return Edit->Popup->isVisible(); }

    QPushButton* Other = nullptr;
    TDropEdit* Edit = nullptr;
    QRect Screen;
    int Changes = 0;
    int Clicks = 0;
};

TEST_F(TDropDownTest, OpensBelowWithRightEdgesAlignedAndReadOnly)
{
    Edit->SetText("start");
    Open();
    const QPoint p = Edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Edit->Popup->pos(), QPoint(p.x() + 120 - 200, p.y() + Edit->height()));
    EXPECT_EQ(Edit->Popup->Value, "start");
    EXPECT_EQ(Clicks, 1);
    EXPECT_TRUE(Edit->isReadOnly());
    // Showing it takes neither the focus nor the activation, also once the
    // window system has had its say.
    QApplication::processEvents();
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(Edit->hasFocus());
    EXPECT_FALSE(Edit->Popup->isActiveWindow());
    // Typing goes nowhere while it shows.
    QTest::keyClicks(Edit, "zz");
    EXPECT_EQ(Edit->GetText(), "start");
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(Edit->isReadOnly());
    EXPECT_EQ(Edit->GetText(), "start");
}

TEST_F(TDropDownTest, AnEmptyTextGivesANullValue)
{
    Open();
    EXPECT_EQ(Edit->Popup->Value, "(null)");
}

TEST_F(TDropDownTest, PlacementAtTheScreensEdges)
{
    // The popup is 200 x 80, the edit 120 wide; p is the edit's corner on
    // the screen, R and B the screen's right and bottom edges.
    struct TCase {
        const char* Name;
        TPopupAlign Align;
        int EditX, EditY; // from the screen's corner
        std::function<QPoint(QPoint p, int h, int R)> Expected;
    };
    const int R0 = Screen.width();
    const int B0 = Screen.height();
    const TCase cases[] = {
        {"below, right edges aligned", epaRight, 300, 40, [](QPoint p, int h, int) { return QPoint(p.x() - 80, p.y() + h); }},
        {"right aligned would leave the screen", epaRight, 20, 40, [](QPoint p, int h, int) { return QPoint(p.x(), p.y() + h); }},
        {"left edges aligned", epaLeft, 300, 40, [](QPoint p, int h, int) { return QPoint(p.x(), p.y() + h); }},
        {"clamped at the right edge", epaLeft, R0 - 100, 40, [](QPoint p, int h, int R) { return QPoint(R - 200, p.y() + h); }},
        {"above near the bottom", epaRight, 300, B0 - 50, [](QPoint p, int, int) { return QPoint(p.x() - 80, p.y() - 80); }},
    };
    Host->setGeometry(Screen);
    QApplication::processEvents();
    for (const TCase& c : cases) {
        Edit->SetPopupAlign(c.Align);
        Edit->move(Host->mapFromGlobal(QPoint(Screen.x() + c.EditX, Screen.y() + c.EditY)));
        Edit->setFocus();
        Open();
        const QPoint p = Edit->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(Edit->Popup->pos(), c.Expected(p, Edit->height(), Screen.x() + Screen.width())) << c.Name;
        QTest::keyClick(Edit, Qt::Key_Escape);
        EXPECT_FALSE(IsOpen()) << c.Name;
    }
}

TEST_F(TDropDownTest, EnterAndAPressOfTheButtonAccept)
{
    Open();
    Edit->Popup->Value = "chosen";
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Edit->GetText(), "chosen");
    EXPECT_TRUE(Edit->GetModified());
    EXPECT_EQ(Changes, 1);

    Open();
    Edit->Popup->Value = "again";
    QTest::mouseClick(Edit->GetButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(IsOpen()) << "a press while open does not open it again";
    EXPECT_EQ(Edit->GetText(), "again");
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(Changes, 2);
}

TEST_F(TDropDownTest, AltDownOpensAndCloses)
{
    QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(IsOpen());
    Edit->Popup->Value = "by key";
    QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Edit->GetText(), "by key");
}

TEST_F(TDropDownTest, CancelledByEscapeAPressOutsideAndLossOfFocus)
{
    Edit->SetText("before");
    Changes = 0;
    const std::vector<std::function<void()>> cancels = {
        [this] { QTest::keyClick(Edit, Qt::Key_Escape); },
        [this] { QTest::mousePress(Other, Qt::LeftButton); QTest::mouseRelease(Other, Qt::LeftButton); },
        [this] { Other->setFocus(); QApplication::processEvents(); },
        [this] { QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(10, 10)); },
    };
    for (std::size_t i = 0; i < cancels.size(); ++i) {
        Edit->setFocus();
        Open();
        Edit->Popup->Value = "not taken";
        cancels[i]();
        EXPECT_FALSE(IsOpen()) << i;
        EXPECT_EQ(Edit->GetText(), "before") << i;
    }
    EXPECT_EQ(Changes, 0);
}

TEST_F(TDropDownTest, AReleaseInsideThePopupAccepts)
{
    Open();
    Edit->Popup->Value = "clicked";
    QTest::mouseClick(Edit->Popup, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Edit->GetText(), "clicked");
}

TEST_F(TDropDownTest, RaisedWhileTakingTheValueGoesToTheApplication)
{
    std::vector<std::string> shown;
    SetOnException([&](const std::exception& e) { shown.push_back(e.what()); });
    for (const int way : {0, 1, 2}) {
        Open();
        Edit->Popup->Value = "bad";
        if (way == 0)
            QTest::mouseClick(Edit->Popup, Qt::LeftButton, {}, QPoint(20, 20));
        else if (way == 1)
            QTest::keyClick(Edit, Qt::Key_Return);
        else
            QTest::mouseClick(Edit->GetButton(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(IsOpen()) << way;
    }
    EXPECT_EQ(shown, (std::vector<std::string>(3, "not a value")));
    EXPECT_EQ(Edit->GetText(), "");
}

TEST_F(TDropDownTest, ReadOnlyNeverOpens)
{
    Edit->SetReadOnly(true);
    QTest::mouseClick(Edit->GetButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Clicks, 0);
}

} // namespace
