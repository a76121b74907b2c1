#include "model/mainaccessors.h"

namespace {

TMainWindowProvider*& Provider()
{
    static TMainWindowProvider* provider = nullptr;
    return provider;
}

// Forwards to the provider, or gives the absent answer.
template <typename R, typename Call>
R Ask(Call call, R absent)
{
    TMainWindowProvider* provider = Provider();
    return provider ? call(*provider) : absent;
}

} // namespace

void SetMainWindowProvider(TMainWindowProvider* provider) { Provider() = provider; }
TMainWindowProvider* GetMainWindowProvider() { return Provider(); }

TfrmMain* GetMainForm() { return Ask<TfrmMain*>([](auto& p) { return p.GetMainForm(); }, nullptr); }
QWidget* GetMainFormWidget()
{
    return Ask<QWidget*>([](auto& p) { return p.GetMainFormWidget(); }, nullptr);
}
TMosApplication* GetCurrentApp() { return Ask<TMosApplication*>([](auto& p) { return p.GetCurrentApp(); }, nullptr); }
TMosUnit* GetCurrentUnit() { return Ask<TMosUnit*>([](auto& p) { return p.GetCurrentUnit(); }, nullptr); }
TMosProcedure* GetCurrentProc() { return Ask<TMosProcedure*>([](auto& p) { return p.GetCurrentProc(); }, nullptr); }
VDFlowChart* GetCurrentChart() { return Ask<VDFlowChart*>([](auto& p) { return p.GetCurrentChart(); }, nullptr); }
TClassRegistry* GetClassRegistry()
{
    return Ask<TClassRegistry*>([](auto& p) { return p.GetClassRegistry(); }, nullptr);
}
TClassLookup* GetClassLookup() { return Ask<TClassLookup*>([](auto& p) { return p.GetClassLookup(); }, nullptr); }
TIconList* GetIconList() { return Ask<TIconList*>([](auto& p) { return p.GetIconList(); }, nullptr); }
TSymbolTable* GetCurrentLocals()
{
    return Ask<TSymbolTable*>([](auto& p) { return p.GetCurrentLocals(); }, nullptr);
}
TSymbolTable* GetCurrentGlobals()
{
    return Ask<TSymbolTable*>([](auto& p) { return p.GetCurrentGlobals(); }, nullptr);
}

void AddProcedureToCurrentUnit()
{
    if (TMainWindowProvider* p = Provider())
        p->AddProcedureToCurrentUnit();
}

void OpenProcedurePage(TMosProcedure* procedure)
{
    if (TMainWindowProvider* p = Provider())
        p->OpenProcedurePage(procedure);
}

void OpenInlineCodePage(VDInlineCode* code)
{
    if (TMainWindowProvider* p = Provider())
        p->OpenInlineCodePage(code);
}

void UpdateAllInsertionEnabled()
{
    if (TMainWindowProvider* p = Provider())
        p->UpdateAllInsertionEnabled();
}

void CloseChart(VDFlowChart* chart)
{
    if (TMainWindowProvider* p = Provider())
        p->CloseChart(chart);
}
