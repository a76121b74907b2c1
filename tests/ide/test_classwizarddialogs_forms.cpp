// The class wizard's member, description, picture and constructor dialogs.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "controls/vdspinedit.h"
#include "ide/frmcwimage.h"
#include "ide/frmmembers.h"
#include "ide/frmmethods.h"
#include "ide/tdescription.h"
#include "ide/vdconstructorform.h"
#include "platform/rtl/stream.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"
#include "tests/ide/classwizardtest.h"

namespace {

class TWizardFormsTest : public TClassWizardTest {
protected:
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        TClassWizardTest::TearDown();
    }
};

// ------------------------------------------------------------ TfrmMembers

// The small name boxes have a title above their control: a box that squeezed
// the control would cut the typed name in half.
TEST_F(TWizardFormsTest, NameAndCountControlsKeepTheirWholeHeight)
{
    TfrmMembers members(nullptr, Registry->GetSmallImages(), *Registry->GetTree(), true);
    TfrmMethods methods(nullptr, Saw.get(), acPublic, "Sharpen");
    members.show();
    methods.show();
    for (QWidget* control : std::initializer_list<QWidget*>{members.MemberName, members.ArraySize, methods.MethodName}) {
        SCOPED_TRACE(FromQString(control->objectName()));
        EXPECT_GE(control->height(), control->minimumSizeHint().height());
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()));
    }
}


TEST_F(TWizardFormsTest, MemberDialogWithoutTheArrayFlagAsksOnlyTheName)
{
    TfrmMembers form(nullptr, Registry->GetSmallImages(), *Registry->GetTree(), false);
    EXPECT_EQ(FromQString(form.windowTitle()), "Create a new member");
    EXPECT_EQ(FromQString(form.NameBox->title()), "Enter a name for the new member");
    EXPECT_EQ(form.size(), QSize(283, 95));
    EXPECT_EQ(form.OKBtn->x(), 195);
    EXPECT_EQ(form.CancelBtn->x(), 195);
    EXPECT_EQ(FromQString(form.OKBtn->text()), "Ok");
    EXPECT_TRUE(form.CountBox->isHidden());
    EXPECT_TRUE(form.TypeBox->isHidden());
    EXPECT_EQ(form.TypesList->Items().GetCount(), 0);
    // No type is asked, so none is needed.
    form.MemberName->setText("width");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TWizardFormsTest, MemberDialogForAnArrayCopiesTheTypesWithoutArray)
{
    TfrmMembers form(nullptr, Registry->GetSmallImages(), *Registry->GetTree(), true);
    EXPECT_FALSE(form.CountBox->isHidden());
    EXPECT_FALSE(form.TypeBox->isHidden());
    EXPECT_EQ(FromQString(form.CountBox->title()), "Element Count");
    EXPECT_EQ(FromQString(form.TypeBox->title()), "Element Type");
    EXPECT_EQ(TopTexts(form.TypesList), (std::vector<std::string>{"Boolean", "Byte", "Character", "Short", "Integer",
                                                                  "Float", "String", "acme"}));
    EXPECT_EQ(form.TypesList->Items().Images, Registry->GetSmallImages());
    EXPECT_EQ(form.TypesList->GetSelected(), nullptr);
    // The registry's own tree keeps its "Array".
    EXPECT_EQ(Registry->GetTree()->GetTopItem(7)->GetText(), "Array");
}

