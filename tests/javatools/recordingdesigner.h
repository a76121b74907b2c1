#pragma once
// A window designer that answers every operation with nothing and writes
// what reaches it into a log the test keeps: event-handler renames as
// "rename A B", and its own end as "free <name>", with " unit gone" when
// its unit announced its destruction first.
#include <string>
#include <vector>

#include "javatools/panelcraft.h"

class TRecordingDesigner : public CPanelcraft {
public:
    TRecordingDesigner(TMosUnit* unit, std::string name, std::vector<std::string>& log)
        : CPanelcraft(unit), Name(std::move(name)), Log(log)
    {
    }
    ~TRecordingDesigner() override { Log.push_back("free " + Name + (GetUnit() ? "" : " unit gone")); }

    void RenameComponentEventHandlers(const std::string& oldName, const std::string& newName) override
    {
        Log.push_back("rename " + oldName + " " + newName);
    }

    std::string GetFormName() override { return Name; }
    void NewForm(const std::string&, bool, bool) override {}
    void SaveCurrentForm(const std::string&, const std::string&) override {}
    void SetFormActive(const std::string&) override {}
    void ReshowPallete() override {}
    void SetByteValue(const std::string&, std::uint8_t) override {}
    void SetCharValue(const std::string&, char) override {}
    void SetBoolValue(const std::string&, bool) override {}
    void SetShortValue(const std::string&, std::int16_t) override {}
    void SetIntValue(const std::string&, std::int32_t) override {}
    void SetLongValue(const std::string&, std::int32_t) override {}
    void SetFloatValue(const std::string&, float) override {}
    void SetDoubleValue(const std::string&, double) override {}
    void SetStringValue(const std::string&, const std::string&) override {}
    void SetAsString(const std::string&, const std::string&) override {}
    void SetFormSize(std::int32_t, std::int32_t) override {}
    void SetFormPosition(std::int32_t, std::int32_t) override {}
    bool SupportsCustomEditor(const std::string&) override { return false; }
    std::string GetActiveForm() override { return Name; }
    void SetProjectPath(const std::string&) override {}
    std::string GetSelectedName() override { return {}; }
    void GetProperties(TStringList* list) override { list->Clear(); }
    void GetEvents(TStringList* list) override { list->Clear(); }
    std::unique_ptr<TStringList> GetCurrentTags(const std::string&) override { return nullptr; }
    void InvokeClassPropertyEditor(const std::string&, const std::string&, const std::string&) override {}
    std::unique_ptr<TStringList> GetCurrentTabs() override { return nullptr; }
    void AddComponentToPallete(const std::string&, const std::string&, const std::string&) override {}
    void DeleteComponent(const std::string&) override {}
    int RenameSelection(const std::string&) override { return 0; }
    void RemoveComponent(void*) override {}
    void RenameComponent(void*, const std::string&, const std::string&) override {}
    void UpdateAllSymbols() override {}
    void GetInitCode(const std::string&, TStringList* list) override { list->Clear(); }
    TMosProcedure* AttachEventHandler(const std::string&, const std::string&, const symbol_list&,
                                      const std::string&) override
    {
        return nullptr;
    }
    TMosProcedure* GetSelectedEventHandler(const std::string&, const std::string&) override { return nullptr; }

private:
    std::string Name;
    std::vector<std::string>& Log;
};
