#pragma once
// What the project asks of the subsystems above it: the embedded Java
// machine's system properties, the window designers of form units (held by
// the form cache, model/formcachebase.h), and the Java generator. Each is
// installed at start-up by its subsystem and removed at shut-down; until
// then the project does without: no property is set, form files are
// neither read nor written, and Java generation reports that it is not
// available.
#include <functional>
#include <string>

class CPanelcraft;
class TMosUnit;
class TStringList;
class TStrings;
class VDApplicationBuilder;

// VDSystem::SetProperty: every backslash of the value becomes "/".
using TSystemPropertySetter = std::function<void(const std::string& name, const std::string& value)>;
void SetSystemPropertySetter(TSystemPropertySetter setter);
void SetJavaSystemProperty(const std::string& name, const std::string& value);

// The window designers as the project uses them (the designer is the
// Java designer's bridge; the form cache frees it).
class TFormDesignerService {
public:
    virtual ~TFormDesignerService() = default;
    // LoadJavaPanelcraft: a new designer whose form is read from the form
    // file; failures raise.
    virtual CPanelcraft* LoadJavaPanelcraft(const std::string& formFile, TMosUnit* unit) = 0;
    // Raises, naming the file, when the designer could not write it.
    virtual void SaveCurrentForm(CPanelcraft* designer, const std::string& formFile,
                                 const std::string& formName) = 0;
    // The bytes the last SaveCurrentForm wrote for the form, by which the
    // save judges the file whole; false when the designer cannot tell.
    virtual bool GetFormFileBytes(CPanelcraft* designer, const std::string& formName, std::string* bytes)
    {
        (void)designer;
        (void)formName;
        (void)bytes;
        return false;
    }
    virtual void UpdateAllSymbols(CPanelcraft* designer) = 0;
    virtual void RenameComponent(CPanelcraft* designer, void* object, const std::string& componentName,
                                 const std::string& className) = 0;
    // The Java lines that build the form, into lines (cleared first); false
    // when the designer cannot give them.
    virtual bool GetInitCode(CPanelcraft* designer, const std::string& formName, TStringList* lines)
    {
        (void)designer;
        (void)formName;
        (void)lines;
        return false;
    }
};
// Null removes it.
void SetFormDesignerService(TFormDesignerService* service);
TFormDesignerService* GetFormDesignerService();

// VDApplicationBuilder::BuildUnit (unit, code-template kind): false when the
// unit's Java could not be made whole, with the reason added to the log.
// Called on several threads at once for different units; the builder gives
// the settings only (it may be null).
using TBuildUnitCall =
    std::function<bool(VDApplicationBuilder* builder, TMosUnit* unit, int codeTemplateKind, TStrings* log)>;
void SetBuildUnitCall(TBuildUnitCall call);
const TBuildUnitCall& GetBuildUnitCall();
