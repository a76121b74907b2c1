// Form finders, modal dialogs, MDI children in settings and the broadcast.
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/apputils.h"
#include "foundation/inifiles.h"
#include "platform/rtl/exception.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/windowhandle.h"
#include "settingstest.h"

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseForm(QWidget* parent = nullptr) : QWidget(parent) {}
};

class TDerivedForm : public TBaseForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDerivedForm(QWidget* parent = nullptr) : TBaseForm(parent) {}
};

class TOtherForm : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOtherForm(QWidget* parent = nullptr) : QWidget(parent) {}
};

class TNotCreatableForm : public QWidget {
    Q_OBJECT
public:
    TNotCreatableForm() = default;
};

class TAskDialog : public QDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAskDialog(QWidget* parent = nullptr) : QDialog(parent) {}
};

class TChildA : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TChildA(QWidget* parent = nullptr) : QWidget(parent) {}
};

class TChildB : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TChildB(QWidget* parent = nullptr) : QWidget(parent) {}
};

// A form that answers messages through its own registered window.
class TListeningForm : public QWidget {
    Q_OBJECT
public:
    explicit TListeningForm(std::vector<TListeningForm*>& arrivals)
        : Registration("TListeningForm", "", [this, &arrivals](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
              if (msg == WM_USER + 7 && wParam == 3 && lParam == -4)
                  arrivals.push_back(this);
              return 0;
          }, this)
    {
    }

private:
    TWindowRegistration Registration;
};

class TAppFormsTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        std::vector<QPointer<QWidget>> forms;
        for (QWidget* form : QApplication::topLevelWidgets())
            forms.emplace_back(form);
        for (const QPointer<QWidget>& form : forms)
            delete form.data();
        App.reset();
        TSettingsTest::TearDown();
    }

    template <class T>
    static const QMetaObject* Class()
    {
        return &T::staticMetaObject;
    }

    static int CountOf(const QMetaObject* formClass)
    {
        int count = 0;
        for (const QWidget* form : ScreenForms())
            count += form->metaObject()->inherits(formClass) ? 1 : 0;
        return count;
    }

    std::unique_ptr<QApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

TEST_F(TAppFormsTest, FormListIsInCreationOrderAndFindFormTakesTheFirstOfAClassOrDescendant)
{
    std::vector<std::unique_ptr<QWidget>> made;
    made.push_back(std::make_unique<TOtherForm>());
    made.push_back(std::make_unique<TDerivedForm>());
    made.push_back(std::make_unique<TBaseForm>());
    made.push_back(std::make_unique<TDerivedForm>());
    auto* child = new TOtherForm(made[0].get()); // no form: not a window
    (void)child;

    const std::vector<QWidget*> forms = ScreenForms();
    ASSERT_EQ(forms.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(forms[i], made[i].get()) << i;

    EXPECT_EQ(FindForm(Class<TBaseForm>()), made[1].get());
    EXPECT_EQ(FindForm(Class<TDerivedForm>()), made[1].get());
    EXPECT_EQ(FindForm(Class<TOtherForm>()), made[0].get());
    EXPECT_EQ(FindForm(Class<TAskDialog>()), nullptr);
    EXPECT_EQ(FindForm(nullptr), nullptr);
}

TEST_F(TAppFormsTest, FindShowFormShowsAnExistingFormAndCreatesNone)
{
    auto existing = std::make_unique<TDerivedForm>();
    existing->setWindowTitle("Files");
    existing->showMinimized();

    QWidget* shown = FindShowForm(Class<TBaseForm>(), "");
    EXPECT_EQ(shown, existing.get());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isMinimized());
    EXPECT_EQ(CountOf(Class<TBaseForm>()), 1);

    EXPECT_EQ(FindShowForm(Class<TDerivedForm>(), "Files"), existing.get());
    EXPECT_EQ(CountOf(Class<TBaseForm>()), 1);
}