TEST_F(TWizardFormsTest, MemberDialogRefusesWithItsMessagesAndStaysOpen)
{
    const struct {
        const char* Name;
        int Count;
        const char* Type; // path, or empty for none
        const char* Error; // null: accepted
        const char* Focus;
    } cases[] = {
        {"", 3, "Integer", "Invalid name. The name cannot be used: a name is needed.", "MemberName"},
        {"2nd", 3, "Integer", "Invalid name. The name cannot be used: it begins with a digit.", "MemberName"},
        {"class", 3, "Integer", "Invalid name. The name cannot be used: it is a Java word.", "MemberName"},
        {"scores", 0, "Integer", "Invalid element count.", "ArraySize"},
        {"scores", -2, "Integer", "Invalid element count.", "ArraySize"},
        {"scores", 3, "", "Invalid type selected.", nullptr},
        {"scores", 3, "acme", "Invalid type selected.", nullptr},
        {"scores", 3, "Integer", nullptr, nullptr},
        {"colours", 1, "acme.Colors", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Count) + " " + c.Type);
        Boxes.clear();
        TfrmMembers form(nullptr, Registry->GetSmallImages(), *Registry->GetTree(), true);
        form.show();
        form.MemberName->setText(ToQString(c.Name));
        form.ArraySize->SetMinValue(-10);
        form.ArraySize->SetMaxValue(100);
        form.ArraySize->SetValue(c.Count);
        form.TypesList->SetSelected(*c.Type ? Node(form.TypesList, c.Type) : nullptr);
        form.OKBtn->setFocus();
        form.OKBtn->click();
        if (!c.Error) {
            EXPECT_EQ(form.result(), mrOk);
            EXPECT_TRUE(Boxes.empty());
            continue;
        }
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.Error);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(form.result(), mrNone);
        EXPECT_TRUE(form.isVisible());
        if (c.Focus) {
            EXPECT_EQ(form.focusWidget()->objectName().toStdString(), c.Focus);
        }
    }
}

TEST_F(TWizardFormsTest, EnterInTheMemberNameActsAsOkAndCancelCloses)
{
    TfrmMembers form(nullptr, nullptr, *Registry->GetTree(), false);
    form.show();
    form.MemberName->setText("width");
    QTest::keyClick(form.MemberName, Qt::Key_Return);
    EXPECT_EQ(form.result(), mrOk);
    TfrmMembers other(nullptr, nullptr, *Registry->GetTree(), false);
    other.CancelBtn->click();
    EXPECT_EQ(other.result(), mrCancel);
}

// ------------------------------------------------------------ TTDescription

TEST_F(TWizardFormsTest, DescriptionDialogKeepsTheTextAndGivesItsButtonsResults)
{
    for (const auto& [button, result] : {std::pair{"OK", mrOk}, std::pair{"Cancel", mrCancel}}) {
        TTDescription form(nullptr);
        EXPECT_EQ(FromQString(form.windowTitle()), "Enter Unit Description");
        form.Description->setText("A saw that cuts");
        SetModalAnswerer([button](QWidget& widget) {
            auto& f = dynamic_cast<TTDescription&>(widget);
            (std::string(button) == "OK" ? f.OKBtn : f.CancelBtn)->click();
            return f.result();
        });
        EXPECT_EQ(ShowModal(form), result);
        EXPECT_EQ(FromQString(form.Description->text()), "A saw that cuts");
    }
}

// ------------------------------------------------------------ TTVDConstructorForm

TEST_F(TWizardFormsTest, ConstructorFormListsTheCreateMethodsWithTheirParameters)
{
    TTVDConstructorForm form(nullptr, "shop.Till");
    EXPECT_EQ(FromQString(form.windowTitle()), "shop.Till");
    std::vector<std::string> items;
    for (int i = 0; i < form.Constructor->count(); ++i)
        items.push_back(FromQString(form.Constructor->itemText(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"Create ()", "Create (Integer size, String label)",
                                               "Create (Integer a, Integer b, Integer c)"}));
    EXPECT_EQ(form.GetConstructors().size(), 3u);
    EXPECT_EQ(form.Constructor->currentIndex(), 0);
    EXPECT_EQ(FromQString(form.OKBtn->text()), "&OK");
    EXPECT_TRUE(form.OKBtn->isDefault());
    EXPECT_EQ(form.GetResult().GetSize(), 0);
}

