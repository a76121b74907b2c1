// The window designer in the main window: the default designer and its
// palette in the "Component Palette" tab, the designer that follows the
// selected form, the Forms menus and the designer's messages. Designers
// come from the installed factory, so a window without one still works.
// The grids are in maindesignergrids.cpp, the Java windows in
// maindesignerwindows.cpp, renames in maindesignerrename.cpp and
// maindesignernames.cpp, the questions about uses in maindesigneruses.cpp.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ide/designermessage.h"
#include "ide/formwindowpick.h"
#include "ide/mainform.h"
#include "ide/parametergrid.h"
#include "ide/propertyparent.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/panelcraft.h"
#include "javatools/vdjavavm.h"
#include "model/flag.h"
#include "model/formcachebase.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/symboltable.h"
#include "model/vdoptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "platform/win/javawindows/javawindows.h"

namespace {

constexpr const char* NoDesignerText = "The window designer is not installed.";
constexpr const char* PaletteOwnWindowText = "The component palette is shown in its own window.";
constexpr const char* PaletteEmbeddedProperty = "Korvex.palette.embedded";

constexpr const char* FormCreationError = "Form creation error: ";
constexpr const char* NoFormUnitText =
    "Form creation error: no form unit was made (no free form name, or the form class is not in the class registry).";

// The designer makes its windows later on its own event thread.
constexpr int WindowSearchMs = 2000;

// A palette later than that (a loaded machine) is still taken into its tab.
constexpr int LatePaletteStepMs = 250;

} // namespace

// A message parameter that is the natives' modified UTF-8 text, copied.
std::string ParamText(LPARAM param)
{
    const auto* chars = reinterpret_cast<const char*>(param);
    return chars ? Utf8ToLatin1(chars) : std::string();
}

// Building and freeing ------------------------------------------------------