TEST_F(TAppFormsTest, FindShowFormCreatesAFormWhenNoneMatchesTheCaption)
{
    auto existing = std::make_unique<TDerivedForm>();
    existing->setWindowTitle("Files");

    QWidget* made = FindShowForm(Class<TDerivedForm>(), "Symbols");
    EXPECT_NE(made, existing.get());
    EXPECT_EQ(made->metaObject(), Class<TDerivedForm>());
    EXPECT_EQ(made->windowTitle(), "Symbols");
    EXPECT_TRUE(made->isVisible());
    EXPECT_FALSE(existing->isVisible());
    EXPECT_EQ(CountOf(Class<TDerivedForm>()), 2);
}

TEST_F(TAppFormsTest, InternalFindShowFormLeavesAMinimizedFormMinimizedWithoutRestore)
{
    auto existing = std::make_unique<TOtherForm>();
    existing->showMinimized();
    EXPECT_EQ(InternalFindShowForm(Class<TOtherForm>(), "", false), existing.get());
    EXPECT_TRUE(existing->isMinimized());
}

// A form minimized from the maximized state (as its button does, or a
// placement stored with "restore maximized") comes back in the normal state.
TEST_F(TAppFormsTest, FindShowFormRestoresAMinimizedMaximizedFormToTheNormalState)
{
    auto existing = std::make_unique<TOtherForm>();
    existing->showMaximized();
    existing->showMinimized();
    ASSERT_TRUE(existing->isMinimized());
    EXPECT_EQ(FindShowForm(Class<TOtherForm>(), ""), existing.get());
    EXPECT_FALSE(existing->isMinimized());
    EXPECT_FALSE(existing->isMaximized());
    EXPECT_TRUE(existing->isVisible());
}

TEST_F(TAppFormsTest, ShowDialogIsTrueForOkAndYesOnlyAndDeletesTheDialog)
{
    const struct {
        int Result;
        bool Expected;
    } cases[] = {{mrOk, true},     {mrYes, true}, {mrCancel, false}, {mrNo, false},
                 {mrNone, false},  {mrAbort, false}, {mrAll, false}, {mrYesToAll, false}};
    for (const auto& c : cases) {
        const QWidget* seen = nullptr;
        SetModalAnswerer([&](QWidget& form) {
            seen = &form;
            return c.Result;
        });
        EXPECT_EQ(ShowDialog(Class<TAskDialog>()), c.Expected) << c.Result;
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(CountOf(Class<TAskDialog>()), 0) << c.Result;
    }
}

TEST_F(TAppFormsTest, FormsThatCannotBeCreatedOrShownModallyRaise)
{
    SetModalAnswerer([](QWidget&) { return int(mrOk); });
    EXPECT_THROW(ShowDialog(Class<TOtherForm>()), Exception);
    EXPECT_EQ(CountOf(Class<TOtherForm>()), 0);
    EXPECT_THROW(ApplicationCreateForm(Class<TNotCreatableForm>()), Exception);
    EXPECT_THROW(ApplicationCreateForm(nullptr), Exception);
    EXPECT_TRUE(ScreenForms().empty());
}

TEST_F(TAppFormsTest, InstantiateFormCreatesOnlyIntoANullVariable)
{
    QWidget* form = nullptr;
    QWidget* made = InstantiateForm(Class<TOtherForm>(), form);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(form, made);
    EXPECT_EQ(made->metaObject(), Class<TOtherForm>());

    EXPECT_EQ(InstantiateForm(Class<TOtherForm>(), form), made);
    EXPECT_EQ(InstantiateForm(Class<TBaseForm>(), form), made);
    EXPECT_EQ(ScreenForms().size(), 1u);
}

class TMDIChildrenTest : public TAppFormsTest {
protected:
    static QMainWindow* MakeMainForm(std::unique_ptr<QMainWindow>& owner)
    {
        owner = std::make_unique<QMainWindow>();
        owner->setCentralWidget(new QMdiArea);
        return owner.get();
    }
    static QMdiArea* Area(QMainWindow* form) { return qobject_cast<QMdiArea*>(form->centralWidget()); }
    static std::vector<const QMetaObject*> ChildClasses(QMainWindow* form)
    {
        std::vector<const QMetaObject*> classes;
        for (const QMdiSubWindow* sub : Area(form)->subWindowList())
            classes.push_back(sub->widget()->metaObject());
        return classes;
    }
};

