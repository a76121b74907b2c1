#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <string>

#include "foundation/inifiles.h"
#include "foundation/propsstorage.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/form.h"
#include "publishedparts.h"
#include "uisettingstest.h"

namespace {

class TButtonPart : public TControl<QPushButton> {
public:
    TButtonPart(QWidget* owner, const std::string& name) : TControl<QPushButton>(owner) { SetName(name); }
};

class TPartsForm : public TForm<QWidget> {
public:
    explicit TPartsForm(const std::string& name)
    {
        SetName(name);
        Kinds = new TKinds(this, "Kinds1");
        Memo1 = new TPublishedMemo(this, "Memo1");
        Edit1 = new TPublishedEdit(this, "Edit1");
        Button2 = new TButtonPart(this, "Button2");
    }
    std::string ClassName() const override { return "TPartsForm"; }

    TKinds* Kinds;
    TPublishedMemo* Memo1;
    TPublishedEdit* Edit1;
    TButtonPart* Button2;
};

class TPropsStorageTest : public TUiSettingsTest {
protected:
    void SetUp() override
    {
        TUiSettingsTest::SetUp();
        Ini = std::make_unique<TIniFile>(Path("props.ini"));
    }
    void TearDown() override
    {
        DecimalSeparator = '.';
        Ini.reset();
        TUiSettingsTest::TearDown();
    }
    // A storage over the INI file.
    std::unique_ptr<TPropsStorage> Storage(const std::string& section)
    {
        auto storage = std::make_unique<TPropsStorage>();
        storage->SetSection(section);
        storage->OnReadString = [this](const std::string& s, const std::string& item, const std::string& def) {
            return Ini->ReadString(s, item, def);
        };
        storage->OnWriteString = [this](const std::string& s, const std::string& item, const std::string& value) {
            Ini->WriteString(s, item, value);
        };
        storage->OnEraseSection = [this](const std::string& s) { Ini->EraseSection(s); };
        return storage;
    }
    std::string Value(const std::string& section, const std::string& item) { return Ini->ReadString(section, item, "<none>"); }
    static TStringList Items(const std::string& text)
    {
        TStringList list;
        list.SetText(text);
        return list;
    }
    // Stored items bound to the form's components, as a loaded form has them.
    static TStringList Bound(const TComponent& form, const std::string& text)
    {
        TStringList list = Items(text);
        UpdateStoredList(&form, &list, true);
        return list;
    }

