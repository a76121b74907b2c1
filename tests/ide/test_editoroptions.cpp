// The editor options dialog in the main window: a code view's properties
// open it, and its colours reach the code view.
#include <QListWidget>
#include <QTabWidget>

#include "editordialogs/colorbutton.h"
#include "editordialogs/optionsdialog.h"
#include "flowchart/vdsyntaxmemo.h"
#include "tests/ide/mainpagestest.h"

namespace {

class TCodeViewOptions : public TMainPagesFixture {
protected:
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        InstallOptionsDialog();
        Window->JavaParser->Settings->FontName = "DejaVu Sans Mono";
        WriteText(Path("Src.java"), "public class Src {\n    int n;\n}\n");
        Src = AddUnit("Src");
        Src->GetFlags().Set(ufJavaSource);
        Src->LoadJavaSource(Path("Src.java"));
        Window->resize(900, 700);
        Window->show();
        Window->OpenJavaSourcePage(Src);
        Editor = Window->CodeEditorOfPage(Window->ActivePage());
    }
    void TearDown() override
    {
        RemoveOptionsDialog();
        TMainPagesFixture::TearDown();
    }
    int RedOnFirstRow(int cells)
    {
        Editor->SetCPos(TPoint{1, 3});
        Editor->Invalidate();
        Settle();
        const QImage image = Editor->viewport()->grab().toImage();
        int red = 0;
        const int h = Editor->GetLineHeight();
        for (int y = 0; y < h; ++y)
            for (int x = Editor->LeftRefPoint(); x < Editor->LeftRefPoint() + cells * Editor->GetCharWidth(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
            }
        return red;
    }

    TMosUnit* Src = nullptr;
    VDSyntaxMemo* Editor = nullptr;
};

TEST_F(TCodeViewOptions, ACodeViewsPropertiesShowItsPagesAndOkRecoloursIt)
{
    ASSERT_NE(Editor, nullptr);
    ASSERT_EQ(RedOnFirstRow(6), 0);
    Editor->VisiblePropEdPages = ppHIGHLIGHTING | ppKEYS;
    std::vector<bool> visible;
    ModalAnswer = [&](QWidget& form) {
        auto* dialog = dynamic_cast<TOptionsDialog*>(&form);
        if (!dialog)
            return static_cast<int>(mrCancel);
        for (int i = 0; i < dialog->PageControl->count(); ++i)
            visible.push_back(dialog->PageControl->isTabVisible(i));
        dialog->SynElementsBox->setCurrentRow(0); // "Reserved word"
        dialog->FGButton->SetColor(clRed);
        dialog->OKClick();
        return dialog->result();
    };
    Editor->ModifyProperties();
    EXPECT_EQ(visible, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_GT(RedOnFirstRow(6), 20) << "the keyword of the code view is not red";
}

} // namespace