TEST_F(TMDIChildrenTest, SaveAndRestoreRoundTripThroughAnIniFile)
{
    RegisterFormClass(Class<TChildA>());
    RegisterFormClass(Class<TChildB>());
    {
        std::unique_ptr<QMainWindow> owner;
        QMainWindow* main = MakeMainForm(owner);
        Area(main)->addSubWindow(new TChildB);
        Area(main)->addSubWindow(new TChildA);
        TIniFile ini(Path("mdi.ini"));
        SaveMDIChildren(main, ini);
    }
    const std::string text = FileText(Path("mdi.ini"));
    EXPECT_NE(text.find("[MDI Children]"), std::string::npos) << text;
    EXPECT_NE(text.find("Count=2"), std::string::npos) << text;
    EXPECT_NE(text.find("Item0=TChildB"), std::string::npos) << text;
    EXPECT_NE(text.find("Item1=TChildA"), std::string::npos) << text;

    std::unique_ptr<QMainWindow> owner;
    QMainWindow* main = MakeMainForm(owner);
    TIniFile ini(Path("mdi.ini"));
    RestoreMDIChildren(main, ini);
    // Restored from the last item back, each one a child of the area.
    EXPECT_EQ(ChildClasses(main), (std::vector<const QMetaObject*>{Class<TChildA>(), Class<TChildB>()}));
    for (const QMdiSubWindow* sub : Area(main)->subWindowList())
        EXPECT_TRUE(sub->widget()->isVisibleTo(main));
}

TEST_F(TMDIChildrenTest, RestoreShowsOneFormPerClassAndSkipsUnknownNames)
{
    RegisterFormClass(Class<TChildA>());
    RegisterFormClass(Class<TChildB>());
    WriteText(Path("mdi.ini"), "[MDI Children]\nCount=4\nItem0=TChildA\nItem1=TNoSuchForm\nItem2=TChildA\n"
                               "Item3=TChildB\n");
    std::unique_ptr<QMainWindow> owner;
    QMainWindow* main = MakeMainForm(owner);
    auto* existing = new TChildB;
    Area(main)->addSubWindow(existing)->hide();

    TIniFile ini(Path("mdi.ini"));
    RestoreMDIChildren(main, ini);
    EXPECT_EQ(ChildClasses(main), (std::vector<const QMetaObject*>{Class<TChildB>(), Class<TChildA>()}));
    EXPECT_TRUE(existing->isVisibleTo(main));
}

TEST_F(TMDIChildrenTest, SavingNoChildrenLeavesAnEmptySection)
{
    WriteText(Path("mdi.ini"), "[MDI Children]\nCount=2\nItem0=TChildA\nItem1=TChildB\n[Other]\nKeep=1\n");
    std::unique_ptr<QMainWindow> owner;
    QMainWindow* main = MakeMainForm(owner);
    TIniFile ini(Path("mdi.ini"));
    SaveMDIChildren(main, ini);
    EXPECT_EQ(IniReadInteger(&ini, "MDI Children", "Count", -1), -1);
    EXPECT_EQ(IniReadString(&ini, "MDI Children", "Item0", "none"), "none");
    EXPECT_EQ(IniReadString(&ini, "Other", "Keep", ""), "1");
}

TEST_F(TMDIChildrenTest, FormsThatAreNoMDIParentRaiseAndTouchNothing)
{
    const std::string stored = "[MDI Children]\nCount=1\nItem0=TChildA\n";
    WriteText(Path("mdi.ini"), stored);
    RegisterFormClass(Class<TChildA>());
    auto plain = std::make_unique<TOtherForm>();
    auto withoutArea = std::make_unique<QMainWindow>();
    withoutArea->setCentralWidget(new QWidget);
    const std::vector<QWidget*> forms = {plain.get(), withoutArea.get(), nullptr};
    TIniFile ini(Path("mdi.ini"));
    for (QWidget* form : forms) {
        for (bool save : {true, false}) {
            try {
                save ? SaveMDIChildren(form, ini) : RestoreMDIChildren(form, ini);
                ADD_FAILURE() << "no exception";
            } catch (const EInvalidOperation& e) {
                EXPECT_STREQ(e.what(), "Cannot create form. No MDI forms are currently active");
            }
        }
    }
    EXPECT_EQ(FileText(Path("mdi.ini")), stored);
    EXPECT_EQ(CountOf(Class<TChildA>()), 0);
}

