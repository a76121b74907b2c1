#include "model/mosapplication.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>
#include <exception>

#include "foundation/orderedwork.h"
#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "model/buildapp.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/codedebug.h"
#include "model/formcachebase.h"
#include "model/iconlist.h"
#include "model/inlinecodestore.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/objectmanager.h"
#include "model/projectseams.h"
#include "model/symbol.h"
#include "model/tempclassregistry.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/treeview.h"

const char* const SGenerationUnavailable = "Java generation is not available in this build";

namespace {

template <typename Visit>
void ForEachTable(TMosUnit* unit, Visit visit)
{
    visit(unit->GetSymbols());
    for (TMosProcedure* procedure : unit->GetProcedures())
        visit(procedure->GetLocals());
}

} // namespace

bool ProcedureHasCode(const TMosProcedure* procedure)
{
    if (procedure->IsCaseBranch())
        return false;
    const std::int64_t size = procedure->GetCode().GetSize();
    const TFlag& flags = procedure->GetFlags();
    return size > 2 || (size > 0 && !flags.Test(pfInherited)) || flags.Test(pfAlwaysMethod) ||
           flags.Test(pfConstructor);
}

EProjectFileError::EProjectFileError(const std::string& fileName, const std::string& reason)
    : Exception("Cannot load the project file \"" + fileName + "\": " + reason)
{
}

// ------------------------------------------------------------ life

TMosApplication::TMosApplication() : FormCache(CreateFormCache())
{
    UnitListener.UserData = this;
    UnitListener.Callback = [](void* self, TMosUnit*, int event, TMosProcedure* procedure) {
        static_cast<TMosApplication*>(self)->ForwardUnitEvent(event, procedure);
    };
    Flags.Set(apModified);
    SetNotify(true);
}

TMosApplication::~TMosApplication()
{
    Listeners.Free();
    CodeDebug.reset();
    // The designers go before the units whose symbols they name.
    CurrentDesigner = nullptr;
    FormCache.reset();
    const std::vector<TMosUnit*> units = Units;
    for (TMosUnit* unit : units)
        FreeUnit(unit);
    ObjectManager().Clear();
}

// The unit's designer goes while the unit it listens to still exists.
void TMosApplication::DropDesigner(TMosUnit* unit)
{
    if (!FormCache)
        return;
    if (CurrentDesigner && CurrentDesigner == FormCache->GetDesigner(unit))
        CurrentDesigner = nullptr;
    FormCache->RemoveDesigner(unit);
}

// Out of the temporary registry, the list and the ownership.
void TMosApplication::FreeUnit(TMosUnit* unit)
{
    DropDesigner(unit);
    if (TClassRegistry* registry = GetClassRegistry()) {
        const TClassInfo* info = registry->GetTempRegistry()->FindClass(unit->GetClassName());
        if (info && (info->GetUnit() == unit || !info->GetUnit()))
            registry->UnregisterTemporary(unit->GetClassName());
    }
    unit->RemoveListener(&UnitListener);
    std::erase(Units, unit);
    if (MainUnit == unit)
        MainUnit = nullptr;
    if (ConstantsUnit == unit)
        ConstantsUnit = nullptr;
    std::erase_if(OwnedUnits, [unit](const auto& owned) { return owned.get() == unit; });
}

TMosUnit* TMosApplication::Adopt(std::unique_ptr<TMosUnit> unit)
{
    TMosUnit* adopted = unit.get();
    OwnedUnits.push_back(std::move(unit));
    Units.push_back(adopted);
    return adopted;
}

// ------------------------------------------------------------ units

void TMosApplication::AddBuiltInSymbols(TMosUnit* unit)
{
    const struct {
        const char* Name;
        const char* Caption;
        std::string TypeName;
    } builtIns[] = {{"this", "Myself", unit->GetClassName()}, {"null", "Undefined", "java.lang.Object"}};
    for (const auto& b : builtIns) {
        auto symbol = std::make_unique<TSymbol>(b.Name, false, true, false, scPrivate, b.TypeName, tcClass, b.Caption);
        symbol->GetValueStream()->WriteUInt8(0);
        symbol->GetValueStream()->SetPosition(0);
        unit->GetSymbols()->AddSymbol(symbol);
    }
}

void TMosApplication::AddUnitPicture(TMosUnit* unit)
{
    TIconList* icons = GetIconList();
    if (const TBitmap* picture = icons ? icons->GetImage(ClassImageIndex) : nullptr)
        unit->AddBitmap(BitmapFileImage(picture->Image()));
}

void TMosApplication::RegisterTemporary(TMosUnit* unit)
{
    if (TClassRegistry* registry = GetClassRegistry())
        registry->RegisterUnit(unit, true);
}

