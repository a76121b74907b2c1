// Every dialog a user reaches from the main window, shown in this machine's
// fonts: no tab row scrolls, no caption of a label, button or group box is
// cut, no field is lower than its text, the title fits, and the title bar
// offers what the form's border gives: a fixed border keeps its size and
// has neither minimise nor maximise, "without border icons" not even close.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

#include "flowchart/printpreview.h"
#include "ide/newunit.h"
#include "ide/tutselect.h"
#include "ide/vdunitselect.h"
#include "model/newapplet.h"
#include "model/newapplication.h"
#include "model/startupfrm.h"
#include "platform/ui/formposition.h"
#include "tests/ide/mainpagestest.h"

namespace {

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

bool Shown(const QWidget* widget, const QWidget& form) { return widget->isVisibleTo(&form); }

// What a user would find cut or wrong on the form as it shows.
std::vector<std::string> Faults(QWidget& form)
{
    std::vector<std::string> faults;
    const auto fault = [&](const QWidget* widget, const std::string& what) {
        faults.push_back(FromQString(widget->objectName()) + " \"" + what + "\"");
    };
    for (const QTabWidget* tabs : form.findChildren<QTabWidget*>())
        if (Shown(tabs, form) && tabs->tabBar()->sizeHint().width() > tabs->tabBar()->width())
            fault(tabs, "tab row cut");
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (!Shown(label, form) || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            continue;
        if (label->fontMetrics().horizontalAdvance(Plain(label->text())) > label->contentsRect().width())
            fault(label, FromQString(label->text()));
    }
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (!Shown(button, form) || button->text().isEmpty())
            continue;
        const bool box = qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
        const int needed = box ? button->sizeHint().width()
                               : button->fontMetrics().horizontalAdvance(Plain(button->text())) + 8;
        if (qobject_cast<const QPushButton*>(button) || box)
            if (needed > button->width())
                fault(button, FromQString(button->text()));
    }
    for (const QGroupBox* group : form.findChildren<QGroupBox*>())
        if (Shown(group, form) && group->fontMetrics().horizontalAdvance(group->title()) + 12 > group->width())
            fault(group, FromQString(group->title()));
    for (const QWidget* field : form.findChildren<QWidget*>()) {
        if (!qobject_cast<const QLineEdit*>(field) && !qobject_cast<const QComboBox*>(field))
            continue;
        if (Shown(field, form) && field->height() < field->fontMetrics().height() + 4)
            fault(field, "field lower than its text");
    }
    if (form.width() < TitleWidth(form.windowTitle()))
        faults.push_back("title \"" + FromQString(form.windowTitle()) + "\" cut");
    return faults;
}

class TDialogWalkTest : public TMainPagesFixture {
protected:
    struct TForm {
        std::string Title;
        bool Fixed = false;
        bool MinMax = false;
        bool Close = false;
        std::vector<std::string> Faults;
    };
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        ModalAnswer = [this](QWidget& form) {
            form.show();
            Settle();
            TForm seen;
            seen.Title = FromQString(form.windowTitle());
            seen.Fixed = form.minimumSize() == form.maximumSize();
            const Qt::WindowFlags flags = form.windowFlags();
            seen.MinMax = flags.testAnyFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
            seen.Close = flags.testFlag(Qt::WindowCloseButtonHint);
            seen.Faults = Faults(form);
            form.hide();
            Seen.push_back(seen);
            return int(mrCancel);
        };
    }
    // The one form the step showed.
    TForm Open(const std::function<void()>& step)
    {
        Seen.clear();
        step();
        EXPECT_EQ(Seen.size(), 1u);
        return Seen.empty() ? TForm{} : Seen.front();
    }
    template <class Form, class... Args> std::function<void()> Modal(Args... args)
    {
        return [this, args...] {
            Form form(Window.get(), args...);
            ShowModal(form);
        };
    }
    std::function<void()> Command(const char* item)
    {
        return [this, item] {
            ASSERT_TRUE(Window->Item(item)->isEnabled()) << item;
            Window->Item(item)->trigger();
        };
    }
    std::vector<TForm> Seen;
};

enum TIcons { Fixed, FixedNoIcons, Sizeable };

TEST_F(TDialogWalkTest, EveryDialogShowsWholeWithTheBorderItsFormGives)
{
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(Chart()->GetChartEndNode());
    Window->UpdateAllInsertionEnabled();
    const struct {
        const char* Name;
        std::function<void()> Step;
        TIcons Border;
    } dialogs[] = {
        {"startup", Modal<TStartupFrm>(), FixedNoIcons},
        {"new application", Modal<TfrmNewApplication>(), Fixed},
        {"new applet", Modal<TfrmNewApplet>(), Sizeable},
        {"new unit", Modal<TNewUnit>(true), FixedNoIcons},
        {"remove unit", Modal<TVDUnitSelect>(), Sizeable},
        {"tutorials", Command("Tutorial1"), Fixed},
        {"advanced properties", Command("AdvancedProperties1"), FixedNoIcons},
        {"blackbox manager", Command("Manager1"), FixedNoIcons},
        {"blackbox header wizard", Command("BlackboxWizard1"), Fixed},
        {"print preview", Command("Print1"), Sizeable},
        {"goto line", Modal<TgotoFrm>(), FixedNoIcons},
        {"for loop", Command("btnInsertLoop"), Fixed},
        {"repeat until", Command("btnInsertRepeatUntil"), Fixed},
        {"if", Command("btnInsertIf"), Fixed},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.Name);
        const TForm form = Open(dialog.Step);
        EXPECT_EQ(form.Faults, std::vector<std::string>{}) << form.Title;
        EXPECT_FALSE(form.MinMax && dialog.Border != Sizeable) << "minimise or maximise on a fixed border";
        EXPECT_EQ(form.Fixed, dialog.Border != Sizeable);
        EXPECT_EQ(form.Close, dialog.Border != FixedNoIcons);
    }
}

} // namespace
