#include "editor/control/codetemplates.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "editor/engine/shortcuttext.h"
#include "editor/engine/smsettings.h"
#include "editor/control/templatescripting.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/stream.h"

namespace {

void EnsureApplication()
{
    if (qApp)
        return;
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// An editor stand-in: a document with a caret, a widget for the popup, and
// the replacement the editor's OnMacroFire handler makes.
struct TTemplateEditor : TMacroEditor {
    TTextStore Store;
    TChRange Selection;
    bool HideSelection = true;
    std::unique_ptr<QWidget> Widget;
    int Focused = 0;

    const TTextStore& GetStore() const override { return Store; }
    TChRange GetSelection() const override { return Selection; }
    void SetSelection(const TChRange& range) override { Selection = range; }
    bool IsWordStartChar(char c) const override { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    bool IsWordChar(char c) const override { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    bool GetHideSelection() const override { return HideSelection; }
    void SetHideSelection(bool value) override { HideSelection = value; }
    QWidget* GetWidget() override { return Widget.get(); }
    QPoint PosFromChar(std::int32_t index) const override { return {index * 7, 0}; }
    int GetLineHeight() const override { return 14; }
    void SetFocus() override { ++Focused; }

    void Type(const std::string& text)
    {
        Store.InsertText(Selection.End, text.c_str());
        Selection.Start = Selection.End = Selection.End + static_cast<std::int32_t>(text.size());
    }
    // Replaces the typed name (or the selection) by the body.
    void Replace(const std::string& name, const std::string& body)
    {
        TChRange r{Selection.End - static_cast<std::int32_t>(name.size()), Selection.End};
        if (name.empty())
            r = Selection;
        Selection = Store.ReplaceText(r, body.c_str());
    }
    std::string Text() const { return Store.GetText(0, Store.GetNumChars()); }
};

struct TempDir {
    std::filesystem::path Path;
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = std::filesystem::temp_directory_path() /
               ("korvex-tpl-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Path);
    }
    ~TempDir() { std::filesystem::remove_all(Path); }
    std::string File(const std::string& name, const std::string& contents = std::string()) const
    {
        const auto p = (Path / name).string();
        if (!contents.empty())
            std::ofstream(p, std::ios::binary) << contents;
        return p;
    }
};

std::string Bytes(TStream& s)
{
    auto& m = static_cast<TMemoryStream&>(s);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

} // namespace

TEST(ShortCutText, NamesAndScans)
{
    EXPECT_EQ(ShortCutToText(ShortCut('J', ssCtrl)), "Ctrl+J");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F3, ssShift | ssAlt)), "Shift+Alt+F3");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_SPACE, ssCtrl)), "Ctrl+Space");
    EXPECT_EQ(TextToShortCut("ctrl+j"), ShortCut('J', ssCtrl));
    EXPECT_EQ(TextToShortCut("Shift+Alt+F3"), ShortCut(VK_F3, ssShift | ssAlt));
    EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
    EXPECT_EQ(VkKeyScan(';'), VK_OEM_1);
    EXPECT_EQ(VkKeyScan(':'), 0x100 | VK_OEM_1);
    EXPECT_EQ(VkKeyScan('('), 0x100 | '9');
    EXPECT_EQ(VkKeyScan('a'), 'A');
    EXPECT_EQ(VkKeyScan('\x01'), -1);
}

TEST(CodeTemplates, TemplateFiresWithTheTypedNameAndSwallowsTheKey)
{
    EnsureApplication();
    TCodeTemplates t;
    t.Define("for", "for loop", "for (|;;) {\r\n}");
    TTemplateEditor ed;
    std::vector<std::string> names;
    t.OnMacroFire = [&](TObject* sender, const std::string& name, std::string& replacement) {
        EXPECT_EQ(sender, &t);
        names.push_back(name);
        ed.Replace(name, replacement);
    };
    ed.Type("x = 1;\rFor");
    std::uint16_t key = 'J';
    bool handled = false;
    EXPECT_TRUE(t.KeyPressed(&ed, key, handled, ssCtrl));
    EXPECT_TRUE(handled);
    EXPECT_EQ(names, (std::vector<std::string>{"For"}));
    EXPECT_EQ(ed.Text(), "x = 1;\rfor (|;;) {\r}");

    key = 'K'; // not the activation key: nothing happens
    EXPECT_FALSE(t.KeyPressed(&ed, key, handled, ssCtrl));
    EXPECT_FALSE(t.KeyPressed(nullptr, key, handled, ssCtrl));
}

