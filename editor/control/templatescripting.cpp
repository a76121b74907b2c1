#include "editor/control/templatescripting.h"

#include "editor/control/codetemplates.h"
#include "editor/engine/smsettings.h"
#include "editor/engine/syntaxmemoparser.h"
#include "platform/rtl/stream.h"

namespace {

template <class T>
T& TableOf(std::unique_ptr<TSM_Base>& table)
{
    if (auto* t = dynamic_cast<T*>(table.get()))
        return *t;
    auto fresh = std::make_unique<T>();
    if (table) {
        TMemoryStream s;
        table->SaveToStream(s);
        s.SetPosition(0);
        try {
            fresh->LoadFromStream(s);
        } catch (const Exception&) {
            fresh = std::make_unique<T>(); // a form that does not read: an empty table
        }
    }
    T& result = *fresh;
    table = std::move(fresh);
    return result;
}

class TTemplateScripting : public TSM_MacroTableScripting {
public:
    void ClearAutoReplace(TSM_Settings& settings) override { AutoReplaceOf(settings).Reset(); }
    void AddAutoReplace(TSM_Settings& settings, const std::string& from, const std::string& to) override
    {
        AutoReplaceOf(settings).AddEntry(from, to);
    }
    void SetActivateKeys(TSM_Settings& settings, const std::string& keys) override
    {
        AutoReplaceOf(settings).SetActivateKeys(keys);
    }
    void ResetTemplates(TSM_Settings& settings) override { CodeTemplatesOf(settings).Reset(); }
    void AddTemplate(TSM_Settings& settings, const std::string& name, const std::string& description,
                     const std::string& body) override
    {
        CodeTemplatesOf(settings).Define(name, description, body);
    }
    void SetTemplateHotKey(TSM_Settings& settings, TShortCut key) override { CodeTemplatesOf(settings).ActivateKey = key; }
};

} // namespace

TAutoReplace& AutoReplaceOf(TSM_Settings& settings) { return TableOf<TAutoReplace>(settings.AutoReplace); }

TCodeTemplates& CodeTemplatesOf(TSM_Settings& settings) { return TableOf<TCodeTemplates>(settings.CodeTemplates); }

void InstallTemplateScripting()
{
    static TTemplateScripting scripting;
    TSyntaxMemoParser::SetMacroTableScripting(&scripting);
}
