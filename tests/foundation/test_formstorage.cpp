#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/formstorage.h"
#include "foundation/inifiles.h"
#include "foundation/strutils.h"
#include "platform/rtl/exception.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "publishedparts.h"
#include "uisettingstest.h"

namespace {

class TStoredForm : public TForm<QWidget> {
public:
    TStoredForm(const std::string& store, bool registry)
    {
        setGeometry(60, 60, 300, 200);
        Edit1 = new TPublishedEdit(this, "Edit1");
        Memo1 = new TPublishedMemo(this, "Memo1");
        Helper = new TComponent(this);
        Helper->SetName("Helper1");
        Storage = new TFormStorage(this);
        Storage->SetName("FormStorage1");
        Storage->SetIniFileName(store);
        Storage->SetUseRegistry(registry);
        TStoredValue* user = Storage->GetStoredValues().Add();
        user->SetName("UserName");
        TStoredValue* secret = Storage->GetStoredValues().Add();
        secret->SetName("Password");
        secret->SetKeyString("k3y");
    }
    std::string ClassName() const override { return "TStoredForm"; }
    TStoredValue& Value(const std::string& name) { return *Storage->GetStoredValues().GetStoredValue(name); }

    TPublishedEdit* Edit1;
    TPublishedMemo* Memo1;
    TComponent* Helper;
    TFormStorage* Storage;
};

class TFormStorageTest : public TUiSettingsTest {};

TEST_F(TFormStorageTest, StoredValuesAreSavedOnCloseAndRestoredOnShow)
{
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "INI file");
        const std::string store = registry ? "Software\\Vardane\\FormStorageTest" : Path("stored.ini");
        {
            TStoredForm form(store, registry);
            form.show();
            form.Value("UserName").SetValue(Variant("anne"));
            form.Value("Password").SetValue(Variant("s3cret word"));
            form.close();
        }
        if (!registry) {
            TIniFile ini(store);
            EXPECT_EQ(ini.ReadString("TStoredForm", "UserName", ""), "anne");
            EXPECT_EQ(ini.ReadString("TStoredForm", "Password", ""), XorEncode("k3y", "s3cret word"));
        }
        TStoredForm form(store, registry);
        form.show();
        EXPECT_EQ(form.Value("UserName").GetValue().AsString(), "anne");
        EXPECT_EQ(form.Value("Password").GetValue().AsString(), "s3cret word");
        EXPECT_EQ(form.Value("Password").GetValue().VarType(), varString);
        form.Storage->SetActive(false);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TFormStorageTest, StoredPropertiesAreSavedOnCloseAndRestoredOnShow)
{
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "INI file");
        const std::string store = registry ? "Software\\Vardane\\FormPropsTest" : Path("props.ini");
        // Bound to the components when the form is loaded, just before it shows.
        const auto storedForm = [&] {
            auto form = std::make_unique<TStoredForm>(store, registry);
            form->Storage->GetStoredProps().SetText("Edit1.Text\r\nMemo1.Lines\r\nGone.Text\r\n");
            return form;
        };
        {
            auto form = storedForm();
            form->show();
            EXPECT_EQ(form->Storage->GetStoredProps().GetText(), "Edit1.Text\r\nMemo1.Lines\r\n");
            form->Edit1->SetText("typed text");
            form->Memo1->Lines.SetText("first\r\nsecond line\r\n");
            form->Value("UserName").SetValue(Variant("anne"));
            form->Value("Password").SetValue(Variant("s3cret"));
            form->close();
        }
        if (!registry) {
            TIniFile ini(store);
            EXPECT_EQ(ini.ReadString("TStoredForm", "Edit1_Text", ""), "typed text");
            EXPECT_EQ(ini.ReadString("TStoredForm.Memo1_Lines", "Count", ""), "2");
        }
        auto form = storedForm();
        form->show();
        EXPECT_EQ(form->Edit1->GetText(), "typed text");
        EXPECT_EQ(form->Memo1->Lines.GetText(), "first\r\nsecond line\r\n");
        EXPECT_EQ(form->Value("UserName").GetValue().AsString(), "anne");
        EXPECT_EQ(form->Value("Password").GetValue().AsString(), "s3cret");
        form->Storage->SetActive(false);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TFormStorageTest, AValueNeverSavedRestoresItsPresentValueAsText)
{
    TStoredForm form(Path("empty.ini"), false);
    form.Value("UserName").SetValue(Variant(42));
    form.Value("Password").SetValue(Variant(7));
    form.show();
    EXPECT_EQ(form.Value("UserName").GetValue(), Variant("42"));
    EXPECT_EQ(form.Value("UserName").GetValue().VarType(), varString);
    EXPECT_EQ(form.Value("Password").GetValue(), Variant("7"));
    form.Storage->SetActive(false);
}