TEST(CodeTemplates, APartialWordOpensThePopupWithItSelected)
{
    EnsureApplication();
    TCodeTemplates t;
    t.Define("while", "while loop", "while () {}");
    t.Define("for", "for loop", "for (;;) {}");
    t.Define("fork", "", "fork();");
    TTemplateEditor ed;
    ed.Widget = std::make_unique<QWidget>();
    ed.Widget->resize(400, 300);
    std::vector<std::string> fired;
    t.OnMacroFire = [&](TObject*, const std::string& name, std::string& replacement) {
        fired.push_back(name);
        ed.Replace(name, replacement);
    };
    ed.Type("int fo");
    std::uint16_t key = 'J';
    bool handled = true;
    EXPECT_FALSE(t.KeyPressed(&ed, key, handled, ssCtrl));
    EXPECT_FALSE(handled);
    EXPECT_EQ(t.CurrentWord, "fo");
    EXPECT_EQ(ed.Selection, (TChRange{4, 6})); // the word stays visible, selected
    EXPECT_FALSE(ed.HideSelection);
    QListWidget* box = t.GetPopupBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), ed.Widget.get());
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->item(0)->text().toStdString(), "for loop\tfor");
    EXPECT_EQ(box->item(1)->text().toStdString(), "\tfork");
    EXPECT_EQ(box->currentRow(), 0);

    // Typing in the list: f, o, r, k narrows; a letter matching nothing
    // starts again with that letter.
    for (const char c : std::string("fork")) {
        char k = c;
        t.TemplateBoxKeyPress(k);
        EXPECT_EQ(k, 0);
    }
    EXPECT_EQ(box->currentRow(), 1);
    char w = 'w';
    t.TemplateBoxKeyPress(w);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(box->currentRow(), 2);
    EXPECT_EQ(t.TypedText, "w");

    t.TemplateBoxKeyDown(VK_RETURN);
    EXPECT_EQ(fired, (std::vector<std::string>{""}));
    // "fo" is not part of "while": the typed word stays and the body follows.
    EXPECT_EQ(ed.Text(), "int fowhile () {}");
}

TEST(CodeTemplates, AutoReplaceFiresOnItsKeysAndLetsTheKeyThrough)
{
    TAutoReplace a;
    a.AddEntry("teh", "the");
    TTemplateEditor ed;
    a.OnMacroFire = [&](TObject*, const std::string& name, std::string& replacement) { ed.Replace(name, replacement); };
    ed.Type("see teh");
    std::uint16_t key = VK_SPACE;
    bool handled = true;
    EXPECT_TRUE(a.KeyPressed(&ed, key, handled, 0));
    EXPECT_FALSE(handled); // the space is typed after the replacement
    ed.Type(" ");
    EXPECT_EQ(ed.Text(), "see the ");
    key = 'J';
    EXPECT_FALSE(a.KeyPressed(&ed, key, handled, ssCtrl));
    ed.Type("teh");
    key = VK_OEM_1; // ':' is Shift and the ';' key
    EXPECT_TRUE(a.KeyPressed(&ed, key, handled, ssShift));
    EXPECT_EQ(ed.Text(), "see the the");
}