TEST_F(TWizardFormsTest, ConstructorFormSizesTheParametersToTheChosenOne)
{
    TTVDConstructorForm form(nullptr, "shop.Till");
    EXPECT_EQ(form.size(), QSize(400, 75));
    EXPECT_TRUE(form.GroupBox1->isHidden());
    EXPECT_EQ(form.OKBtn->y(), 43);
    const struct {
        int Index;
        bool Shown;
        int GroupHeight;
        int ButtonTop;
        int Height;
    } cases[] = {
        {2, true, 91, 138, 170},   // three parameters
        {1, true, 63, 110, 142},   // two
        {0, false, -1, 43, 75},    // none
        {2, true, 91, 138, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        form.Constructor->setCurrentIndex(c.Index);
        EXPECT_EQ(!form.GroupBox1->isHidden(), c.Shown);
        if (c.Shown) {
            EXPECT_EQ(form.GroupBox1->height(), c.GroupHeight);
        }
        EXPECT_EQ(form.OKBtn->y(), c.ButtonTop);
        EXPECT_EQ(form.CancelBtn->y(), c.ButtonTop);
        EXPECT_EQ(form.height(), c.Height);
        EXPECT_EQ(form.pos().y(), 211);
    }
}

TEST_F(TWizardFormsTest, ConstructorFormOfAClassWithoutCreateIsEmpty)
{
    for (const char* name : {"acme.Colors", "nowhere.Gone"}) {
        SCOPED_TRACE(name);
        TTVDConstructorForm form(nullptr, name);
        EXPECT_EQ(form.Constructor->count(), 0);
        EXPECT_EQ(form.Constructor->currentIndex(), -1);
        EXPECT_TRUE(form.GetConstructors().empty());
        // A choice past the list sizes nothing and raises nothing.
        form.ConstructorChange(0);
        EXPECT_TRUE(form.GroupBox1->isHidden());
        EXPECT_EQ(form.height(), 75);
    }
}

// ------------------------------------------------------------ TfrmCWImage

const QColor PictureColours[] = {QColor(0, 0, 255), QColor(0, 160, 0), QColor(230, 200, 0), QColor(0, 200, 200)};

QImage Solid(const QColor& colour, int width = 64, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class TPictureDialogTest : public TWizardFormsTest {
protected:
    void SetUp() override
    {
        TWizardFormsTest::SetUp();
        for (int i = 0; i < 3; ++i)
            Saw->AddBitmap(BitmapFileImage(Solid(PictureColours[i])));
        Methods = std::make_unique<TTreeView>();
        Methods->Items().Images = &Icons;
        Method = Methods->Items().AddChild(nullptr, "cut");
        Methods->SetSelected(Method);
    }
    void TearDown() override
    {
        Methods.reset();
        TWizardFormsTest::TearDown();
    }
    std::unique_ptr<TfrmCWImage> Open()
    {
        auto form = std::make_unique<TfrmCWImage>(nullptr, &Icons, Saw.get(), Methods.get());
        form->show();
        return form;
    }
    static bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
    // The strip as painted: per slot, whether its frame is red and the
    // colour in its middle.
    struct TSlotLook {
        bool Framed;
        QColor Middle;
    };
    static std::vector<TSlotLook> Look(TfrmCWImage& form)
    {
        const QImage shot = form.Image->grab().toImage();
        std::vector<TSlotLook> cells;
        for (int slot = 0; slot < 3; ++slot) {
            const int left = slot * 64;
            const bool framed = IsRed(shot.pixelColor(left + 32, 0)) && IsRed(shot.pixelColor(left + 32, 31)) &&
                                IsRed(shot.pixelColor(left, 16)) && IsRed(shot.pixelColor(left + 62, 16));
            cells.push_back({framed, shot.pixelColor(left + 32, 16)});
        }
        return cells;
    }
    static std::vector<int> Framed(TfrmCWImage& form)
    {
        std::vector<int> framed;
        const std::vector<TSlotLook> cells = Look(form);
        for (int i = 0; i < 3; ++i)
            if (cells[static_cast<size_t>(i)].Framed) {
                framed.push_back(i + 1);
            }
        return framed;
    }
    std::string WriteFile(const std::string& name, const QImage& image)
    {
        const std::string path = Path(name);
        WriteText(path, BitmapFileImage(image));
        return path;
    }
    void AnswerPicture(const std::string& path)
    {
        SetFileDialogAnswerer([this, path](TFileDialogRequest& request) {
            Requests.push_back(request);
            if (path.empty())
                return false;
            request.Files = {path};
            return true;
        });
    }

    TImageList Icons{16, 16};
    std::unique_ptr<TTreeView> Methods;
    TTreeNode* Method = nullptr;
    std::vector<TFileDialogRequest> Requests;
};

TEST_F(TPictureDialogTest, ShowingSelectsTheFirstPictureInTheLeftSlot)
{
    auto form = Open();
    EXPECT_EQ(FromQString(form->windowTitle()), "Icons");
    EXPECT_EQ(form->Image->size(), QSize(192, 32));
    EXPECT_EQ(form->ScrollBar->minimum(), 0);
    EXPECT_EQ(form->ScrollBar->maximum(), 2);
    EXPECT_EQ(form->GetSelected(), 1);
    EXPECT_EQ(form->GetSlot(), 1);
    EXPECT_EQ(form->focusWidget(), form->OKBtn);
    EXPECT_EQ(Framed(*form), (std::vector<int>{1}));
    const std::vector<TSlotLook> cells = Look(*form);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cells[static_cast<size_t>(i)].Middle, PictureColours[i]) << i;
}

TEST_F(TPictureDialogTest, ScrollingToTheThirdHighlightsTheRightHandSlot)
{
    auto form = Open();
    form->ScrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form->GetSelected(), 2);
    EXPECT_EQ(Framed(*form), (std::vector<int>{2}));
    form->ScrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form->GetSelected(), 3);
    EXPECT_EQ(form->GetSlot(), 3);
    EXPECT_EQ(Framed(*form), (std::vector<int>{3}));
    // The same three pictures, the third framed.
    EXPECT_EQ(Look(*form)[2].Middle, PictureColours[2]);
    EXPECT_EQ(Look(*form)[0].Middle, PictureColours[0]);
    // A step back moves the frame one slot to the left.
    form->ScrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(form->GetSelected(), 2);
    EXPECT_EQ(Framed(*form), (std::vector<int>{2}));
}

