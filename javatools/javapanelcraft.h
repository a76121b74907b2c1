#pragma once
// CJavaPanelcraft: the window designer as the Java designer class in the
// embedded machine. Every operation looks its Java method up at the call,
// so an older designer class without a method makes that operation do
// nothing; each call runs in its own local frame and leaves no Java
// exception pending. The designer object is a global reference.
#include <jni.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "javatools/panelcraft.h"

class TMosUnit;
class VDOptions;

class CJavaPanelcraft : public CPanelcraft {
public:
    // Without a form: the default designer that shows the palette. Raises
    // Exception with the reason when the Java side cannot be made.
    CJavaPanelcraft();
    // A new form of the unit; with startForm the form is made at once,
    // otherwise the caller calls NewForm with its own options.
    CJavaPanelcraft(const std::string& formName, TMosUnit* unit, bool startForm);
    // A stored form of the unit; a form the designer cannot read is logged,
    // the designer is still made.
    CJavaPanelcraft(TMosUnit* unit, const std::string& formFile);
    ~CJavaPanelcraft() override;

    std::string ClassName() const override { return "CJavaPanelcraft"; }

    std::string GetFormName() override;
    void RenameComponentEventHandlers(const std::string& oldName, const std::string& newName) override;
    void NewForm(const std::string& formName, bool withMainMenu, bool withStatusBar) override;
    // Raises, naming the file, when the designer could not write it.
    void SaveCurrentForm(const std::string& filePath, const std::string& formName) override;
    bool GetFormFileBytes(const std::string& formName, std::string* bytes) override;
    void SetFormActive(const std::string& formName) override;
    void ReshowPallete() override;
    void SetLookAndFeel(int lookAndFeel) override;
    void SetByteValue(const std::string& property, std::uint8_t value) override;
    // Every code 0-255 reaches Java as the same Unicode code point.
    void SetCharValue(const std::string& property, char value) override;
    void SetBoolValue(const std::string& property, bool value) override;
    void SetShortValue(const std::string& property, std::int16_t value) override;
    void SetIntValue(const std::string& property, std::int32_t value) override;
    void SetLongValue(const std::string& property, std::int32_t value) override;
    void SetFloatValue(const std::string& property, float value) override;
    void SetDoubleValue(const std::string& property, double value) override;
    void SetStringValue(const std::string& property, const std::string& value) override;
    void SetAsString(const std::string& property, const std::string& value) override;
    void SetFormSize(std::int32_t width, std::int32_t height) override;
    void SetFormPosition(std::int32_t left, std::int32_t top) override;
    void ShowFormAt(std::int32_t screenLeft, std::int32_t screenTop) override;
    bool FormWindowInside(std::array<std::int32_t, 4>& inside) override;
    unsigned long FormWindowHandle() override;
    bool SupportsCustomEditor(const std::string& property) override;
    std::string GetActiveForm() override;
    void SetProjectPath(const std::string& folder) override;
    std::string GetSelectedName() override;
    void GetProperties(TStringList* list) override;
    void GetEvents(TStringList* list) override;
    std::unique_ptr<TStringList> GetCurrentTags(const std::string& property) override;
    void InvokeClassPropertyEditor(const std::string& property, const std::string& typeName,
                                   const std::string& currentValue) override;
    std::unique_ptr<TStringList> GetCurrentTabs() override;
    void AddComponentToPallete(const std::string& tab, const std::string& className,
                               const std::string& iconFile) override;
    // The member symbol, also mapped when the designer gave its object.
    TSymbol* AddComponent(void* component, const std::string& componentName,
                          const std::string& className) override;
    // Forgets the component; its member symbol stays in the unit.
    void DeleteComponent(const std::string& componentName) override;
    void DeleteSelection() override;
    // 0 done or nothing to do, 1 busy, 255 name taken (by another
    // component, or by another member of the unit).
    int RenameSelection(const std::string& newName) override;
    // component: the Java component object; its member symbol goes.
    void RemoveComponent(void* component) override;
    void RenameComponent(void* component, const std::string& componentName, const std::string& className) override;
    void UpdateAllSymbols() override;
    void GetInitCode(const std::string& formName, TStringList* list) override;
    // The selection's event handled by the procedure of that name, made
    // (or the current handler renamed) when there is none; null for an
    // empty name or a procedure that returns a value (nothing changes then).
    TMosProcedure* AttachEventHandler(const std::string& eventName, const std::string& handlerName,
                                      const symbol_list& parameters, const std::string& caption) override;
    TMosProcedure* GetSelectedEventHandler(const std::string& eventName, const std::string& parameterTypes) override;