TEST_F(TFormStorageTest, ScrambledTextsWithAnotherKeyGiveTheDecodedTextNoError)
{
    TIniFile ini(Path("keys.ini"));
    const std::string encoded = XorEncode("k3y", "s3cret");
    for (const std::string& stored : {encoded, std::string("ABC"), std::string("zz9!"), std::string()}) {
        SCOPED_TRACE(stored);
        ini.WriteString("TStoredForm", "Password", stored);
        TStoredForm form(Path("keys.ini"), false);
        form.Value("Password").SetKeyString("other");
        EXPECT_NO_THROW(form.show());
        EXPECT_EQ(form.Value("Password").GetValue().AsString(), XorDecode("other", stored));
        form.Storage->SetActive(false);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TFormStorageTest, RenamingToAnotherValuesNameIsRefused)
{
    TStoredForm form(Path("names.ini"), false);
    TStoredValue& user = form.Value("UserName");
    try {
        user.SetName("PASSWORD");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "String list does not allow duplicates");
    }
    EXPECT_EQ(user.GetName(), "UserName");
    EXPECT_NO_THROW(user.SetName("USERNAME")); // its own name in another case
    EXPECT_EQ(user.GetName(), "USERNAME");
    EXPECT_EQ(user.GetDisplayName(), "USERNAME");
    user.SetName("");
    EXPECT_EQ(user.GetDisplayName(), "TStoredValue");
}

TEST_F(TFormStorageTest, OnlyAnAssignedValueIsStored)
{
    TStoredForm form(Path("assigned.ini"), false);
    TStoredValue& user = form.Value("UserName");
    EXPECT_FALSE(user.IsValueStored());
    user.SetValue(Variant(""));
    EXPECT_TRUE(user.IsValueStored());
    user.Clear();
    EXPECT_FALSE(user.IsValueStored());
}

TEST_F(TFormStorageTest, SaveAndRestoreHandlersChangeTheValue)
{
    const std::string store = Path("handlers.ini");
    {
        TStoredForm form(store, false);
        form.show();
        form.Value("UserName").SetValue(Variant("bob"));
        form.Value("UserName").OnSave = [](TStoredValue*, Variant& v) { v = Variant(v.AsString() + "!"); };
        form.close();
    }
    TStoredForm form(store, false);
    form.Value("UserName").OnRestore = [](TStoredValue*, Variant& v) { v = Variant("<" + v.AsString() + ">"); };
    form.show();
    EXPECT_EQ(form.Value("UserName").GetValue().AsString(), "<bob!>");
    form.Storage->SetActive(false);
}

TEST_F(TFormStorageTest, StoredItemsFollowTheFormsComponents)
{
    TStoredForm form(Path("items.ini"), false);
    TStringList items;
    items.SetText("Edit1.Text\r\nHelper1.Tag\r\nedit1.MaxLength\r\nNoDot\r\n.Text\r\nEdit1. \r\nMissing.Text");
    form.Storage->SetStoredProps(items);
    TStringList& stored = form.Storage->GetStoredProps();
    ASSERT_EQ(stored.GetText(), "Edit1.Text\r\nHelper1.Tag\r\nedit1.MaxLength\r\n");
    EXPECT_EQ(stored.GetObject(0), static_cast<TObject*>(form.Edit1));
    EXPECT_EQ(stored.GetObject(2), static_cast<TObject*>(form.Edit1));

    // A renamed component keeps its entries under its new name.
    form.Edit1->SetName("NameEdit");
    form.Storage->WriteState();
    EXPECT_EQ(stored.GetText(), "NameEdit.Text\r\nHelper1.Tag\r\nNameEdit.MaxLength\r\n");

    delete form.Helper; // an owned component
    EXPECT_EQ(stored.GetText(), "NameEdit.Text\r\nNameEdit.MaxLength\r\n");
    delete form.Edit1; // a widget
    EXPECT_EQ(stored.GetCount(), 0);
}

TEST_F(TFormStorageTest, CopiedValuesKeepTheirNamesAndKeys)
{
    TStoredForm a(Path("a.ini"), false);
    TStoredForm b(Path("b.ini"), false);
    a.Value("UserName").SetValue(Variant("x"));
    b.Storage->SetStoredValues(a.Storage->GetStoredValues());
    ASSERT_EQ(b.Storage->GetStoredValues().GetCount(), 2);
    EXPECT_EQ(b.Value("UserName").GetValue().AsString(), "x");
    EXPECT_EQ(b.Value("Password").GetKeyString(), "k3y");
    b.Storage->GetStoredValues().SetStoredValue("Nobody", &a.Value("UserName")); // nothing happens
    EXPECT_EQ(b.Storage->GetStoredValues().GetCount(), 2);
}

} // namespace
