#pragma once
// CPanelcraft: the window designer of one form unit as the IDE sees it. The
// property and event grids, the project's load and save, the Java builder's
// form initialisation and the designer's window messages all go through its
// virtual operations; the one real designer is the bridge to the Java
// designer class. The base keeps the form unit, follows event handlers that
// get a new name, and makes the member symbol of a new component.
// TVDJavaType and TVDEventInfo are the records in which a designer reports
// a component's properties and events to the grids.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/symboltable.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/stringlist.h"

class TMosProcedure;
class TMosUnit;
struct TMosUnitListener;
class TSymbol;

// A Java type name that names no type (empty, or only "[" characters).
KORVEX_EXCEPTION_CLASS(EJavaTypeNameError, Exception)

// One property's type and value. The record owns its enumeration list.
class TVDJavaType : public TObject {
public:
    // The program's type for a Java type name: the primitive names and
    // "java.lang.String" by their codes (long counts as int, double as
    // float), anything else a class whose leading "[" characters become
    // the array flag. Raises EJavaTypeNameError for a name without a type.
    static std::unique_ptr<TVDJavaType> FromJavaName(const std::string& javaName);

    std::string ClassName() const override { return "TVDJavaType"; }

    bool IsArray = false;
    std::uint8_t TypeCode = 0;
    std::string TypeName;
    std::string CurrentValue;
    std::unique_ptr<TStringList> EnumValues; // sorted; null when not enumerated
};

// One event of a component: its listener and the handler's parameters
// (scope 1; a returned value first, as "Result"). The record owns the table.
class TVDEventInfo : public TObject {
public:
    std::string ClassName() const override { return "TVDEventInfo"; }

    std::string Listener;
    std::unique_ptr<TSymbolTable> Parameters;
};

class CPanelcraft : public TObject {
public:
    // A designer without a form.
    CPanelcraft();
    // A designer of the form unit: it listens to the unit until either goes.
    explicit CPanelcraft(TMosUnit* unit);
    ~CPanelcraft() override;
    CPanelcraft(const CPanelcraft&) = delete;
    CPanelcraft& operator=(const CPanelcraft&) = delete;

    std::string ClassName() const override { return "CPanelcraft"; }