// A class of another in-memory unit under the name gives way. Its unit is
// not freed here: the project only frees what it owns.
void TMosApplication::DropStaleClass(const std::string& className, const TMosUnit* keep)
{
    TClassRegistry* registry = GetClassRegistry();
    const TClassInfo* info = registry ? registry->GetTempRegistry()->FindClass(className) : nullptr;
    if (info && info->GetUnit() != keep)
        registry->UnregisterTemporary(className);
}

void TMosApplication::AddUnit(std::unique_ptr<TMosUnit> owned)
{
    TMosUnit* unit = Adopt(std::move(owned));
    unit->CreateConstantsSymbol(MainClassName + " Constants");
    AddBuiltInSymbols(unit);
    unit->SetProject(this);
    unit->GetFlags().Set(ufInProject);
    // The project file lists it now; its own edits marked only itself
    // while it had no project.
    MarkModified();
    TClassRegistry* registry = GetClassRegistry();
    if (registry) {
        const TClassInfo* found = registry->FindClass(unit->GetClassName());
        if (found && !found->IsInMemory())
            return;
        if (!found)
            registry->RegisterUnit(unit, true);
    }
    unit->AddListener(&UnitListener);
    Notify(aeUnitAdded, unit);
}

bool TMosApplication::RemoveUnit(TMosUnit* unit)
{
    if (!ContainsUnit(unit))
        return false;
    if (unit->IsModified()) {
        const int answer = ConfirmDialog("Save changes to unit: " + unit->GetName() + "?");
        if (answer == mrCancel)
            return false;
        if (answer == mrYes)
            unit->SaveToFile(UnitFilePath(unit->GetName(), ".cls"));
    }
    unit->RemoveListener(&UnitListener);
    // What still names its class is told by the name the user knew it by.
    RemovedUnitNames[SanitizeIdentifier(unit->GetName())] = unit->GetName();
    if (const std::string& className = unit->GetClassName(); !className.empty())
        RemovedUnitNames[SanitizeIdentifier(className.substr(className.rfind('.') + 1))] = unit->GetName();
    DropDesigner(unit);
    std::unique_ptr<TMosUnit> owned;
    for (auto& o : OwnedUnits) {
        if (o.get() == unit)
            owned = std::move(o);
    }
    std::erase(OwnedUnits, nullptr);
    std::erase(Units, unit);
    if (TClassRegistry* registry = GetClassRegistry()) {
        const TClassInfo* info = registry->GetTempRegistry()->FindClass(unit->GetClassName());
        if (info && (info->GetUnit() == unit || !info->GetUnit()))
            registry->UnregisterTemporary(unit->GetClassName());
    }
    // The project file no longer lists it.
    MarkModified();
    Notify(aeUnitRemoved, unit);
    if (MainUnit == unit)
        MainUnit = nullptr;
    if (ConstantsUnit == unit)
        ConstantsUnit = nullptr;
    return true;
}

TMosUnit* TMosApplication::FindUnit(const std::string& name) const
{
    for (TMosUnit* unit : Units) {
        if (unit->GetName() == name)
            return unit;
    }
    return nullptr;
}

TMosUnit* TMosApplication::FindUnitByJavaName(const std::string& javaName) const
{
    for (TMosUnit* unit : Units) {
        if (SanitizeIdentifier(unit->GetName()) == javaName)
            return unit;
    }
    return nullptr;
}

bool TMosApplication::ContainsUnit(const TMosUnit* unit) const
{
    return std::find(Units.begin(), Units.end(), unit) != Units.end();
}

std::unique_ptr<TStringList> TMosApplication::GetUnitNames() const
{
    auto names = std::make_unique<TStringList>();
    for (const TMosUnit* unit : Units)
        names->Add(unit->GetName());
    return names;
}

bool TMosApplication::MayRenameUnit(const TMosUnit* unit, const std::string& newName) const
{
    if (!UnitNameProblem(newName).empty())
        return false; // no project could be saved with the unit's files of that name
    return std::none_of(Units.begin(), Units.end(), [&](const TMosUnit* other) {
        return other != unit && (other->GetName() == newName || other->GetClassName() == newName);
    });
}

bool TMosApplication::RenameUnit(TMosUnit* unit, const std::string& newName)
{
    if (!MayRenameUnit(unit, newName))
        return false;
    const std::string oldName = unit->GetName();
    // Java that still names the old class is told by the name the user knew.
    if (newName != oldName)
        RemovedUnitNames[SanitizeIdentifier(oldName)] = oldName;
    if (TClassRegistry* registry = GetClassRegistry()) {
        const TClassInfo* info = registry->GetTempRegistry()->FindClass(unit->GetClassName());
        if (info && info->GetUnit() == unit)
            registry->UnregisterTemporary(unit->GetClassName());
    }
    RenameClassReferences(oldName, newName);
    unit->SetName(newName);
    unit->SetClassName(newName);
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        if (procedure->IsConstructor())
            procedure->SetName(newName);
    }
    unit->Notify(ueUnitRenamed, nullptr);
    DropStaleClass(newName, unit);
    RegisterTemporary(unit);
    return true;
}

