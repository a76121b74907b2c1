// The Properties panel: the selected object's properties and events in
// two grids under a line naming its form, written back to the designer on
// edit; a value the designer cannot take is refused with the one kept.
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "foundation/flagguard.h"
#include "ide/mainform.h"
#include "ide/parametergrid.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/panelcraft.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbolutils.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/javawindows/javawindows.h"

namespace {

// A property editor the user asked for is waited for longer: on a busy
// machine Java may take seconds to show it, and one not found then would
// float unhosted beside the IDE.
constexpr int EditorSearchMs = 20000;

// A handler typed as a Java name keeps its spelling, so the chart and the
// generated listener name the method the user wrote; other text is made a
// method name word by word.
std::string HandlerMethodName(const std::string& typed)
{
    return IsJavaIdentifier(typed) ? typed : CaptionToMethodName(typed);
}

// Nothing for a text that is no number: taken as 0, a word typed into a
// size made the form or the control vanish.
std::optional<long> IntegerOf(const std::string& text)
{
    const std::string trimmed = Trim(text);
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    return !trimmed.empty() && end && *end == '\0' ? std::optional<long>(value) : std::nullopt;
}

std::optional<float> FloatOf(const std::string& text)
{
    const std::string trimmed = Trim(text);
    char* end = nullptr;
    const float value = std::strtof(trimmed.c_str(), &end);
    return !trimmed.empty() && end && *end == '\0' ? std::optional<float>(value) : std::nullopt;
}

std::string ParameterTypesOf(const TVDEventInfo* info)
{
    return info && info->Parameters ? ParameterTypesText(info->Parameters->GetSymbolList()) : std::string();
}

bool HasEnumeration(const TVDJavaType* type)
{
    return type && type->EnumValues && type->EnumValues->GetCount() > 0;
}

} // namespace

void TfrmMain::TRecordsFree::operator()(TStringList* list) const
{
    for (int i = 0; i < list->GetCount(); ++i)
        delete static_cast<TObject*>(list->GetObject(i));
    delete list;
}

// Building and freeing ------------------------------------------------------