    // The procedure handling the event of the named component, or null.
    TMosProcedure* GetSelectedEventHandler(const std::string& componentName, const std::string& eventName,
                                           const std::string& parameterTypes);
    // The events of one named component.
    void GetEvents(const std::string& componentName, TStringList* list);
    // The designer's uses of the procedures that handle the component's
    // events: recorded as the designer names them now, released as they
    // were recorded (the designer may already have forgotten them).
    void RecordHandlerUses(TSymbol* component);
    void ReleaseHandlerUses(TSymbol* component);
    // The uses this designer holds of the procedure for handled events.
    int HandlerUseCount(const TMosProcedure* procedure) const;
    bool IsBusy() const { return Busy != 0; }
    // The mapped member symbol of a component name, or null.
    TSymbol* MappedComponent(const std::string& componentName) const;
    // The designer object (a global reference, owned by the bridge).
    jobject GetDesignerObject() const { return Designer; }

private:
    void BindMachine(bool check);
    void FindDesignerClass(bool check);
    void CreateDesigner();
    void StartForm(const std::string& formName, bool startForm);
    void ReleaseJava();
    int RenameSelectionTo(const std::string& newName);
    // Maps the identifier to the member with this designer's use; false
    // when it was mapped to that member already.
    bool Bind(const std::string& identifier, TSymbol* symbol);
    TMosProcedure* HandlerProcedure(const std::string& handlerName, const std::string& parameterTypes) const;
    TMosProcedure* CreateHandler(const std::string& handlerName, const std::string& caption,
                                 const symbol_list& parameters);
    void HoldHandler(const std::string& component, const std::string& eventName, TMosProcedure* procedure);
    void DropHandler(const std::string& component, const std::string& eventName);
    void MoveHandlerUses(const std::string& oldComponent, const std::string& newComponent);
    // The method of the designer class, or null (nothing left pending).
    jmethodID Method(const char* name, const char* signature);
    jmethodID StaticMethod(const char* name, const char* signature);
    // True when the last call left an exception; message is its text.
    bool TakeJavaError(std::string* message = nullptr);
    void LogJavaError();
    bool IsLayoutManager(jstring typeName);
    jstring JText(const std::string& text);
    std::string Text(jstring string);
    void CallVoid(bool logErrors, const char* name, const char* signature, ...);
    void AddEvents(jobjectArray events, TStringList* list);
    std::unique_ptr<TStringList> StringArrayList(jobjectArray array, bool sorted);

    JavaVM* VM = nullptr;
    JNIEnv* Env = nullptr;
    VDOptions* Options = nullptr;
    jobject Designer = nullptr;   // global reference
    jclass DesignerClass = nullptr; // global reference
    std::uint8_t Busy = 0;
    // Component identifier to its member symbol (the unit owns the symbols).
    std::map<std::string, TSymbol*> Components;
    // (component identifier, event name) to the handler whose use this
    // designer holds: only uses it holds are ever withdrawn.
    std::map<std::pair<std::string, std::string>, TMosProcedure*> HandlerUses;
};

std::unique_ptr<CJavaPanelcraft> CreateJavaPanelcraft();
std::unique_ptr<CJavaPanelcraft> NewJavaPanelcraft(const std::string& formName, TMosUnit* unit, bool startForm);
std::unique_ptr<CJavaPanelcraft> LoadJavaPanelcraft(const std::string& formFile, TMosUnit* unit);

// The project's form designers through this bridge; the main routine
// installs it at start-up and removes it at shut-down.
void InstallJavaFormDesignerService();
void RemoveJavaFormDesignerService();