void TMosApplication::RenameClassReferences(const std::string& oldName, const std::string& newName)
{
    for (TMosUnit* unit : Units) {
        ForEachTable(unit, [&](TSymbolTable* table) {
            const auto typed = table->FilterByType(tcClass, oldName, mmExact);
            for (const auto& [id, symbol] : typed->GetSymbolList()) {
                if (symbol->GetTypeCode() == tcClass && symbol->GetTypeName() == oldName)
                    symbol->SetTypeName(newName);
            }
        });
    }
}

// ------------------------------------------------------------ paths, designer, debugger

std::string TMosApplication::GetProjectFolder() const { return AddBackSlashL(JustPathnameL(ProjectPath)); }

std::string TMosApplication::GetResourceFileName() const { return ForceExtensionL(Title, "res"); }

void TMosApplication::SetCodeDebug(std::unique_ptr<VDCodeDebugBase> debug) { CodeDebug = std::move(debug); }

void TMosApplication::UpdateSymbolNameTable(void* object, const std::string& componentName,
                                            const std::string& className)
{
    TFormDesignerService* service = GetFormDesignerService();
    if (CurrentDesigner && service)
        service->RenameComponent(CurrentDesigner, object, componentName, className);
}

// ------------------------------------------------------------ build support

// The full name under which the registry knows a class of that simple name
// (the name FindClassByAlias finds it by); empty when there is none.
static std::string AliasOf(TClassRegistry* registry, const std::string& name)
{
    return registry->FindClassByAlias(name) ? registry->FindAliasName(name) : std::string();
}

void TMosApplication::ResolveSymbolTableAliases(TSymbolTable* table)
{
    TClassRegistry* registry = GetClassRegistry();
    if (!registry)
        return;
    for (const auto& [id, symbol] : table->GetSymbolList()) {
        if (symbol->GetTypeCode() != tcClass)
            continue;
        const std::string& typeName = symbol->GetTypeName();
        if (registry->IsInterface(typeName) || registry->FindClass(typeName))
            continue;
        const std::string alias = AliasOf(registry, typeName);
        if (!alias.empty())
            symbol->SetTypeName(alias);
    }
}

void TMosApplication::ResolveClassAliases()
{
    TClassRegistry* registry = GetClassRegistry();
    if (!registry)
        return;
    if (MainUnit)
        ForEachTable(MainUnit, [this](TSymbolTable* table) { ResolveSymbolTableAliases(table); });
    for (TMosUnit* unit : Units) {
        if (unit->IsJavaSource())
            continue;
        const std::string& parent = unit->GetParentClassName();
        if (!parent.empty() && !registry->FindClass(parent)) {
            const std::string alias = AliasOf(registry, parent);
            if (!alias.empty())
                unit->SetParentClassName(alias);
        }
        ForEachTable(unit, [this](TSymbolTable* table) { ResolveSymbolTableAliases(table); });
    }
}

bool TMosApplication::GenerateJava(VDApplicationBuilder* builder, TfrmBuildApp* progress, TStrings* log)
{
    const TBuildUnitCall& build = GetBuildUnitCall();
    if (!build) {
        if (log)
            log->Add(SGenerationUnavailable);
        TheDebugLog().Log(SGenerationUnavailable);
        return false;
    }
    if (progress)
        progress->Source->setMaximum(static_cast<int>(Units.size()));
    // Units are made side by side; each one's messages are kept apart and
    // joined in unit order, so the log reads as if made one after another.
    const std::vector<TMosUnit*> units(Units);
    std::vector<TStringList> messages(units.size());
    std::vector<char> made(units.size(), 1);
    std::vector<std::exception_ptr> raised(units.size());
    TOrderedWork work;
    work.Work = [&](std::size_t i) {
        if (units[i]->IsJavaSource())
            return;
        try {
            made[i] = build(builder, units[i], CodeTemplateKind, &messages[i]);
        } catch (...) {
            raised[i] = std::current_exception(); // raised at its turn, after its log lines
        }
    };
    // A form's initialisation asks the window designer, and inline code may
    // be the lines of an editor on screen.
    work.OnCaller = [&](std::size_t i) {
        return units[i]->GetFlags().Test(ufFormUnit) || !units[i]->GetInlineCodes().empty();
    };
    work.Done = [&](std::size_t i) {
        if (log && !units[i]->IsJavaSource()) {
            log->Add("Creating Java Code: " + units[i]->GetName());
            log->AddStrings(messages[i]);
        }
        if (raised[i])
            std::rethrow_exception(raised[i]);
        if (progress)
            progress->Source->setValue(progress->Source->value() + 1);
        ProcessMessagesWithoutInput();
    };
    RunInOrder(units.size(), work);
    return std::all_of(made.begin(), made.end(), [](char whole) { return whole != 0; });
}