TEST_F(TMDIChildrenTest, TheRegistryVariantsStoreTheSameWay)
{
    RegisterFormClass(Class<TChildA>());
    TRegIniFile reg("Software\\Korvex\\MdiTest");
    {
        std::unique_ptr<QMainWindow> owner;
        QMainWindow* main = MakeMainForm(owner);
        Area(main)->addSubWindow(new TChildA);
        SaveMDIChildrenReg(main, reg);
    }
    EXPECT_EQ(IniReadString(&reg, "MDI Children", "Item0", ""), "TChildA");
    std::unique_ptr<QMainWindow> owner;
    QMainWindow* main = MakeMainForm(owner);
    RestoreMDIChildrenReg(main, reg);
    EXPECT_EQ(ChildClasses(main), (std::vector<const QMetaObject*>{Class<TChildA>()}));
}

// A child's state is its frame's: the finder reads and restores that, and a
// child whose placement would bring it back maximized comes back normal.
TEST_F(TMDIChildrenTest, FindShowFormRestoresAMinimizedChildToTheNormalState)
{
    const struct {
        const char* Name;
        Qt::WindowStates Minimized;
    } cases[] = {{"minimized", Qt::WindowMinimized},
                 {"minimized, restoring maximized", Qt::WindowMinimized | Qt::WindowMaximized}};
    for (const auto& c : cases) {
        std::unique_ptr<QMainWindow> owner;
        QMainWindow* main = MakeMainForm(owner);
        main->show();
        auto* child = new TChildA;
        QMdiSubWindow* frame = Area(main)->addSubWindow(child);
        frame->show();
        frame->setWindowState(c.Minimized);
        ASSERT_TRUE(frame->isMinimized()) << c.Name;

        EXPECT_EQ(InternalFindShowForm(Class<TChildA>(), "", false), child) << c.Name;
        EXPECT_TRUE(frame->isMinimized()) << c.Name << ": left as it is without restore";

        EXPECT_EQ(FindShowForm(Class<TChildA>(), ""), child) << c.Name;
        EXPECT_FALSE(frame->isMinimized()) << c.Name;
        EXPECT_FALSE(frame->isMaximized()) << c.Name;
        EXPECT_TRUE(child->isVisibleTo(main)) << c.Name;
        EXPECT_EQ(Area(main)->subWindowList().size(), 1) << c.Name;
    }
}

TEST_F(TAppFormsTest, AppBroadcastReachesEveryFormInListOrder)
{
    std::vector<TListeningForm*> arrivals;
    auto first = std::make_unique<TListeningForm>(arrivals);
    auto plain = std::make_unique<TOtherForm>();
    auto second = std::make_unique<TListeningForm>(arrivals);
    auto hidden = std::make_unique<TListeningForm>(arrivals);
    first->show();
    second->show();

    AppBroadcast(WM_USER + 7, 3, -4);
    EXPECT_EQ(arrivals, (std::vector<TListeningForm*>{first.get(), second.get(), hidden.get()}));
}

TEST_F(TAppFormsTest, AppTaskbarIconsSwitchesToTheMainFormOnlyWhenAppOnly)
{
    auto main = std::make_unique<TOtherForm>();
    SetMainForm(main.get());
    main->showMinimized();
    AppTaskbarIcons(false);
    EXPECT_TRUE(main->isMinimized());
    AppTaskbarIcons(true);
    EXPECT_TRUE(main->isVisible());
    SetMainForm(nullptr);
}

#include "test_apputils_forms.moc"