    // The virtual operations in the order of the designer interface.
    virtual std::string GetFormName() = 0;
    virtual void RenameComponentEventHandlers(const std::string& oldName, const std::string& newName) = 0;
    virtual void NewForm(const std::string& formName, bool withMainMenu, bool withStatusBar) = 0;
    virtual void SaveCurrentForm(const std::string& filePath, const std::string& formName) = 0;
    // The bytes the last SaveCurrentForm wrote for the form; false when the
    // designer cannot tell.
    virtual bool GetFormFileBytes(const std::string& formName, std::string* bytes)
    {
        (void)formName;
        (void)bytes;
        return false;
    }
    virtual void SetFormActive(const std::string& formName) = 0;
    virtual void ReshowPallete() = 0;
    virtual void SetLookAndFeel(int lookAndFeel);
    virtual void SetByteValue(const std::string& property, std::uint8_t value) = 0;
    virtual void SetCharValue(const std::string& property, char value) = 0;
    virtual void SetBoolValue(const std::string& property, bool value) = 0;
    virtual void SetShortValue(const std::string& property, std::int16_t value) = 0;
    virtual void SetIntValue(const std::string& property, std::int32_t value) = 0;
    // A Java long property, set from a 32-bit value.
    virtual void SetLongValue(const std::string& property, std::int32_t value) = 0;
    virtual void SetFloatValue(const std::string& property, float value) = 0;
    virtual void SetDoubleValue(const std::string& property, double value) = 0;
    virtual void SetStringValue(const std::string& property, const std::string& value) = 0;
    // The designer converts the text to the property's type.
    virtual void SetAsString(const std::string& property, const std::string& value) = 0;
    virtual void SetFormSize(std::int32_t width, std::int32_t height) = 0;
    virtual void SetFormPosition(std::int32_t left, std::int32_t top) = 0;
    // Shows the form's window with its inside's top-left corner there on the
    // screen; the form keeps its position (the IDE's placing is no edit).
    // A designer without windows does nothing.
    virtual void ShowFormAt(std::int32_t screenLeft, std::int32_t screenTop);
    // The form's window inside on the screen (left, top, width, height);
    // false while it is not shown, and for a designer without windows.
    virtual bool FormWindowInside(std::array<std::int32_t, 4>& inside);
    // The window system's window of the form's window; 0 while it is not
    // shown, and for a designer that cannot tell.
    virtual unsigned long FormWindowHandle();
    virtual bool SupportsCustomEditor(const std::string& property) = 0;
    virtual std::string GetActiveForm() = 0;
    virtual void SetProjectPath(const std::string& folder) = 0;
    // Empty when nothing is selected.
    virtual std::string GetSelectedName() = 0;
    // Cleared, then property names with TVDJavaType objects (the caller
    // frees the records); sets DefaultPropertyRow.
    virtual void GetProperties(TStringList* list) = 0;
    // Cleared, then event names with TVDEventInfo objects (the caller frees
    // the records); sets DefaultEventRow.
    virtual void GetEvents(TStringList* list) = 0;
    virtual std::unique_ptr<TStringList> GetCurrentTags(const std::string& property) = 0;
    virtual void InvokeClassPropertyEditor(const std::string& property, const std::string& typeName,
                                           const std::string& currentValue) = 0;
    virtual std::unique_ptr<TStringList> GetCurrentTabs() = 0;
    virtual void AddComponentToPallete(const std::string& tab, const std::string& className,
                                       const std::string& iconFile) = 0;
    // A new member of the form unit for a component placed on the form;
    // null without a unit. A name whose identifier is already a member
    // raises the container's duplicate-node error and adds nothing.
    virtual TSymbol* AddComponent(void* component, const std::string& componentName,
                                  const std::string& className);
    virtual void DeleteComponent(const std::string& componentName) = 0;
    // Deletes the selected control as the Delete key in the form's window
    // does (asking first where the program uses it); nothing for a
    // designer without windows or controls.
    virtual void DeleteSelection() {}
    // 0 done or nothing to do, 1 busy, 255 name taken, FormNameRefused
    // when the selection is the form and its unit's project refuses the
    // name (RenameForm); the form keeps its name.
    static constexpr int FormNameRefused = 2;
    virtual int RenameSelection(const std::string& newName) = 0;
    virtual void RemoveComponent(void* component) = 0;
    virtual void RenameComponent(void* component, const std::string& componentName,
                                 const std::string& className) = 0;
    virtual void UpdateAllSymbols() = 0;
    // Cleared, then the Java lines that build the form.
    virtual void GetInitCode(const std::string& formName, TStringList* list) = 0;
    virtual TMosProcedure* AttachEventHandler(const std::string& eventName, const std::string& handlerName,
                                              const symbol_list& parameters, const std::string& caption) = 0;
    virtual TMosProcedure* GetSelectedEventHandler(const std::string& eventName,
                                                   const std::string& parameterTypes) = 0;

    // Renames the form unit and its class through its project; false when
    // there is no unit or project, or the project refuses the name.
    bool RenameForm(const std::string& newName);
    // The last member of the unit of that class whose caption is the
    // component name, or null.
    TSymbol* FindComponentSymbol(const std::string& componentName, const std::string& className) const;

    TMosUnit* GetUnit() const { return Unit; }
    std::int32_t GetDefaultEventRow() const { return DefaultEventRow; }
    std::int32_t GetDefaultPropertyRow() const { return DefaultPropertyRow; }
    const std::string& GetPreviousName() const { return PreviousName; }

protected:
    std::int32_t DefaultEventRow = 0;
    std::int32_t DefaultPropertyRow = 0;
    std::string PreviousName;

private:
    void OnUnitEvent(int event, TMosProcedure* procedure);

    TMosUnit* Unit = nullptr;
    std::unique_ptr<TMosUnitListener> UnitListener;
};

// How the main window makes its designers, so that a window not about the
// designer needs no Java machine. The Java bridge installs its factory with
// the form designer service; an empty slot means there is no designer.
// Both raise Exception with the reason when no designer can be made.
struct TPanelcraftFactory {
    // The designer without a form, which owns the palette.
    std::function<std::unique_ptr<CPanelcraft>()> CreateDefault;
    // A new form of the unit; with startForm the form is made at once.
    std::function<std::unique_ptr<CPanelcraft>(const std::string& formName, TMosUnit* unit, bool startForm)>
        CreateForm;
};
// An empty factory removes the one installed.
void SetPanelcraftFactory(TPanelcraftFactory factory);
// The installed factory; its members are empty when none is.
const TPanelcraftFactory& GetPanelcraftFactory();