void TMosApplication::FillTreeView(TTreeNodes* view) const
{
    view->SetSortType(TSortType::stNone);
    view->BeginUpdate();
    view->Clear();
    TTreeNode* root = view->AddChild(nullptr, Title);
    for (TMosUnit* unit : Units) {
        TTreeNode* unitNode = view->AddChildObject(root, unit->GetName(), unit);
        for (TMosProcedure* procedure : unit->GetProcedures()) {
            if (procedure->IsCaseBranch())
                continue;
            const std::string mark = ProcedureHasCode(procedure) ? "*" : " ";
            view->AddChildObject(unitNode, mark + procedure->GetCaption(), procedure);
        }
    }
    view->EndUpdate();
    // By text, whatever order the view keeps otherwise.
    const TTVCompareEvent compare = std::move(view->OnCompare);
    view->OnCompare = nullptr;
    view->AlphaSort(true);
    view->OnCompare = compare;
}

// ------------------------------------------------------------ listeners

void TMosApplication::SetNotify(bool on)
{
    if (on == NotifyOn)
        return;
    if (NotifyOn)
        Notify(aeNotifyOff, nullptr);
    NotifyOn = on;
    if (NotifyOn)
        Notify(aeNotifyOn, nullptr);
}

std::size_t TMosApplication::EditorTextsDigest() const
{
    std::size_t digest = 0;
    const auto mix = [&digest](std::size_t value) { digest = digest * 1000003u ^ value; };
    for (TMosUnit* unit : Units)
        if (TInlineCodeStore* store = unit->GetInlineCodeStore())
            mix(store->TextDigest());
    TFormDesignerService* service = GetFormDesignerService();
    if (!FormCache || !service)
        return digest;
    for (int i = 0; i < FormCache->GetCount(); ++i) {
        TMosUnit* unit = FormCache->GetUnitAt(i);
        CPanelcraft* designer = unit ? FormCache->GetDesigner(unit) : nullptr;
        TStringList lines;
        if (!designer || !service->GetInitCode(designer, unit->GetName(), &lines))
            continue;
        mix(std::hash<std::string>{}(unit->GetName()));
        for (int line = 0; line < lines.GetCount(); ++line)
            mix(std::hash<std::string>{}(lines.Get(line)));
    }
    return digest;
}

std::string TMosApplication::RemovedUnitName(const std::string& javaName) const
{
    const auto found = RemovedUnitNames.find(javaName);
    return found == RemovedUnitNames.end() ? std::string() : found->second;
}

std::vector<std::string> TMosApplication::RemovedUnitJavaNames() const
{
    std::vector<std::string> names;
    for (const auto& [javaName, name] : RemovedUnitNames)
        names.push_back(javaName);
    return names;
}

bool TMosApplication::ChangedSinceBuild() const
{
    return !Built || Changes != BuiltChanges || EditorTextsDigest() != BuiltTexts;
}

bool TMosApplication::IsModified() const
{
    return Flags.Test(apModified) || EditorTextsDigest() != StoredTexts;
}

void TMosApplication::MarkBuilt()
{
    Built = true;
    BuiltChanges = Changes;
    BuiltTexts = EditorTextsDigest();
}

void TMosApplication::Notify(int event, TMosUnit* unit)
{
    NoteChange();
    if (!NotifyOn)
        return;
    Listeners.Walk([&](TMosApplicationListener* listener) {
        if (listener->OnProjectEvent)
            listener->OnProjectEvent(listener->Owner, this, event, unit);
    });
}

void TMosApplication::ForwardUnitEvent(int event, TMosProcedure* procedure)
{
    NoteChange();
    if (!NotifyOn)
        return;
    Listeners.Walk([&](TMosApplicationListener* listener) {
        if (listener->OnUnitEvent)
            listener->OnUnitEvent(listener->Owner, this, event, procedure);
    });
}

std::string TMosApplication::NextFormName()
{
    for (int n = 0; n < UsedFormWords * 32; ++n) {
        TFlag& word = UsedForms[static_cast<size_t>(n / 32)];
        if (word.Test(n % 32))
            continue;
        word.Set(n % 32);
        return "VDForm " + Title + " " + std::to_string(n);
    }
    return {};
}
