#pragma once
// Code templates and auto-replace: a table of named bodies whose names are
// kept reversed in a keyword tree, so that the word before the caret is
// matched backwards when the activation key is pressed. Without a match
// the templates offer a popup list. The editor performs the replacement in
// its OnMacroFire handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "editor/engine/keywords.h"
#include "platform/rtl/stringlist.h"
#include "platform/win/virtualkeys.h"

class QListWidget;
class QPoint;
class QWidget;
class TTextStore;

struct TMacroData {
    std::string Description;
    std::string Body; // line breaks as single CRs
};

// What the macro engine asks of the editor that feeds it keys.
class TMacroEditor {
public:
    virtual ~TMacroEditor() = default;
    virtual const TTextStore& GetStore() const = 0;
    virtual TChRange GetSelection() const = 0;
    virtual void SetSelection(const TChRange& range) = 0;
    virtual bool IsWordStartChar(char c) const = 0;
    virtual bool IsWordChar(char c) const = 0;
    virtual bool GetHideSelection() const = 0;
    virtual void SetHideSelection(bool value) = 0;
    // Owner and parent of the popup list; nil: no popup.
    virtual QWidget* GetWidget() = 0;
    // EM_POSFROMCHAR: the top left of a character, in the editor's pixels.
    virtual QPoint PosFromChar(std::int32_t index) const = 0;
    virtual int GetLineHeight() const = 0;
    virtual void SetFocus() = 0;
};

using TMacroFireEvent = std::function<void(TObject* Sender, const std::string& TemplateName, std::string& Replacement)>;

class TMacroKeywords : public TKeywords {
public:
    TMacroKeywords();
    ~TMacroKeywords() override;
    std::string ClassName() const override { return "TMacroKeywords"; }

    void Reset();
    // A name is cut to 255 characters, the most its stream form holds.
    void AddMacro(const std::string& name, const std::string& description, bool caseSensitive, const std::string& body);
    void Invalidate();
    void ResetSeed(const std::string& text);
    virtual bool IsActivateKey(std::uint16_t key, TShiftState shift) const;
    // Whether a macro fired; Handled says whether the key is used up.
    bool KeyPressed(TMacroEditor* editor, std::uint16_t& key, bool& handled, TShiftState shift);
    void Detatching() {}
    // Closes the popup an editor opened or holds before that editor goes:
    // the popup's focus loss would call back into it.
    void EditorGoing(TMacroEditor* editor);

    // The popup list's handlers (also called by its event filter).
    void TemplateBoxExit();
    void TemplateBoxKeyDown(std::uint16_t key);
    void TemplateBoxKeyPress(char& key);
    void TemplateBoxSelect();
    void FireFromPopUp(int index);

    const TStringList* GetMacros() const { return Macros.get(); }
    const TMacroData* MacroData(int index) const;
    QListWidget* GetPopupBox() const;

    std::string TypedText;
    std::string CurrentWord;
    std::string Seed;
    TShortCut ActivateKey = ShortCut('J', ssCtrl);
    TMacroFireEvent OnMacroFire;
    TKeywordNode* SeedMatch = nullptr;
    std::int32_t MaxDescWidth = 0;
    std::int32_t MaxNameWidth = 0;
    std::uint8_t RecreatePopup = 1;
    std::uint8_t SavedHideSelection = 0;
    std::uint8_t Enabled = 1;
    std::uint8_t SwallowKey = 1;
    std::uint8_t IndentBody = 1;
    std::uint8_t CaretAtBar = 1;
    std::uint8_t PopupAllowed = 1;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TMacroKeywords>(); }
    void AddToTree(const std::string& name, bool caseSensitive, const TMacroData* data);
    void RemoveMacroEntry(const std::string& name);
    void OpenPopup();

    std::unique_ptr<TStringList> Macros; // objects: owned TMacroData
    TMacroEditor* Editor = nullptr;      // the editor of the current key
    QPointer<QListWidget> PopupBox;
    class TPopupFilter;
    std::unique_ptr<TPopupFilter> Filter;
};

class TCodeTemplates : public TMacroKeywords {
public:
    std::string ClassName() const override { return "TCodeTemplates"; }

    void Define(const std::string& name, const std::string& description, const std::string& body);
    void ChangeValue(const std::string& name, const std::string& description, const std::string& body)
    {
        Define(name, description, body);
    }
    void Remove(const std::string& name);
    virtual void Clear() { Reset(); }
    bool IsTemplateKnown(const std::string& name, std::string& body) const;
    bool GetIsEmpty() const { return !Macros; }
    void Assign(const TObject* source) override;
    void SaveToFile(const std::string& fileName) const;
    // EFOpenError for a missing file; a damaged one loads what it can.
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

    std::string Unused;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TCodeTemplates>(); }
};

class TAutoReplace : public TCodeTemplates {
public:
    TAutoReplace();
    std::string ClassName() const override { return "TAutoReplace"; }

    // ESyntaxMemo "Bad key specifier" for "\{" without "}".
    void SetActivateKeys(const std::string& text);
    bool IsActivateKey(std::uint16_t key, TShiftState shift) const override;
    static std::uint16_t TSM_ShortCut(std::uint16_t key, TShiftState shift);
    void AddEntry(const std::string& word, const std::string& replacement) { AddMacro(word, std::string(), false, replacement); }
    void Clear() override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

    std::string ActivateKeysText;
    std::vector<std::uint16_t> KeyCodes;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TAutoReplace>(); }
};

constexpr const char* DefaultAutoReplaceKeys = ";,:.=()[]\\{Return}\\{Tab}\\{Space}";
constexpr int SM_BAD_KEY_SPECIFIER = 4257;

// Makes the settings hold these classes for their macro tables and the
// highlighting script write into them. Linking this file installs them;
// the call is for a program that wants to say so.
void InstallMacroTables();