TEST_F(TPictureDialogTest, DraggingTheThumbPlacesTheSlotByPosition)
{
    Saw->AddBitmap(BitmapFileImage(Solid(PictureColours[3])));
    Saw->AddBitmap(BitmapFileImage(Solid(Qt::white)));
    auto form = Open(); // five pictures, maximum 4
    const struct {
        int Position;
        int Slot;
    } cases[] = {{2, 3}, {1, 2}, {0, 1}, {3, 2}, {4, 3}, {0, 1}};
    for (const auto& c : cases) {
        form->ScrollBarScroll(scTrack, c.Position);
        EXPECT_EQ(form->GetSelected(), c.Position + 1) << c.Position;
        EXPECT_EQ(form->GetSlot(), c.Slot) << c.Position;
    }
    // The selected picture already: nothing moves.
    form->ScrollBarScroll(scLineDown, 0);
    EXPECT_EQ(form->GetSlot(), 1);
}

TEST_F(TPictureDialogTest, AClickSelectsASlot)
{
    auto form = Open();
    QTest::mouseClick(form->Image, Qt::LeftButton, {}, QPoint(100, 16));
    EXPECT_EQ(form->GetSlot(), 2);
    EXPECT_EQ(form->GetSelected(), 2);
    EXPECT_EQ(form->ScrollBar->value(), 1);
    EXPECT_EQ(Framed(*form), (std::vector<int>{2}));
    QTest::mouseClick(form->Image, Qt::LeftButton, {}, QPoint(150, 16));
    EXPECT_EQ(form->GetSelected(), 3);
    EXPECT_EQ(form->ScrollBar->value(), 2);
    EXPECT_EQ(Framed(*form), (std::vector<int>{3}));
    QTest::mouseClick(form->Image, Qt::LeftButton, {}, QPoint(10, 16));
    EXPECT_EQ(form->GetSelected(), 1);
    EXPECT_EQ(Framed(*form), (std::vector<int>{1}));
}