    std::unique_ptr<TIniFile> Ini;
};

TEST_F(TPropsStorageTest, EachKindIsListedInDeclarationOrder)
{
    TKinds kinds(nullptr, "Kinds1");
    const TPropInfoList list(&kinds, tkProperties);
    std::string names;
    for (int i = 0; i < list.GetCount(); ++i)
        names += list.Get(i).Name + ":" + std::to_string(list.Get(i).Kind) + " ";
    EXPECT_EQ(names, "Count:1 Letter:2 Shade:3 Visible:3 Options:6 Ratio:4 Small:4 Wide:4 Caption:5 Data:12 Big:16 "
                     "Lines:7 Items:7 Font:7 Target:7 ");
    EXPECT_EQ(list.Find("RATIO"), &list.Get(5));
    EXPECT_EQ(list.Find("objectName"), nullptr);
    EXPECT_EQ(TPropInfoList(static_cast<TObject*>(nullptr), tkProperties).GetCount(), 0);

    TPropInfoList floats(&kinds, TypeKind(tkFloat) | TypeKind(tkString));
    ASSERT_EQ(floats.GetCount(), 4);
    TPropInfoList item(static_cast<TObject*>(kinds.Items.Add()), tkProperties); // Caption, Width
    floats.Intersect(item);
    ASSERT_EQ(floats.GetCount(), 1);
    EXPECT_EQ(floats.Get(0).Name, "Caption");
}

TEST_F(TPropsStorageTest, EachKindStoresItsTextForm)
{
    DecimalSeparator = ',';
    TKinds kinds(nullptr, "Kinds1");
    auto storage = Storage("S");
    storage->SetInstance(&kinds);
    storage->SetPrefix("K_");
    const TPropInfoList list(&kinds, tkProperties);
    for (int i = 0; i < list.GetCount(); ++i)
        storage->StoreAnyProperty(list.Get(i));
    const struct {
        const char* Name;
        const char* Text;
    } rows[] = {
        {"Count", "42"},        {"Letter", "x"},   {"Shade", "shDark"},
        {"Visible", "False"},   {"Options", "[opFirst,opFourth]"},
        {"Ratio", "2.5"},       {"Small", "0.1"},  {"Wide", "0.333333333333333333"},
        {"Caption", "padded"},  {"Data", "7"},     {"Big", "1099511627776"},
        {"Target", "(null)"},   {"Lines", "<none>"}, {"Items", "<none>"},
        {"Items.Count", "0"},   {"Font", "<none>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Value("S", std::string("K_") + row.Name), row.Text) << row.Name;
}

TEST_F(TPropsStorageTest, EachKindLoadsItsTextFormAndKeepsItsValueOnBadText)
{
    // Loaded text, then the text the property stores afterwards; the
    // starting values are those of a new TKinds.
    const struct {
        const char* Name;
        const char* Loaded;
        const char* Stored;
        char Separator = '.';
    } rows[] = {
        {"Count", "17", "17"},
        {"Count", "seventeen", "0"},
        {"Letter", "yes", "y"},
        {"Letter", "", "x"},
        {"Shade", "SHLIGHT", "shLight"},
        {"Shade", "shPurple", "shDark"},
        {"Visible", "True", "True"},
        {"Visible", "true", "True"},
        {"Visible", "yes", "False"},
        {"Options", "opFourth", "[opFourth]"},
        {"Options", " [ opSecond , opfourth ] ", "[opSecond,opFourth]"},
        {"Options", "[]", "[]"},
        {"Options", "[opSecond,opFifth]", "[opSecond]"},
        {"Options", "opNothing", "[]"},
        {"Ratio", "7.25", "7.25", ','},
        {"Ratio", "7,25", "2.5", '.'},
        {"Ratio", "7,25", "7.25", ','},
        {"Ratio", "seven", "2.5"},
        {"Small", "1e-3", "0.001"},
        {"Wide", "1.5E300", "1.5E300"},
        {"Caption", "  hello ", "hello"},
        {"Data", "text", "text"},
        {"Big", "-9000000000", "-9000000000"},
        {"Big", "lots", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Name) + " " + row.Loaded);
        DecimalSeparator = row.Separator;
        TKinds kinds(nullptr, "Kinds1");
        Ini->WriteString("S", row.Name, row.Loaded);
        auto storage = Storage("S");
        storage->SetInstance(&kinds);
        storage->LoadProperties(Items(row.Name));
        Ini->EraseSection("S");
        storage->StoreProperties(Items(row.Name));
        EXPECT_EQ(Value("S", row.Name), row.Stored);
    }
    DecimalSeparator = ',';
    TKinds kinds(nullptr, "Kinds1");
    Ini->WriteString("S", "Ratio", "2.75");
    auto storage = Storage("S");
    storage->SetInstance(&kinds);
    storage->LoadProperties(Items("Ratio"));
    EXPECT_EQ(kinds.Ratio, 2.75);
}

TEST_F(TPropsStorageTest, WithoutHandlersNothingIsReadOrWritten)
{
    TKinds kinds(nullptr, "Kinds1");
    TPropsStorage storage;
    storage.SetInstance(&kinds);
    EXPECT_NO_THROW(storage.StoreProperties(Items("Count\r\nLines\r\nFont")));
    storage.LoadProperties(Items("Count\r\nCaption"));
    // Every read gives empty text: no number (0), an empty caption.
    EXPECT_EQ(kinds.Count, 0);
    EXPECT_EQ(kinds.Caption, "");
}

TEST_F(TPropsStorageTest, StringListsGetASectionOfTheirOwn)
{
    TPartsForm form("Form1");
    form.Memo1->Lines.SetText("one\r\n  two  \r\nthree\r\n");
    TStringList stored = Bound(form, "Memo1.Lines");
    Storage("S")->StoreObjectsProps(&form, stored);
    EXPECT_EQ(Value("S.Memo1_Lines", "Count"), "3");
    EXPECT_EQ(Value("S.Memo1_Lines", "Item0"), "one");
    EXPECT_EQ(Value("S.Memo1_Lines", "Item2"), "three");

    TPartsForm other("Form1");
    TStringList restored = Bound(other, "Memo1.Lines");
    Storage("S")->LoadObjectsProps(&other, restored);
    EXPECT_EQ(other.Memo1->Lines.GetCount(), 3);
    EXPECT_EQ(other.Memo1->Lines.Get(2), "three");

    // An empty list erases the section and writes no count.
    Ini->WriteString("S.Memo1_Lines", "Stale", "1");
    form.Memo1->Lines.Clear();
    Storage("S")->StoreObjectsProps(&form, stored);
    EXPECT_FALSE(Ini->SectionExists("S.Memo1_Lines"));
    // A count of 0 leaves the list as it is.
    Storage("S")->LoadObjectsProps(&other, restored);
    EXPECT_EQ(other.Memo1->Lines.GetCount(), 3);
}

TEST_F(TPropsStorageTest, AListReadsCountItemsAndLoadsAGapEmpty)
{
    TPartsForm form("Form1");
    TStringList stored = Bound(form, "Memo1.Lines");
    Ini->WriteString("S.Memo1_Lines", "Count", "5");
    Ini->WriteString("S.Memo1_Lines", "Item0", "first");
    Ini->WriteString("S.Memo1_Lines", "Item1", "");
    Ini->WriteString("S.Memo1_Lines", "Item3", "fourth");
    Storage("S")->LoadObjectsProps(&form, stored);
    EXPECT_EQ(form.Memo1->Lines.GetText(), "first\r\n\r\n\r\nfourth\r\n\r\n");
}

// A storage whose list loading can be called on its own.
class TListStorage : public TPropsStorage {
public:
    using TPropsStorage::LoadStringsProperty;
};

TEST_F(TPropsStorageTest, ADamagedListCountIsRefusedAndChangesNothing)
{
    TPartsForm form("Form1");
    form.Memo1->Lines.SetText("keep\r\n");
    TStringList stored = Bound(form, "Memo1.Lines");
    Ini->WriteString("S.Memo1_Lines", "Item0", "first");
    Ini->WriteString("S.Memo1_Lines", "Item1", "");
    for (const char* count : {"-4", "many", "0", "2000000000", "3000"}) {
        SCOPED_TRACE(count);
        Ini->WriteString("S.Memo1_Lines", "Count", count);
        // Loading never raises: the list keeps its lines.
        Storage("S")->LoadObjectsProps(&form, stored);
        EXPECT_EQ(form.Memo1->Lines.GetText(), "keep\r\n");
    }
    // On its own, the list loading says why.
    TListStorage storage;
    storage.SetSection("S");
    storage.SetPrefix("Memo1_");
    storage.OnReadString = [this](const std::string& s, const std::string& item, const std::string& def) {
        return Ini->ReadString(s, item, def);
    };
    const TPropInfoList props(TPublished(static_cast<QObject*>(form.Memo1)), tkProperties);
    ASSERT_NE(props.Find("Lines"), nullptr);
    try {
        storage.LoadStringsProperty(*props.Find("Lines"), form.Memo1->Lines);
        ADD_FAILURE() << "a count of 3000 over two items loaded";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Invalid property value");
    }
    EXPECT_EQ(form.Memo1->Lines.GetText(), "keep\r\n");
    // A count just within reach of the stored items loads them and the gap.
    Ini->WriteString("S.Memo1_Lines", "Count", "1026");
    storage.LoadStringsProperty(*props.Find("Lines"), form.Memo1->Lines);
    EXPECT_EQ(form.Memo1->Lines.GetCount(), 1026);
    EXPECT_EQ(form.Memo1->Lines.Get(0), "first");
}

TEST_F(TPropsStorageTest, TwoStoredItemsLoadIntoACollectionOfFive)
{
    TKinds kinds(nullptr, "Kinds1");
    for (const char* caption : {"left", "right"}) {
        auto* item = static_cast<TKindItem*>(kinds.Items.Add());
        item->Caption = caption;
        item->Width = static_cast<int>(std::string(caption).size());
    }
    auto storage = Storage("S");
    storage->SetInstance(&kinds);
    storage->SetPrefix("K_");
    storage->StoreProperties(Items("Items"));
    EXPECT_EQ(Value("S", "K_Items.Count"), "2");
    EXPECT_EQ(Value("S.K_Items", "Item1_Caption"), "right");
    EXPECT_EQ(Value("S.K_Items", "Item1_Width"), "5");

    TKinds five(nullptr, "Kinds1");
    for (int i = 0; i < 5; ++i)
        static_cast<TKindItem*>(five.Items.Add())->Caption = "old";
    storage->SetInstance(&five);
    storage->LoadProperties(Items("Items"));
    ASSERT_EQ(five.Items.GetCount(), 2);
    EXPECT_EQ(five.Item(0)->Caption, "left");
    EXPECT_EQ(five.Item(1)->Caption, "right");
    EXPECT_EQ(five.Item(1)->Width, 5);

    // One item per stored index; an index without stored values is a new
    // item as its class makes it.
    Ini->WriteString("S", "K_Items.Count", "4");
    Ini->WriteString("S.K_Items", "Item3_Caption", "fourth");
    storage->LoadProperties(Items("Items"));
    ASSERT_EQ(five.Items.GetCount(), 4);
    EXPECT_EQ(five.Item(1)->Caption, "right");
    EXPECT_EQ(five.Item(2)->Caption, "");
    EXPECT_EQ(five.Item(3)->Caption, "fourth");

    // A count far beyond the stored items is refused and changes nothing.
    five.Item(0)->Caption = "mine";
    Ini->WriteString("S", "K_Items.Count", "2000000000");
    storage->LoadProperties(Items("Items"));
    ASSERT_EQ(five.Items.GetCount(), 4);
    EXPECT_EQ(five.Item(0)->Caption, "mine");
    Ini->WriteString("S", "K_Items.Count", "-3");
    storage->LoadProperties(Items("Items"));
    EXPECT_EQ(five.Items.GetCount(), 0);
}

TEST_F(TPropsStorageTest, TheFontStoresItsOwnPropertiesUnderTheMemosName)
{
    TPartsForm form("Form1");
    TFont& font = form.Memo1->Font;
    font.SetName("DejaVu Serif");
    font.SetSize(14);
    font.SetColor(clRed);
    font.SetStyle(fsBold | fsUnderline);
    TStringList stored = Bound(form, "Memo1.Font");
    Storage("S")->StoreObjectsProps(&form, stored);
    EXPECT_EQ(Value("S", "Memo1_FontName"), "DejaVu Serif");
    EXPECT_EQ(Value("S", "Memo1_FontSize"), "14");
    EXPECT_EQ(Value("S", "Memo1_FontColor"), std::to_string(clRed));
    EXPECT_EQ(Value("S", "Memo1_FontStyle"), "[fsBold,fsUnderline]");
    EXPECT_EQ(Value("S", "Memo1_Font"), "<none>");

    TPartsForm other("Form1");
    TStringList restored = Bound(other, "Memo1.Font");
    Storage("S")->LoadObjectsProps(&other, restored);
    EXPECT_EQ(other.Memo1->Font.GetName(), "DejaVu Serif");
    EXPECT_EQ(other.Memo1->Font.GetSize(), 14);
    EXPECT_EQ(other.Memo1->Font.GetColor(), clRed);
    EXPECT_EQ(other.Memo1->Font.GetStyle(), unsigned(fsBold | fsUnderline));
}

TEST_F(TPropsStorageTest, ReferencesNameTheirFormUnlessItIsTheStoredOne)
{
    auto otherForm = std::make_unique<TPartsForm>("OtherForm");
    auto* button1 = new TButtonPart(otherForm.get(), "Button1");
    TPartsForm form("Form1");
    TStringList stored = Bound(form, "Kinds1.Target");

    form.Kinds->Target = button1;
    Storage("S")->StoreObjectsProps(&form, stored);
    EXPECT_EQ(Value("S", "Kinds1_Target"), "OtherForm.Button1");
    form.Kinds->Target = form.Button2;
    Storage("S")->StoreObjectsProps(&form, stored);
    EXPECT_EQ(Value("S", "Kinds1_Target"), "Button2");

    TPartsForm restored("Form1");
    const struct {
        const char* Text;
        QWidget* Before;
        QWidget* After;
    } rows[] = {
        {"otherform.BUTTON1", nullptr, button1},
        {"Button2", nullptr, restored.Button2},
        {"(NULL)", restored.Button2, nullptr},
        {"OtherForm.Missing", restored.Button2, nullptr},
        {"", restored.Button2, restored.Button2},
        {"ClosedForm.Button1", restored.Button2, restored.Button2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        Ini->WriteString("S", "Kinds1_Target", row.Text);
        restored.Kinds->Target = row.Before;
        TStringList items = Bound(restored, "Kinds1.Target");
        Storage("S")->LoadObjectsProps(&restored, items);
        EXPECT_EQ(restored.Kinds->Target, row.After);
    }

    // Once the other form is closed its reference leaves the property.
    otherForm.reset();
    Ini->WriteString("S", "Kinds1_Target", "OtherForm.Button1");
    restored.Kinds->Target = restored.Button2;
    TStringList items = Bound(restored, "Kinds1.Target");
    Storage("S")->LoadObjectsProps(&restored, items);
    EXPECT_EQ(restored.Kinds->Target, restored.Button2);
}

TEST_F(TPropsStorageTest, ARenamedComponentStoresUnderItsNewName)
{
    TPartsForm form("Form1");
    form.Edit1->SetText("typed");
    TStringList stored = Items("Edit1.Text\r\nKinds1.Count\r\nNoDot\r\nEdit1.\r\n.Text\r\nMissing.Text");
    UpdateStoredList(&form, &stored, true);
    ASSERT_EQ(stored.GetText(), "Edit1.Text\r\nKinds1.Count\r\n");
    form.Edit1->SetName("NameEdit");
    Storage("S")->StoreObjectsProps(&form, stored);
    EXPECT_EQ(stored.GetText(), "NameEdit.Text\r\nKinds1.Count\r\n");
    EXPECT_EQ(Value("S", "NameEdit_Text"), "typed");
    EXPECT_EQ(Value("S", "Edit1_Text"), "<none>");
    EXPECT_EQ(Value("S", "Kinds1_Count"), "42");
}

TEST_F(TPropsStorageTest, AnUnknownPropertyIsSkipped)
{
    TPartsForm form("Form1");
    TStringList stored = Bound(form, "Edit1.Nothing\r\nKinds1.Count");
    Storage("S")->StoreObjectsProps(&form, stored);
    TStringList names;
    Ini->ReadSection("S", names);
    EXPECT_EQ(names.GetText(), "Kinds1_Count\r\n");
}

TEST(StoredItems, AreComponentDotProperty)
{
    EXPECT_EQ(CreateStoredItem("Edit1", "Text"), "Edit1.Text");
    EXPECT_EQ(CreateStoredItem("", "Text"), "");
    EXPECT_EQ(CreateStoredItem("Edit1", ""), "");
    std::string comp;
    std::string prop;
    EXPECT_TRUE(ParseStoredItem(" Edit1 . Font.Name", comp, prop));
    EXPECT_EQ(comp, "Edit1");
    EXPECT_EQ(prop, "Font.Name");
    for (const char* bad : {"", "Edit1", ".Text", "Edit1.", " . "})
        EXPECT_FALSE(ParseStoredItem(bad, comp, prop)) << bad;
}

} // namespace