void TfrmMain::BuildDesignerGrids()
{
    PropertyGrid = new TParameterGrid(ScrollBox1); // owned by the scroll box
    PropertyGrid->setObjectName("PropertyGrid");
    PropertyGrid->SetRowCount(0);
    ScrollBox1->setWidget(PropertyGrid);
    ScrollBox1->setWidgetResizable(true);
    EventGrid = new TParameterGrid(EventView); // owned by the page
    EventGrid->setObjectName("EventGrid");
    EventGrid->SetRowCount(0);
    EventView->layout()->addWidget(EventGrid);
    // A property's or an event's name is the designer's: an edited one
    // reached no property, and the value typed beside it was dropped.
    PropertyGrid->SetCanEdit1(false);
    EventGrid->SetCanEdit1(false);
    // Two forms' controls may have the same name: the grids say whose they are.
    FPropertyGridForm = new QLabel(Parameters); // owned by the page
    FPropertyGridForm->setObjectName("PropertyGridForm");
    static_cast<QVBoxLayout*>(Parameters->layout())->insertWidget(0, FPropertyGridForm);
    FEventGridForm = new QLabel(EventView); // owned by the page
    FEventGridForm->setObjectName("EventGridForm");
    static_cast<QVBoxLayout*>(EventView->layout())->insertWidget(0, FEventGridForm);
    // One line each; the grids take the rest of their pages.
    for (QLabel* line : {FPropertyGridForm, FEventGridForm}) {
        line->setContentsMargins(3, 2, 3, 2);
        line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    static_cast<QVBoxLayout*>(EventView->layout())->setStretchFactor(EventGrid, 1);
    ShowGridsForm();
    PropertyGrid->ShowHeader("Property", "Value");
    EventGrid->ShowHeader("Event", "Handler");
    PropertyGrid->OnCellChanged = [this](TObject*, int col, int row) { PropertyGridCellChanged(col, row); };
    PropertyGrid->OnCellDblClick = [this](TObject*, int col, int row) { PropertyGridCellDblClick(col, row); };
    PropertyGrid->OnGridButtonPress = [this](TObject*, int, int row) { PropertyGridGridButtonPress(row); };
    EventGrid->OnCellChanged = [this](TObject*, int col, int row) { EventGridCellChanged(col, row); };
    EventGrid->OnCellDblClick = [this](TObject*, int col, int row) {
        if (col == 1)
            EventGridGridButtonPress(row);
    };
    EventGrid->OnGridButtonPress = [this](TObject*, int, int row) { EventGridGridButtonPress(row); };
}

// Filling the grids ---------------------------------------------------------

void TfrmMain::FillPropertyGrid(TStringList* list)
{
    if (!list)
        return;
    const TFlagGuard updating(FGridUpdating);
    PropertyGrid->SetRowCount(list->GetCount());
    SyncDesignerForm();
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* type = static_cast<TVDJavaType*>(list->GetObject(i));
        const std::string name = list->Get(i);
        PropertyGrid->SetCellStr(0, i, name);
        PropertyGrid->SetCellObj(1, i, type);
        if (!type)
            continue;
        PropertyGrid->SetCellStr(1, i, type->CurrentValue);
        switch (type->TypeCode) {
        case 1:
        case 3:
        case 4:
        case 5:
            PropertyGrid->SetCellAlign(1, i, taRightJustify);
            PropertyGrid->SetCellStyle(1, i, gcsSimple);
            break;
        case 2:
        case 6: PropertyGrid->SetCellStyle(1, i, gcsSimple); break;
        case 8: PropertyGrid->SetCellStyle(1, i, gcsEllipsis); break;
        default: break;
        }
        if (type->TypeCode < 8 && FDesigner && FDesigner->SupportsCustomEditor(name))
            PropertyGrid->SetCellStyle(1, i, gcsEllipsis);
        if (HasEnumeration(type)) {
            PropertyGrid->SetCellAlign(1, i, taLeftJustify);
            PropertyGrid->SetCellStyle(1, i, gcsPickList);
            if (TGridCell* cell = PropertyGrid->GetCell(1, i); cell && cell->PickList)
                cell->PickList->Assign(*type->EnumValues);
        }
    }
}

void TfrmMain::FillEventGrid(TStringList* list)
{
    if (!list)
        return;
    const TFlagGuard updating(FGridUpdating);
    EventGrid->SetRowCount(list->GetCount());
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* info = static_cast<TVDEventInfo*>(list->GetObject(i));
        const std::string name = list->Get(i);
        EventGrid->SetCellStr(0, i, name);
        EventGrid->SetCellObj(1, i, info);
        EventGrid->SetCellStyle(1, i, gcsEllipsis);
        if (!FDesigner)
            continue;
        if (TMosProcedure* handler = FDesigner->GetSelectedEventHandler(name, ParameterTypesOf(info)))
            EventGrid->SetCellStr(1, i, handler->GetCaption());
    }
    EventGrid->FitNames();
}

void TfrmMain::FillPropertyGridFromDesigner()
{
    // The rows are asked of the designer of the form the user works in,
    // which the line above them names: after an open, the form loaded
    // last, whatever designer was current.
    SyncDesignerForm();
    if (!FDesigner)
        return;
    std::unique_ptr<TStringList, TRecordsFree> properties(new TStringList);
    FDesigner->GetProperties(properties.get());
    TheDebugLog().Log("Total properties returned to stringlist: " + std::to_string(properties->GetCount()));
    FillPropertyGrid(properties.get());
    // The grid points at the new records now.
    FPropertyList = std::move(properties);
    PropertyGrid->update();
    ShowGridsForm();
}

void TfrmMain::FillEventGridFromDesigner()
{
    SyncDesignerForm();
    if (!FDesigner)
        return;
    std::unique_ptr<TStringList, TRecordsFree> events(new TStringList);
    FDesigner->GetEvents(events.get());
    FillEventGrid(events.get());
    FEventList = std::move(events);
    EventGrid->update();
}