TEST_F(TPictureDialogTest, AClickOnAnEmptySlotChangesNothing)
{
    Saw = std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, "");
    Saw->AddBitmap(BitmapFileImage(Solid(PictureColours[0])));
    auto form = Open();
    QTest::mouseClick(form->Image, Qt::LeftButton, {}, QPoint(100, 16));
    EXPECT_EQ(form->GetSelected(), 1);
    EXPECT_EQ(form->GetSlot(), 1);
    EXPECT_EQ(form->ScrollBar->value(), 0);
}

TEST_F(TPictureDialogTest, AddImageAppendsTheBitmapAndSelectsIt)
{
    auto form = Open();
    AnswerPicture(WriteFile("teal.bmp", Solid(PictureColours[3])));
    form->AddImageBtn->click();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Filter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(Requests[0].DefaultExt, "bmp");
    EXPECT_EQ(Requests[0].InitialDir, Path("c") + "/classwiz/bbxicons");
    ASSERT_EQ(Saw->GetPictures().size(), 4u);
    EXPECT_EQ(form->ScrollBar->maximum(), 3);
    EXPECT_EQ(form->ScrollBar->value(), 3);
    EXPECT_EQ(form->GetSelected(), 4);
    EXPECT_EQ(form->GetSlot(), 3);
    EXPECT_EQ(Framed(*form), (std::vector<int>{3}));
    EXPECT_EQ(Look(*form)[2].Middle, PictureColours[3]);
    EXPECT_EQ(Look(*form)[0].Middle, PictureColours[1]);
}

TEST_F(TPictureDialogTest, TheSecondPictureGoesToTheMiddleSlot)
{
    Saw = std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, "");
    Saw->AddBitmap(BitmapFileImage(Solid(PictureColours[0])));
    auto form = Open();
    AnswerPicture(WriteFile("green.bmp", Solid(PictureColours[1])));
    form->AddImageBtn->click();
    EXPECT_EQ(form->GetSelected(), 2);
    EXPECT_EQ(form->GetSlot(), 2);
    EXPECT_EQ(Framed(*form), (std::vector<int>{2}));
    EXPECT_EQ(Look(*form)[0].Middle, PictureColours[0]);
}

TEST_F(TPictureDialogTest, AFileThatIsNoBitmapOrNoChoiceAddsNothing)
{
    auto form = Open();
    const std::string text = Path("notes.bmp");
    WriteText(text, "not a picture");
    AnswerPicture(text);
    form->AddImageBtn->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Bitmap image is not valid");
    EXPECT_EQ(Boxes[0].Type, mtError);
    AnswerPicture("");
    form->AddImageBtn->click();
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Saw->GetPictures().size(), 3u);
    EXPECT_EQ(form->GetSelected(), 1);
    EXPECT_EQ(form->ScrollBar->maximum(), 2);
}

TEST_F(TPictureDialogTest, OkGivesTheMethodNodeTheSelectedPictureAtSixteen)
{
    auto form = Open();
    QTest::mouseClick(form->Image, Qt::LeftButton, {}, QPoint(150, 16));
    form->OKBtn->click();
    EXPECT_EQ(form->result(), mrOk);
    ASSERT_EQ(Icons.GetCount(), 1);
    EXPECT_EQ(Method->GetImageIndex(), 0);
    EXPECT_EQ(Method->GetSelectedIndex(), 0);
    EXPECT_EQ(Icons.GetImage(0).size(), QSize(16, 16));
    EXPECT_EQ(Icons.GetImage(0).pixelColor(8, 8), PictureColours[2]);
}

TEST_F(TPictureDialogTest, CancelChangesNoNode)
{
    auto form = Open();
    form->CancelBtn->click();
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(Icons.GetCount(), 0);
    EXPECT_EQ(Method->GetImageIndex(), -1);
}

} // namespace
