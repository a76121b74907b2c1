#pragma once
// What the project asks of the subsystems above it: the embedded Java
// machine's system properties, the window designers of form units (and the
// form cache that holds them), and the Java generator. Each is installed at
// start-up by its subsystem and removed at shut-down; until then the
// project does without: no property is set, form files are neither read
// nor written, and Java generation reports that it is not available.
#include <functional>
#include <map>
#include <string>
#include <vector>

class CJavaPanelcraft;
class TMosUnit;
class VDApplicationBuilder;

// VDSystem::SetProperty: every backslash of the value becomes "/".
using TSystemPropertySetter = std::function<void(const std::string& name, const std::string& value)>;
void SetSystemPropertySetter(TSystemPropertySetter setter);
void SetJavaSystemProperty(const std::string& name, const std::string& value);

// The window designers (CJavaPanelcraft) as the project uses them.
class TFormDesignerService {
public:
    virtual ~TFormDesignerService() = default;
    // LoadJavaPanelcraft: a designer whose form is read from the form file;
    // failures raise.
    virtual CJavaPanelcraft* LoadJavaPanelcraft(const std::string& formFile, TMosUnit* unit) = 0;
    virtual void SaveCurrentForm(CJavaPanelcraft* designer, const std::string& formFile,
                                 const std::string& formName) = 0;
    virtual void UpdateAllSymbols(CJavaPanelcraft* designer) = 0;
    virtual void RenameComponent(CJavaPanelcraft* designer, void* object, const std::string& componentName,
                                 const std::string& className) = 0;
    virtual void FreeDesigner(CJavaPanelcraft* designer) = 0;
};
// Null removes it.
void SetFormDesignerService(TFormDesignerService* service);
TFormDesignerService* GetFormDesignerService();

// The project's form units and their designers, which it owns.
class VDFormCache {
public:
    VDFormCache() = default;
    ~VDFormCache();
    VDFormCache(const VDFormCache&) = delete;
    VDFormCache& operator=(const VDFormCache&) = delete;

    CJavaPanelcraft* GetDesigner(TMosUnit* unit) const;
    // Inserts or replaces (a replaced designer is freed).
    void SetDesigner(TMosUnit* unit, CJavaPanelcraft* designer);
    TMosUnit* GetUnitAt(int index) const;
    int GetCount() const { return static_cast<int>(Units.size()); }

private:
    std::vector<TMosUnit*> Units; // in the order first set
    std::map<TMosUnit*, CJavaPanelcraft*> Designers;
};

// VDApplicationBuilder::BuildUnit (unit, code-template kind).
using TBuildUnitCall = std::function<void(VDApplicationBuilder* builder, TMosUnit* unit, int codeTemplateKind)>;
void SetBuildUnitCall(TBuildUnitCall call);
const TBuildUnitCall& GetBuildUnitCall();