void TfrmMain::FillGridsFromDesigner()
{
    FillPropertyGridFromDesigner();
    FillEventGridFromDesigner();
}

void TfrmMain::ShowGridsForm()
{
    const TMosUnit* unit = FDesigner && PropertyGrid->GetRowCount() > 0 ? FDesigner->GetUnit() : nullptr;
    const QString text = unit ? ToQString("Form: " + unit->GetName()) : QString();
    for (QLabel* label : {FPropertyGridForm, FEventGridForm}) {
        if (!label)
            continue;
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
}

// Editing in the grids ------------------------------------------------------

void TfrmMain::PropertyGridCellChanged(int col, int row)
{
    if (col != 1 || FGridUpdating || row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    SyncDesignerForm();
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    if (!FDesigner || !type)
        return;
    const std::string name = PropertyGrid->GetCellStr(0, row);
    const std::string text = PropertyGrid->GetCellStr(1, row);
    if (HasEnumeration(type)) {
        FDesigner->SetAsString(name, text);
        return;
    }
    const std::optional<long> integer = IntegerOf(text);
    const std::optional<float> number = FloatOf(text);
    const bool integral = type->TypeCode == 1 || type->TypeCode == 3 || type->TypeCode == 4;
    if ((integral && !integer) || (type->TypeCode == 5 && !number)) {
        RefuseValue(name, text, type->CurrentValue);
        return;
    }
    switch (type->TypeCode) {
    case 0: FDesigner->SetBoolValue(name, text == "True"); return;
    case 1: FDesigner->SetByteValue(name, static_cast<std::uint8_t>(*integer)); return;
    case 2:
        if (!text.empty())
            FDesigner->SetCharValue(name, text.front());
        return;
    case 3: FDesigner->SetShortValue(name, static_cast<std::int16_t>(*integer)); return;
    case 4: FDesigner->SetIntValue(name, static_cast<std::int32_t>(*integer)); return;
    case 5: FDesigner->SetFloatValue(name, *number); return;
    case 6:
        if (LowerCase(name) != "name") {
            FDesigner->SetStringValue(name, text);
            return;
        }
        RenameDesignerSelection(type->CurrentValue, text);
        return;
    case 8: SetClassValue(name, text, type->CurrentValue); return;
    default: return;
    }
}

void TfrmMain::RefuseValue(const std::string& name, const std::string& text, const std::string& kept)
{
    // Copied: refilling the grid frees the records the texts may live in.
    const std::string message = "\"" + text + "\" is not a value of " + name + "; it keeps " + kept + ".";
    FillPropertyGridFromDesigner();
    ShowError(message);
}

void TfrmMain::SetClassValue(const std::string& name, const std::string& text, const std::string& before)
{
    // The designer reads the value from its text, or leaves it as it was.
    const std::string typed = text;
    const std::string kept = before;
    FDesigner->SetAsString(name, typed);
    FillPropertyGridFromDesigner();
    const auto bare = [](std::string value) {
        value.erase(std::remove_if(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c); }),
                    value.end());
        return value;
    };
    if (PropertyGridValue(name) == kept && bare(typed) != bare(kept))
        RefuseValue(name, typed, kept);
}