void TfrmMain::AttachDesignerCommands()
{
    AttachCommand("Form1", [this] { tbNewFormClick(); });
    AttachCommand("NewForm1", [this] { tbNewFormClick(); });
    AttachCommand("tbNewForm", [this] { tbNewFormClick(); });
    AttachCommand("AddaComponent1", [this] { Guarded([this] { AddaComponent1Click(); }); });
    AttachCommand("AddPackage1", [this] { Guarded([this] { AddPackage1Click(); }); });
    FFormsDropDown = new QMenu(this); // owned by the window
    FFormsDropDown->setObjectName("FormsDropDown");
    QObject::connect(FFormsDropDown, &QMenu::aboutToShow, this, [this] { FormsMenuPopup(); });
    // A click into a page (a chart, a code editor) is the user's last pick.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !Parameters->isAncestorOf(now) && !EventView->isAncestorOf(now))
            FControlPickedLast = false;
    });
    QAction* button = Item("tbNewForm");
    button->setMenu(FFormsDropDown);
    if (auto* tool = qobject_cast<QToolButton*>(StandardTB->widgetForAction(button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
}

void TfrmMain::ShowPaletteNote(const std::string& text)
{
    if (!FPaletteNote) {
        FPaletteNote = new QLabel; // owned by the tab
        FPaletteNote->setObjectName("PaletteNote");
        PalleteTab->layout()->addWidget(FPaletteNote);
    }
    FPaletteNote->setText(ToQString(text));
    FPaletteNote->show();
}

void TfrmMain::BuildComponentPalette()
{
    FDesigner = nullptr;
    FDefaultDesigner.reset();
    const TPanelcraftFactory& factory = GetPanelcraftFactory();
    std::string note = PaletteOwnWindowText;
    if (!factory.CreateDefault) {
        note = NoDesignerText;
    } else {
        // An embedded palette must come without decorations: with them, Java
        // shifts its painting away after every reparenting into the window.
        if (QGuiApplication::platformName() == "xcb")
            GetJavaVM()->SetProperty(PaletteEmbeddedProperty, "true");
        try {
            FDefaultDesigner = factory.CreateDefault();
        } catch (const std::exception& e) {
            note = std::string("The window designer could not be started: ") + e.what();
        }
    }
    FDesigner = FDefaultDesigner.get();
    if (FDefaultDesigner && FindJavaWindow(jwkPalette, WindowSearchMs))
        EmbedPalette();
    if (!FPaletteEmbedded)
        ShowPaletteNote(note);
    if (!FDefaultDesigner || FPaletteEmbedded || QGuiApplication::platformName() != "xcb")
        return;
    LookUntilDone(LatePaletteStepMs, [this] {
        if (!FPaletteEmbedded && FDefaultDesigner && !FDragDockObject) {
            FPaletteWnd = ::FindJavaWindow(jwkPalette);
            if (FPaletteWnd)
                EmbedPalette();
        }
        return FPaletteEmbedded || !FDefaultDesigner;
    });
}

void TfrmMain::FreeDesigners()
{
    ReleasePalette(true);
    FDesigner = nullptr;
    // The cells point at the records.
    if (PropertyGrid)
        PropertyGrid->SetRowCount(0);
    if (EventGrid)
        EventGrid->SetRowCount(0);
    if (PropertyGrid)
        ShowGridsForm();
    FPropertyList.reset();
    FEventList.reset();
    FDefaultDesigner.reset();
}

CPanelcraft* TfrmMain::LiveDesigner()
{
    if (!FDesigner || FDesigner == FDefaultDesigner.get())
        return FDesigner;
    // A form's designer lives as long as its entry in the project's cache.
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    for (int i = 0; cache && i < cache->GetCount(); ++i)
        if (cache->GetDesigner(cache->GetUnitAt(i)) == FDesigner)
            return FDesigner;
    FDesigner = FDefaultDesigner.get();
    return FDesigner;
}

// Following the designer's form ---------------------------------------------

void TfrmMain::SyncDesignerForm()
{
    if (!LiveDesigner())
        return;
    const std::string form = FDesigner->GetActiveForm();
    if (!form.empty())
        SelectFormUnit(form);
}

void TfrmMain::SelectFormUnit(const std::string& formName)
{
    LiveDesigner();
    if (FDesigner && FDesigner->GetUnit() && FDesigner->GetUnit()->GetName() == formName)
        return;
    TMosUnit* unit = FProject ? FProject->FindUnit(formName) : nullptr;
    if (!unit) {
        TheDebugLog().Log("No unit for form: " + formName + " found...");
        return;
    }
    VDFormCacheBase* cache = FProject->GetFormCache();
    if (CPanelcraft* designer = cache ? cache->GetDesigner(unit) : nullptr)
        FDesigner = designer;
}

// Forms ---------------------------------------------------------------------

CPanelcraft* TfrmMain::MakeFormDesigner(TMosUnit* unit, bool startForm)
{
    const TPanelcraftFactory& factory = GetPanelcraftFactory();
    if (!factory.CreateForm)
        throw Exception(NoDesignerText);
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    if (!cache)
        throw Exception("The project keeps no form designers.");
    std::unique_ptr<CPanelcraft> made = factory.CreateForm(unit->GetName(), unit, startForm);
    if (!made)
        throw Exception(NoDesignerText);
    CPanelcraft* designer = made.get();
    cache->SetDesigner(unit, made.release());
    FDesigner = designer;
    unit->GetFlags().Set(ufFormUnit);
    return designer;
}

void TfrmMain::tbNewFormClick()
{
    if (!FProject)
        return;
    TMosUnit* unit = FProject->AddNewForm();
    if (!unit) {
        AddMessage(NoFormUnitText);
        return;
    }
    try {
        CPanelcraft* designer = MakeFormDesigner(unit, true);
        RebuildEditFormMenu();
        designer->SetStringValue("name", unit->GetName());
        FillGridsFromDesigner();
        KeepFormsAbove(ShownFormTitle(PropertyGridValue("title")));
    } catch (const std::exception& e) {
        AddMessage(FormCreationError + std::string(e.what()));
    }
}

// A form unit comes with its form, read from beside the file it came from,
// as opening the project would read it.
void TfrmMain::OpenAddedForm(TMosUnit& unit, const std::string& formFile)
{
    try {
        CPanelcraft* designer = FProject->LoadForm(&unit, formFile);
        if (!designer)
            return;
        FDesigner = designer;
        RebuildEditFormMenu();
        ApplyLookAndFeel();
        FillGridsFromDesigner();
        KeepFormsAbove(ShownFormTitle(PropertyGridValue("title")));
    } catch (const std::exception& e) {
        AddMessage(FormCreationError + std::string(e.what()));
    }
}

std::vector<CPanelcraft*> TfrmMain::FormDesigners() const
{
    std::vector<CPanelcraft*> designers;
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    for (int i = 0; cache && i < cache->GetCount(); ++i)
        if (CPanelcraft* designer = cache->GetDesigner(cache->GetUnitAt(i)))
            designers.push_back(designer);
    return designers;
}

void TfrmMain::FillFormsMenu(QMenu* menu)
{
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    for (int i = 0; cache && i < cache->GetCount(); ++i) {
        TMosUnit* unit = cache->GetUnitAt(i);
        if (!unit)
            continue;
        QAction* item = menu->addAction(ToQString(unit->GetName()));
        item->setProperty("Tag", QVariant::fromValue(static_cast<void*>(unit)));
        QObject::connect(item, &QAction::triggered, this, [this, item] { FormMenuItemClick(item); });
    }
}

void TfrmMain::RebuildEditFormMenu()
{
    QMenu* menu = Menu("EditForm1");
    FillFormsMenu(menu);
    Item("EditForm1")->setEnabled(!menu->actions().isEmpty());
}

void TfrmMain::FormsMenuPopup()
{
    FillFormsMenu(FFormsDropDown);
}

void TfrmMain::FormMenuItemClick(QAction* item)
{
    if (item)
        EditForm(static_cast<TMosUnit*>(item->property("Tag").value<void*>()));
}

bool TfrmMain::EditForm(TMosUnit* unit)
{
    SyncDesignerForm();
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    // A menu item may outlive its form.
    if (!unit || !cache || !FProject->ContainsUnit(unit))
        return false;
    CPanelcraft* designer = cache->GetDesigner(unit);
    if (!designer)
        return false;
    FDesigner = designer;
    // Also a window the user closed comes back.
    FDesigner->SetFormActive(unit->GetName());
    FillGridsFromDesigner();
    // A minimised one only its window manager brings back, when asked to
    // activate it.
    if (QGuiApplication::platformName() == "xcb") {
        if (const unsigned long frame = MinimisedFormWindow(*FDesigner, ShownFormTitle(PropertyGridValue("title"))))
            ActivateJavaWindow(frame);
    }
    KeepFormsAbove(ShownFormTitle(PropertyGridValue("title")), FDesigner);
    return true;
}

void TfrmMain::ApplyLookAndFeel()
{
    VDOptions* options = GetOptions();
    if (FDesigner && options)
        FDesigner->SetLookAndFeel(options->LookAndFeel);
}

// The designer's messages ---------------------------------------------------

void TfrmMain::OnSetCurrentControl(TMessage&)
{
    SyncDesignerForm();
    FillGridsFromDesigner();
    const TMosUnit* unit = FDesigner ? FDesigner->GetUnit() : nullptr;
    const std::string picked = unit ? FDesigner->GetSelectedName() : std::string();
    FControlPickedLast = !picked.empty() && picked != unit->GetName();
    if (FControlPickedLast)
        Item("Delete1")->setEnabled(true);
}

bool TfrmMain::DeleteControlPickedLast()
{
    if (!FControlPickedLast)
        return false;
    SyncDesignerForm();
    const TMosUnit* unit = LiveDesigner() ? FDesigner->GetUnit() : nullptr;
    const std::string picked = unit ? FDesigner->GetSelectedName() : std::string();
    if (picked.empty() || picked == unit->GetName()) {
        FControlPickedLast = false;
        return false;
    }
    FDesigner->DeleteSelection();
    return true;
}

void TfrmMain::OnTriggerDefaultEventHandler(TMessage&)
{
    SyncDesignerForm();
    if (!FDesigner)
        return;
    const int row = FDesigner->GetDefaultEventRow();
    if (row < 0 || row >= EventGrid->GetRowCount())
        return; // no default, or one left from another control
    EventGrid->SetRow(row);
    EventGridGridButtonPress(row);
    EventGridCellChanged(1, row);
}

void TfrmMain::OnTriggerDefaultPropertyEditor(TMessage&)
{
    SyncDesignerForm();
    if (!FDesigner)
        return;
    const int row = FDesigner->GetDefaultPropertyRow();
    if (row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    PropertyGrid->SetRow(row);
    PropertyGrid->setFocus();
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    if (type && type->TypeCode == 8)
        PropertyGridGridButtonPress(row, true);
}

void TfrmMain::OnNewControl(TMessage& message)
{
    message.Result = 0;
    try {
        if (message.WParam) {
            SyncDesignerForm();
            const auto* pair = reinterpret_cast<const TNamePair*>(message.LParam);
            if (!FDesigner || !pair || !pair->Name || !pair->Type)
                return;
            FDesigner->AddComponent(reinterpret_cast<void*>(message.WParam), Utf8ToLatin1(pair->Name),
                                    Utf8ToLatin1(pair->Type));
            return;
        }
        // A name query: is the name, as a member name, taken in the form's unit?
        TMosUnit* unit = LiveDesigner() ? FDesigner->GetUnit() : nullptr;
        if (!message.LParam || !unit || !unit->GetSymbols())
            return;
        message.Result = unit->GetSymbols()->Contains(CaptionToIdentifier(ParamText(message.LParam))) ? 1 : 0;
    } catch (const std::exception& e) {
        TheDebugLog().Log(std::string("Main OnNewControl: ") + e.what());
        message.Result = 0;
    }
}

void TfrmMain::OnRemoveCurrentControl(TMessage& message)
{
    const auto control = reinterpret_cast<jobject>(message.LParam);
    if (!control)
        return;
    // The natives handed over a global reference: it goes whatever happens.
    struct TDeleteReference {
        jobject Reference;
        ~TDeleteReference()
        {
            if (JNIEnv* env = GetJavaVM()->GetEnv())
                env->DeleteGlobalRef(Reference);
        }
    } reference{control};
    SyncDesignerForm();
    if (FDesigner)
        FDesigner->RemoveComponent(control);
}

void TfrmMain::OnPropertyEditorResult(TMessage& message)
{
    // The texts are the sender's: copied before anything else.
    const bool given = message.WParam && message.LParam;
    const std::string property = ParamText(static_cast<LPARAM>(message.WParam));
    const std::string value = ParamText(message.LParam);
    if (FPropertyParent) {
        GiveBackEditor();
        PostMessage(FPropertyParent->Handle(), TPropertyParent::WM_CLOSEPROPERTYEDITOR, 0, given ? 1 : 0);
    }
    if (!given)
        return;
    for (int row = 0; row < PropertyGrid->GetRowCount(); ++row) {
        if (PropertyGrid->GetCellStr(0, row) != property)
            continue;
        PropertyGrid->SetCellStr(1, row, value);
        PropertyGrid->update();
        return;
    }
}

void TfrmMain::OnCreateNewForm(TMessage&)
{
    tbNewFormClick();
}

void TfrmMain::OnFormChanged(TMessage& message)
{
    if (message.LParam)
        SelectFormUnit(ParamText(message.LParam));
}

void TfrmMain::OnDeleteControl(TMessage& message)
{
    try {
        SyncDesignerForm();
        if (FDesigner && message.LParam)
            FDesigner->DeleteComponent(ParamText(message.LParam));
    } catch (...) {
        // The designer goes on whatever the symbol table said.
    }
}