TEST(CodeTemplates, ActivationKeyText)
{
    TAutoReplace a;
    const std::vector<std::uint16_t> defaults = {VK_OEM_1,       VK_OEM_COMMA, 0x100 | VK_OEM_1, VK_OEM_PERIOD,
                                                 VK_OEM_PLUS,    0x100 | '9',  0x100 | '0',      VK_OEM_4,
                                                 VK_OEM_6,       13,           9,                32};
    EXPECT_EQ(a.KeyCodes, defaults);
    a.SetActivateKeys("\\n\\R\\{F5}\\{page-down}\\{nosuchkey}\\;\\:x");
    EXPECT_EQ(a.KeyCodes, (std::vector<std::uint16_t>{13, 116, 34, 0, VK_OEM_1, 'X'}));
    try {
        a.SetActivateKeys("ab\\{Return");
        FAIL();
    } catch (const ESyntaxMemo& e) {
        EXPECT_STREQ(e.what(), "Bad key specifier");
    }
    EXPECT_EQ(a.ActivateKeysText, "\\n\\R\\{F5}\\{page-down}\\{nosuchkey}\\;\\:x");
    EXPECT_EQ(TAutoReplace::TSM_ShortCut(300, 0), 0);
    EXPECT_EQ(TAutoReplace::TSM_ShortCut('A', ssShift | ssAlt), 'A' + 256 + 1024);
    a.SetActivateKeys("");
    std::uint16_t key = VK_SPACE;
    EXPECT_FALSE(a.IsActivateKey(key, 0));
}

TEST(CodeTemplates, ReplacingAMacroAndRemovingOne)
{
    TCodeTemplates t;
    t.Define("alpha", "", "one");
    t.Define("beta", "", "two");
    t.Define("ALPHA", "first", "three");
    std::string body;
    ASSERT_TRUE(t.IsTemplateKnown("Alpha", body));
    EXPECT_EQ(body, "three");
    EXPECT_EQ(t.GetMacros()->GetCount(), 2);
    EXPECT_FALSE(t.IsTemplateKnown("alph", body));
    t.Remove("alpha");
    EXPECT_FALSE(t.IsTemplateKnown("alpha", body));
    EXPECT_TRUE(t.IsTemplateKnown("beta", body));
    t.Clear();
    EXPECT_TRUE(t.GetIsEmpty());
}

TEST(CodeTemplates, TemplateFileRoundTrip)
{
    TempDir dir;
    TCodeTemplates t;
    t.Define("for", "for loop", "for (;;) {\r\n  |\r\n}");
    t.Define("ret", "", "return;");
    const std::string file = dir.File("templates.txt");
    t.SaveToFile(file);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[for | for loop]\r\nfor (;;) {\r\n  |\r\n}\r\n[ret | ]\r\nreturn;\r\n");
    TCodeTemplates back;
    back.LoadFromFile(file);
    std::string body;
    ASSERT_TRUE(back.IsTemplateKnown("for", body));
    EXPECT_EQ(body, "for (;;) {\r  |\r}");
    ASSERT_TRUE(back.IsTemplateKnown("ret", body));
    EXPECT_EQ(body, "return;");
    EXPECT_EQ(back.MacroData(0)->Description, "for loop");
}

TEST(CodeTemplates, ExpandsAndReplacesFromATemplateFile)
{
    TempDir dir;
    const std::string file = dir.File("t.txt", "[ifx|  if block ]\r\nif (x) {\r\n\r\n}\r\n\r\n[teh]\nthe\n");
    TCodeTemplates templates;
    templates.LoadFromFile(file);
    TAutoReplace replace;
    replace.LoadFromFile(file);
    TTemplateEditor ed;
    templates.OnMacroFire = [&](TObject*, const std::string& n, std::string& r) { ed.Replace(n, r); };
    replace.OnMacroFire = [&](TObject*, const std::string& n, std::string& r) { ed.Replace(n, r); };
    ed.Type("ifx");
    std::uint16_t key = 'J';
    bool handled = false;
    ASSERT_TRUE(templates.KeyPressed(&ed, key, handled, ssCtrl));
    EXPECT_EQ(ed.Text(), "if (x) {\r\r}\r"); // the empty line before the header stays as a break
    ed.Type("teh");
    key = VK_RETURN;
    ASSERT_TRUE(replace.KeyPressed(&ed, key, handled, 0));
    EXPECT_EQ(ed.Text(), "if (x) {\r\r}\rthe");
    EXPECT_EQ(templates.MacroData(0)->Description, "if block");
}