void TfrmMain::PropertyGridCellDblClick(int col, int row)
{
    if (col != 1 || row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    SyncDesignerForm();
    const std::string name = PropertyGrid->GetCellStr(0, row);
    if (FDesigner && FDesigner->SupportsCustomEditor(name)) {
        PropertyGridGridButtonPress(row, true);
        return;
    }
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    if (!HasEnumeration(type))
        return;
    const TStringList& values = *type->EnumValues;
    int index = -1;
    const std::string current = PropertyGrid->GetCellStr(1, row);
    for (int i = 0; i < values.GetCount() && index < 0; ++i)
        if (values.Get(i) == current)
            index = i;
    const int next = index < 0 || index + 1 >= values.GetCount() ? 0 : index + 1;
    PropertyGrid->SetCellStr(1, row, values.Get(next));
    // The stepped value reaches the designer as a typed one does.
    PropertyGridCellChanged(1, row);
}

void TfrmMain::PropertyGridGridButtonPress(int row, bool fromMain)
{
    if (row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    TGridCell* cell = PropertyGrid->GetCell(1, row);
    if (!type || !cell)
        return;
    const std::string name = PropertyGrid->GetCellStr(0, row);
    if (cell->EditStyle == gcsEllipsis || fromMain) {
        SyncDesignerForm();
        if (!FDesigner)
            return;
        FDesigner->InvokeClassPropertyEditor(name, type->TypeName, PropertyGrid->GetCellStr(1, row));
        if (FindJavaWindow(jwkPropertyEditor, EditorSearchMs))
            HostPropertyEditor();
        return;
    }
    if (type->TypeCode == 0 || cell->EditStyle != gcsPickList || !cell->PickList)
        return;
    cell->PickList->Clear();
    SyncDesignerForm();
    std::unique_ptr<TStringList> tags = FDesigner ? FDesigner->GetCurrentTags(name) : nullptr;
    // A designer without tags for it leaves the enumeration's own values.
    if (tags && tags->GetCount() > 0)
        cell->PickList->Assign(*tags);
    else if (HasEnumeration(type))
        cell->PickList->Assign(*type->EnumValues);
}

void TfrmMain::EventGridCellChanged(int col, int row)
{
    // The designer calls back while it attaches a handler.
    static bool entered = false;
    if (col != 1 || FGridUpdating || entered || row < 0 || row >= EventGrid->GetRowCount())
        return;
    const TFlagGuard guard(entered);
    const std::string caption = EventGrid->GetCellStr(1, row);
    const std::string eventName = EventGrid->GetCellStr(0, row);
    SyncDesignerForm();
    const auto* info = static_cast<const TVDEventInfo*>(EventGrid->GetCellObj(1, row));
    if (!FDesigner || !info || !info->Parameters)
        return;
    // The handler is a method of the form's class: a name Java cannot take
    // is refused here, where it was typed, and the cell shows the handler
    // the event still has.
    const std::string problem = Trim(caption).empty() ? std::string()
                                                      : JavaNameProblem(SanitizeIdentifier(HandlerMethodName(caption)));
    if (!problem.empty()) {
        const std::string refusal = "\"" + caption + "\" cannot be the handler's name: " + problem + ".";
        FillEventGridFromDesigner();
        ShowError(refusal);
        return;
    }
    TMosProcedure* handler = FDesigner->AttachEventHandler(eventName, HandlerMethodName(caption),
                                                           info->Parameters->GetSymbolList(), caption);
    if (handler)
        OpenProcedurePage(handler);
}

void TfrmMain::EventGridGridButtonPress(int row)
{
    if (FGridUpdating || row < 0 || row >= EventGrid->GetRowCount())
        return;
    SyncDesignerForm();
    if (!FDesigner)
        return;
    const std::string eventName = EventGrid->GetCellStr(0, row);
    const auto* info = static_cast<const TVDEventInfo*>(EventGrid->GetCellObj(1, row));
    if (TMosProcedure* handler = FDesigner->GetSelectedEventHandler(eventName, ParameterTypesOf(info))) {
        OpenProcedurePage(handler);
        return;
    }
    std::string name;
    for (int i = 0; i < PropertyGrid->GetRowCount(); ++i)
        if (PropertyGrid->GetCellStr(0, i) == "name")
            name = PropertyGrid->GetCellStr(1, i);
    EventGrid->SetCellStr(1, row, name + "_" + eventName);
    EventGridCellChanged(1, row);
}

std::string TfrmMain::PropertyGridValue(const std::string& name) const
{
    for (int row = 0; row < PropertyGrid->GetRowCount(); ++row)
        if (PropertyGrid->GetCellStr(0, row) == name)
            return PropertyGrid->GetCellStr(1, row);
    return {};
}
