#pragma once
// The main window's single objects as free functions. The main window
// installs itself as the provider when it is created and removes itself
// when it goes; before that every accessor answers null or does nothing.
class TClassLookup;
class TClassRegistry;
class TIconList;
class TMosApplication;
class TMosProcedure;
class TMosUnit;
class TSymbolTable;
class TfrmMain;
class VDFlowChart;
class VDInlineCode;
class QWidget;

class TMainWindowProvider {
public:
    virtual ~TMainWindowProvider() = default;

    virtual TfrmMain* GetMainForm() { return nullptr; }
    // The same window as a widget, the owner of the forms the model shows.
    virtual QWidget* GetMainFormWidget() { return nullptr; }
    virtual TMosApplication* GetCurrentApp() { return nullptr; }
    virtual TMosUnit* GetCurrentUnit() { return nullptr; }
    virtual TMosProcedure* GetCurrentProc() { return nullptr; }
    virtual VDFlowChart* GetCurrentChart() { return nullptr; }
    virtual TClassRegistry* GetClassRegistry() { return nullptr; }
    // The same registry, as the model asks of it.
    virtual TClassLookup* GetClassLookup() { return nullptr; }
    virtual TIconList* GetIconList() { return nullptr; }
    virtual TSymbolTable* GetCurrentLocals() { return nullptr; }
    virtual TSymbolTable* GetCurrentGlobals() { return nullptr; }
    virtual void AddProcedureToCurrentUnit() {}
    virtual void OpenProcedurePage(TMosProcedure*) {}
    virtual void OpenInlineCodePage(VDInlineCode*) {}
    virtual void UpdateAllInsertionEnabled() {}
    virtual void CloseChart(VDFlowChart*) {}
};

// Null removes the provider.
void SetMainWindowProvider(TMainWindowProvider* provider);
TMainWindowProvider* GetMainWindowProvider();

TfrmMain* GetMainForm();
QWidget* GetMainFormWidget();
TMosApplication* GetCurrentApp();
TMosUnit* GetCurrentUnit();
TMosProcedure* GetCurrentProc();
VDFlowChart* GetCurrentChart();
TClassRegistry* GetClassRegistry();
TClassLookup* GetClassLookup();
TIconList* GetIconList();
TSymbolTable* GetCurrentLocals();
TSymbolTable* GetCurrentGlobals();
void AddProcedureToCurrentUnit();
void OpenProcedurePage(TMosProcedure* procedure);
void OpenInlineCodePage(VDInlineCode* code);
void UpdateAllInsertionEnabled();
void CloseChart(VDFlowChart* chart);