TEST(CodeTemplates, DamagedAndMissingFiles)
{
    TempDir dir;
    try {
        TCodeTemplates t;
        t.LoadFromFile(dir.File("missing.txt"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir.File("missing.txt") + "\" for reading");
    }
    const std::string damaged[] = {
        "[", "[]", "[|", "[a|b", "junk\r\n[x\r\n[", "[a]\r\n[", std::string("[\0\0]\r\n\xff\xfe", 8),
        "no header at all", "[a | b]]]]\r\n[[[\r\n", std::string(100000, '['),
    };
    for (const std::string& text : damaged) {
        TCodeTemplates t;
        t.Define("old", "", "gone");
        t.LoadFromFile(dir.File("d.txt", text));
        std::string body;
        EXPECT_FALSE(t.IsTemplateKnown("old", body));
    }
    TCodeTemplates t;
    t.LoadFromFile(dir.File("d2.txt", "[a]\r\n[b | x]body"));
    std::string body;
    EXPECT_TRUE(t.IsTemplateKnown("a", body));
    EXPECT_EQ(body, "");
    EXPECT_TRUE(t.IsTemplateKnown("b", body));
    EXPECT_EQ(body, "body");
}

TEST(CodeTemplates, StreamFormAndAssign)
{
    TAutoReplace a;
    a.AddEntry("teh", "the");
    a.ActivateKey = ShortCut(VK_SPACE, ssCtrl);
    a.SetActivateKeys(";");
    TMemoryStream s;
    a.SaveToStream(s);
    std::string expected;
    expected += std::string("\x01\x00\x00\x00", 4) + "\x03teh" + std::string(1, '\0') + std::string("\x03\x00\x00\x00", 4) +
                "the";
    expected += std::string("\x0a\x00\x00\x00", 4) + "Ctrl+Space";
    expected += std::string("\x01\x00\x00\x00", 4) + "\x01;";
    EXPECT_EQ(Bytes(s), expected);
    TAutoReplace b;
    b.Assign(&a);
    EXPECT_EQ(b.ActivateKey, ShortCut(VK_SPACE, ssCtrl));
    EXPECT_EQ(b.ActivateKeysText, ";");
    std::string body;
    EXPECT_TRUE(b.IsTemplateKnown("TEH", body));
    TKeywords other;
    try {
        b.Assign(&other);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot assign TKeywords to TAutoReplace");
    }
}

TEST(CodeTemplates, SettingsHoldTheTemplateClasses)
{
    InstallMacroTables();
    TSM_Settings settings;
    auto* templates = dynamic_cast<TCodeTemplates*>(settings.CodeTemplates.get());
    auto* replace = dynamic_cast<TAutoReplace*>(settings.AutoReplace.get());
    ASSERT_NE(templates, nullptr);
    ASSERT_NE(replace, nullptr);
    templates->Define("sout", "print", "System.out.println(|);");
    TMemoryStream s;
    settings.SaveToStream(s);
    s.SetPosition(0);
    TSM_Settings back;
    back.LoadFromStream(s);
    std::string body;
    ASSERT_TRUE(dynamic_cast<TCodeTemplates*>(back.CodeTemplates.get())->IsTemplateKnown("sout", body));
    EXPECT_EQ(body, "System.out.println(|);");
}

TEST(CodeTemplates, ScriptSectionsFillTheSettingsTables)
{
    // Settings made before the classes were installed keep stream forms,
    // which are taken over with what they hold.
    TSM_Settings::SetMacroTableFactory(nullptr);
    TSM_Settings settings;
    InstallMacroTables();
    ASSERT_EQ(dynamic_cast<TCodeTemplates*>(settings.CodeTemplates.get()), nullptr);
    TCodeTemplates donor;
    donor.Define("kept", "", "body");
    TMemoryStream form;
    donor.SaveToStream(form);
    form.SetPosition(0);
    settings.CodeTemplates->LoadFromStream(form);
    TCodeTemplates& templates = CodeTemplatesOf(settings);
    std::string kept;
    EXPECT_TRUE(templates.IsTemplateKnown("kept", kept));
    templates.Define("fori", "for loop", "for (;;)");
    EXPECT_EQ(&CodeTemplatesOf(settings), &templates);
    TAutoReplace& replace = AutoReplaceOf(settings);
    replace.AddEntry("teh", "the");
    std::string body;
    EXPECT_TRUE(replace.IsTemplateKnown("teh", body));
    EXPECT_EQ(body, "the");
}
