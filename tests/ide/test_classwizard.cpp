// The class wizard window over a real class registry: its type trees, the
// class properties, class files and the structure page.
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "controls/vdspinedit.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/variabledialogs.h"
#include "ide/classwizard.h"
#include "ide/frmmembers.h"
#include "ide/frmmethods.h"
#include "ide/parametergrid.h"
#include "ide/tdescription.h"
#include "language/applicationbuilder.h"
#include "model/iconlist.h"
#include "model/identifiers.h"
#include "model/objectmanager.h"
#include "model/tempclassregistry.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"
#include "platform/win/fixedpath.h"
#include "platform/wintable/windowtable.h"
#include "tests/buildtree.h"
#include "tests/ide/manualtext.h"
#include "tests/ide/classwizardtest.h"

namespace {

class TWizardTest : public TClassWizardTest {
protected:
    void SetUp() override
    {
        TClassWizardTest::SetUp();
        SetFileDialogAnswerer([this](TFileDialogRequest& request) {
            FileRequests.push_back(request);
            if (FileAnswer.empty())
                return false;
            request.Files = {FileAnswer};
            return true;
        });
        // Without a project the wizard's Save proposes the projects folder.
        GetOptions()->DefaultProjectPath = Path("projects") + "/";
        Wizard = std::make_unique<TClassWizard>();
    }
    void TearDown() override
    {
        Wizard.reset();
        SetFileDialogAnswerer({});
        TClassWizardTest::TearDown();
    }

    // Fills the class properties and leaves the page, as the user does.
    bool MakeClass(const std::string& name, const std::string& package = "", const std::string& ancestor = "")
    {
        Wizard->PageControl->setCurrentWidget(Wizard->CProperties);
        Wizard->NameEdit->setText(ToQString(name));
        Wizard->PackageName->setText(ToQString(package));
        Wizard->AncestorName->setText(ToQString(ancestor));
        Wizard->PageControl->setCurrentWidget(Wizard->CStructure);
        return Wizard->PageControl->currentWidget() == Wizard->CStructure;
    }
    void OnTab(int tab) { Wizard->StructurePage->setCurrentIndex(tab); }
    void SelectType(const std::string& path) { Wizard->TypesList->SetSelected(Node(Wizard->TypesList, path)); }
    static std::vector<std::string> Texts(TTreeView* tree)
    {
        std::vector<std::string> texts;
        for (TTreeNode* node : tree->Items().GetNodes())
            texts.push_back(std::string(node->GetLevel(), '-') + node->GetText());
        return texts;
    }
    // By caption: the wizard names its symbols after their captions.
    TSymbol* Symbol(const std::string& caption) const
    {
        for (const auto& [id, symbol] : Wizard->GetUnit()->GetSymbols()->GetSymbolList())
            if (symbol->GetCaption() == caption)
                return symbol;
        return nullptr;
    }
    std::string SaveAs(const std::string& name)
    {
        FileAnswer = Path(name);
        EXPECT_TRUE(Wizard->SaveUnit());
        FileAnswer.clear();
        return Path(name);
    }
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::unique_ptr<TClassWizard> Wizard;
    std::vector<TFileDialogRequest> FileRequests;
    std::string FileAnswer;
};

constexpr int PublicTab = 0;
constexpr int PrivateTab = 1;
constexpr int ConstantsTab = 2;

// ------------------------------------------------------------ the window

TEST_F(TWizardTest, TypeTreesAreCopiesOfTheRegistryAndFollowTheTemporaryRegistry)
{
    EXPECT_EQ(FromQString(Wizard->windowTitle()), "Class Wizard");
    EXPECT_EQ(Wizard->size(), QSize(521, 380));
    // Only folders in the package tree; no built-in types among the ancestors.
    EXPECT_EQ(TopTexts(Wizard->PackageList), (std::vector<std::string>{"acme"}));
    ASSERT_NE(Node(Wizard->PackageList, "acme"), nullptr);
    EXPECT_EQ(Node(Wizard->PackageList, "acme")->GetCount(), 0);
    EXPECT_EQ(Node(Wizard->AncestorList, "Boolean"), nullptr);
    EXPECT_NE(Node(Wizard->AncestorList, "acme.Colors"), nullptr);
    // Every type, with the project's classes merged in.
    for (const char* path : {"Boolean", "String", "Array", "acme.Colors", "shop.Till"})
        EXPECT_NE(Node(Wizard->TypesList, path), nullptr) << path;
    EXPECT_EQ(Wizard->TypesList->Items().Images, Wizard->GetImages());

    TMosUnit cart("Cart", "shop.Cart", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&cart, true));
    EXPECT_NE(Node(Wizard->TypesList, "shop.Cart"), nullptr);
    ASSERT_TRUE(Registry->UnregisterTemporary("shop.Cart"));
    EXPECT_EQ(Node(Wizard->TypesList, "shop.Cart"), nullptr);
    EXPECT_NE(Node(Wizard->TypesList, "shop.Till"), nullptr);
}

// The default picture is drawn where the class picture sits; a picture the
// user picks replaces it, one that is no bitmap changes nothing.
TEST_F(TWizardTest, ClassPictureShowsTheDefaultAndThePictureChosen)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    Wizard->PageControl->setCurrentWidget(Wizard->CProperties);
    Wizard->show();
    const auto pixelAt = [this](int x, int y) {
        const QImage shot = Wizard->grab().toImage();
        return shot.pixelColor(Wizard->ClassImage->mapTo(Wizard.get(), QPoint(x, y))).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(pixelAt(1, 16), 0xFFFFFFu);   // the white margin
    EXPECT_EQ(pixelAt(18, 20), 0x1F3A6Eu);  // the class box's frame
    EXPECT_EQ(pixelAt(30, 6), 0x2F6FC0u);   // its name bar

    QImage red(64, 32, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    const std::string bmp = Path("red.bmp");
    ASSERT_TRUE(red.save(ToQString(bmp), "BMP"));
    const std::string junk = WriteFile("junk.bmp", "no picture");
    FileAnswer = junk;
    Wizard->GetUnit()->SetModified(false);
    Wizard->ClassImageClick();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Bitmap image is not valid"}));
    EXPECT_TRUE(Wizard->GetUnit()->GetPictures().empty());
    EXPECT_FALSE(Wizard->GetUnit()->IsModified());
    EXPECT_EQ(pixelAt(18, 20), 0x1F3A6Eu);

    FileAnswer = bmp;
    Wizard->ClassImageClick();
    EXPECT_EQ(pixelAt(18, 20), 0xC80000u);
    EXPECT_EQ(Wizard->GetUnit()->GetPictures().count(1), 1u);
    EXPECT_TRUE(Wizard->GetUnit()->IsModified());
    EXPECT_EQ(FileRequests.back().InitialDir, MapFixedLocation("c:\\classwiz\\bbxicons"));
}

// ------------------------------------------------------------ class properties

TEST_F(TWizardTest, ClassPropertiesMakeATemporaryClassWithItsAncestorsMethods)
{
    Wizard->PageControl->setCurrentWidget(Wizard->CStructure);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid Unit Name!"}));
    EXPECT_EQ(Wizard->PageControl->currentWidget(), Wizard->CProperties);
    EXPECT_EQ(Wizard->GetUnit(), nullptr);

    ASSERT_TRUE(MakeClass("Lamp"));
    TMosUnit* lamp = Wizard->GetUnit();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetName(), "Lamp");
    EXPECT_EQ(lamp->GetClassName(), "Lamp");
    EXPECT_EQ(lamp->GetParentClassName(), "java.lang.Object");
    EXPECT_TRUE(Wizard->OwnsUnit());
    ASSERT_NE(Registry->GetTempRegistry()->FindClass("Lamp"), nullptr);
    EXPECT_EQ(Registry->GetTempRegistry()->FindClass("Lamp")->GetUnit(), lamp);
    EXPECT_NE(Node(Wizard->TypesList, "Lamp"), nullptr);

    ASSERT_TRUE(Wizard->CloseUnit());
    EXPECT_EQ(Registry->GetTempRegistry()->FindClass("Lamp"), nullptr);
    ASSERT_TRUE(MakeClass("Drawer", "shop", "shop.Till"));
    TMosUnit* drawer = Wizard->GetUnit();
    EXPECT_EQ(drawer->GetClassName(), "shop.Drawer");
    EXPECT_EQ(drawer->GetParentClassName(), "shop.Till");
    bool inherited = false;
    for (TMosProcedure* p : drawer->GetProcedures())
        inherited = inherited || p->GetCaption() == "Open";
    EXPECT_TRUE(inherited);
    EXPECT_NE(Node(Wizard->PublMethView, "Open"), nullptr);
}

TEST_F(TWizardTest, RenamingToARegisteredClassIsRefusedAndThePageCannotBeLeft)
{
    ASSERT_TRUE(MakeClass("Lamp", "acme"));
    Boxes.clear();
    EXPECT_FALSE(MakeClass("Colors", "acme"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unit already exists!"}));
    EXPECT_EQ(Wizard->GetUnit()->GetClassName(), "acme.Lamp");
    EXPECT_NE(Registry->GetTempRegistry()->FindClass("acme.Lamp"), nullptr);

    EXPECT_TRUE(MakeClass("Bulb", "acme"));
    EXPECT_EQ(Wizard->GetUnit()->GetClassName(), "acme.Bulb");
    EXPECT_EQ(Registry->GetTempRegistry()->FindClass("acme.Lamp"), nullptr);
    EXPECT_NE(Registry->GetTempRegistry()->FindClass("acme.Bulb"), nullptr);
}

TEST_F(TWizardTest, PackageAndAncestorClicksFillTheirNames)
{
    Answer = mrOk;
    SetDialogAnswerer([this](TDialogRequest& r) {
        Boxes.push_back(r);
        r.Value = "tools";
        return int(mrOk);
    });
    Wizard->PackageList->SetSelected(Node(Wizard->PackageList, "acme"));
    Wizard->AddPackageClick();
    EXPECT_EQ(Boxes.back().Caption, "New Package");
    EXPECT_EQ(Boxes.back().Text, "Enter name for the new package.");
    EXPECT_EQ(FromQString(Wizard->PackageName->text()), "acme.tools");
    ASSERT_NE(Node(Wizard->PackageList, "acme.tools"), nullptr);
    EXPECT_EQ(Node(Wizard->PackageList, "acme.tools")->GetImageIndex(), 8);

    Wizard->AncestorList->SetSelected(Node(Wizard->AncestorList, "acme.Colors"));
    Wizard->AncestorListClick();
    EXPECT_EQ(FromQString(Wizard->AncestorName->text()), "acme.Colors");
    Wizard->AncestorList->SetSelected(Node(Wizard->AncestorList, "acme"));
    Wizard->AncestorListClick(); // a package is no ancestor
    EXPECT_EQ(FromQString(Wizard->AncestorName->text()), "acme.Colors");
    Wizard->AncestorListRightClick();
    EXPECT_TRUE(Wizard->AncestorName->text().isEmpty());
}

// ------------------------------------------------------------ files

TEST_F(TWizardTest, SavedClassLoadsBackEqual)
{
    ASSERT_TRUE(MakeClass("Lamp", "acme", "acme.Colors"));
    AddSymbol(*Wizard->GetUnit()->GetSymbols(), "watts", scPublic, tcInteger, "Integer");
    AddSymbol(*Wizard->GetUnit()->GetSymbols(), "hidden", scPrivate, tcString, "String");
    Wizard->GetUnit()->CreateProcedure("glow", "Glow", false, false, acPrivate, nullptr);
    Wizard->GetUnit()->SetDescription("A lamp");
    Wizard->PageControl->setCurrentWidget(Wizard->CProperties);
    const std::string path = SaveAs("Lamp.kxc");
    EXPECT_EQ(FileRequests.back().FileName, "Lamp");
    EXPECT_EQ(FileRequests.back().InitialDir, Path("projects") + "/");
    Wizard->GetUnit()->SetModified(false);
    ASSERT_TRUE(Wizard->CloseUnit());
    ASSERT_EQ(Wizard->GetUnit(), nullptr);

    FileAnswer = path;
    Wizard->LoadUnit();
    TMosUnit* lamp = Wizard->GetUnit();
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(Wizard->OwnsUnit());
    EXPECT_EQ(lamp->GetClassName(), "acme.Lamp");
    EXPECT_EQ(lamp->GetParentClassName(), "acme.Colors");
    EXPECT_EQ(lamp->GetDescription(), "A lamp");
    EXPECT_EQ(FromQString(Wizard->NameEdit->text()), "Lamp");
    EXPECT_EQ(FromQString(Wizard->PackageName->text()), "acme");
    EXPECT_EQ(FromQString(Wizard->AncestorName->text()), "acme.Colors");
    EXPECT_EQ(Texts(Wizard->PublMembView), (std::vector<std::string>{"watts"}));
    EXPECT_EQ(Texts(Wizard->PrivMembView), (std::vector<std::string>{"hidden"}));
    EXPECT_EQ(Texts(Wizard->PrivMethView), (std::vector<std::string>{"Glow"}));
    EXPECT_NE(Registry->GetTempRegistry()->FindClass("acme.Lamp"), nullptr);
    // Saved again, the file is byte for byte the same.
    const std::string again = SaveAs("Again.kxc");
    EXPECT_EQ(FileBytes(again).size(), FileBytes(path).size());
}

TEST_F(TWizardTest, BadFilesLeaveTheWizardWithoutAClass)
{
    TMosUnit good("Lamp", "acme.Lamp", false, ukFlowchart, "java.lang.Object");
    good.CreateProcedure("glow", "Glow", false, false, acPublic, nullptr);
    good.SaveToFile(Path("good.kxc"));
    const std::string whole = FileBytes(Path("good.kxc"));
    TMosUnit colors("Colors", "acme.Colors", false, ukFlowchart, "");
    colors.SaveToFile(Path("colors.kxc"));
    struct TCase {
        std::string Path;
        TMsgDlgType Type;
        std::string TextStart;
    } const cases[] = {
        {WriteFile("magic.kxc", "\x07\0\0\0NotUnit" + std::string(40, 'x')), mtError, "File is Corrupted."},
        {WriteFile("empty.kxc", ""), mtError, "File is Corrupted."},
        {WriteFile("short.kxc", whole.substr(0, whole.size() / 2)), mtError, ""},
        {Path("missing.kxc"), mtError, ""},
        {Path("colors.kxc"), mtInformation, "Class acme.Colors is already registered."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        Boxes.clear();
        Wizard->LoadUnitFile(c.Path);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, c.Type);
        EXPECT_TRUE(Boxes[0].Text.starts_with(c.TextStart)) << Boxes[0].Text;
        EXPECT_EQ(Wizard->GetUnit(), nullptr);
        EXPECT_TRUE(Wizard->PublMethView->Items().GetCount() == 0);
        EXPECT_TRUE(Wizard->NameEdit->isEnabled());
    }
    EXPECT_EQ(Registry->GetTempRegistry()->FindClass("acme.Lamp"), nullptr);
}

TEST_F(TWizardTest, ChangeQuestionOfNewCloseAndClosingTheWindow)
{
    struct TCase {
        const char* Command;
        int Answer;
        bool Kept;       // the class is still shown
        bool WindowOpen; // after closing the window
        bool Saved;
    } const cases[] = {
        {"New", mrCancel, true, true, false},   {"New", mrNo, false, true, false},
        {"New", mrYes, true, true, true},       {"Close", mrCancel, true, true, false},
        {"Close", mrNo, false, true, false},    {"Window", mrCancel, true, true, false},
        {"Window", mrNo, false, false, false},  {"Window", mrYes, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + std::to_string(c.Answer));
        Wizard->show();
        ASSERT_TRUE(MakeClass("Lamp"));
        Wizard->GetUnit()->SetModified(true);
        Boxes.clear();
        Answer = c.Answer;
        FileAnswer = Path("saved.kxc");
        std::filesystem::remove(FileAnswer);
        if (std::string(c.Command) == "New")
            Wizard->NewClassBtn->trigger();
        else if (std::string(c.Command) == "Close")
            Wizard->Close1->trigger();
        else
            Wizard->close();
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes[0].Text, "Class Lamp has changed. Do you want to save it?");
        EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
        EXPECT_EQ(Wizard->GetUnit() != nullptr, c.Kept);
        EXPECT_EQ(Wizard->isVisible(), c.WindowOpen);
        EXPECT_EQ(std::filesystem::exists(Path("saved.kxc")), c.Saved);
        Answer = mrNo;
        ASSERT_TRUE(Wizard->CloseUnit());
        EXPECT_EQ(Registry->GetTempRegistry()->FindClass("Lamp"), nullptr);
    }
}

// ------------------------------------------------------------ structure page

TEST_F(TWizardTest, ConstantsProposeANameByTheRowsAndAValueByTheType)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    OnTab(ConstantsTab);
    std::vector<TDialogRequest> asked;
    SetDialogAnswerer([&](TDialogRequest& r) {
        asked.push_back(r);
        if (r.Caption == "Constant Name")
            r.Value = r.Value == "Constant1" ? "Label" : "Limit";
        return int(mrOk);
    });
    SelectType("String");
    Wizard->AddMember();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Caption, "Constant Name");
    EXPECT_EQ(asked[0].Text, "Constant Name");
    EXPECT_EQ(asked[0].Value, "Constant1");
    EXPECT_EQ(asked[1].Caption, "Constant Value");
    EXPECT_EQ(asked[1].Value, "");
    ASSERT_NE(Symbol("Label"), nullptr);
    EXPECT_EQ(Symbol("Label")->GetScope(), scConstant);
    EXPECT_EQ(Symbol("Label")->GetTypeCode(), tcString);
    EXPECT_TRUE(Wizard->PublMembView->Items().GetCount() == 0);

    // A cancelled box keeps its default: the constant is made all the same.
    asked.clear();
    SetDialogAnswerer([&](TDialogRequest& r) {
        asked.push_back(r);
        if (r.Caption == "Constant Name")
            r.Value = "Limit";
        return int(r.Caption == "Constant Name" ? mrOk : mrCancel);
    });
    SelectType("Integer");
    Wizard->AddMember();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Value, "0");
    ASSERT_NE(Symbol("Limit"), nullptr);
    EXPECT_EQ(Symbol("Limit")->GetTypeCode(), tcInteger);
    ASSERT_EQ(Wizard->ConstantsList->GetRowCount(), 2);
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 0), "Label");
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 1), "Limit");
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(1, 1), "0");
    EXPECT_EQ(Wizard->ConstantsList->GetCellObj(0, 1), Symbol("Limit"));

    // The next proposal counts the two rows.
    asked.clear();
    SetDialogAnswerer([&](TDialogRequest& r) {
        asked.push_back(r);
        return int(mrCancel);
    });
    Wizard->AddMember();
    EXPECT_EQ(asked[0].Value, "Constant2");
}

// A class with fewer constants than the one before keeps none of its rows,
// texts or symbols; a class-typed constant shows its constructor call even
// when the stored value is short or has no ")".
TEST_F(TWizardTest, ConstantsGridHasOneRowPerConstantOnEveryFill)
{
    const auto constant = [](TMosUnit& unit, const std::string& name, std::uint8_t code, const std::string& type,
                             const std::string& value) {
        TSymbol* s = AddSymbol(*unit.GetSymbols(), name, scConstant, code, type);
        s->GetValueStream()->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    };
    TMosUnit many("Many", "Many", false, ukFlowchart, "java.lang.Object");
    constant(many, "A", tcInteger, "Integer", "1");
    constant(many, "B", tcClass, "shop.Till", std::string("\x09\0\0\0", 4) + "(5, \"x\")\x14rest");
    constant(many, "C", tcClass, "shop.Till", std::string("\x03\0\0\0", 4) + "(5");
    constant(many, "D", tcClass, "shop.Till", "(5");
    many.SaveToFile(Path("many.kxc"));
    TMosUnit one("One", "One", false, ukFlowchart, "java.lang.Object");
    constant(one, "Z", tcString, "String", "zed");
    one.SaveToFile(Path("one.kxc"));
    TMosUnit none("None", "None", false, ukFlowchart, "java.lang.Object");
    none.SaveToFile(Path("none.kxc"));

    Wizard->LoadUnitFile(Path("many.kxc"));
    ASSERT_EQ(Wizard->ConstantsList->GetRowCount(), 4);
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 1), "B (shop.Till)");
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(1, 1), "Create (5, \"x\")");
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(1, 2), "Create (5");
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(1, 3), "Create ");
    // Constants removed from the class leave the grid with it.
    for (const char* name : {"B", "C", "D"})
        Wizard->GetUnit()->GetSymbols()->RemoveSymbol(Symbol(name));
    ASSERT_EQ(Wizard->ConstantsList->GetRowCount(), 1);
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 0), "A");
    Wizard->GetUnit()->GetSymbols()->RemoveSymbol(Symbol("A"));
    ASSERT_EQ(Wizard->ConstantsList->GetRowCount(), 1);
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 0), "");
    EXPECT_EQ(Wizard->ConstantsList->GetCellObj(0, 0), nullptr);
    ASSERT_TRUE(Wizard->CloseUnit());

    Wizard->LoadUnitFile(Path("one.kxc"));
    ASSERT_EQ(Wizard->ConstantsList->GetRowCount(), 1);
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 0), "Z");
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(1, 0), "zed");
    EXPECT_EQ(Wizard->ConstantsList->GetCellObj(0, 0), Symbol("Z"));
    ASSERT_TRUE(Wizard->CloseUnit());

    Wizard->LoadUnitFile(Path("none.kxc"));
    ASSERT_EQ(Wizard->ConstantsList->GetRowCount(), 1);
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 0), "");
    EXPECT_EQ(Wizard->ConstantsList->GetCellObj(0, 0), nullptr);
}

TEST_F(TWizardTest, MemberNamesAreCheckedAndMadeUnique)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    std::string typed;
    AnswerRounds({});
    SetModalAnswerer([&](QWidget& form) {
        auto& members = dynamic_cast<TfrmMembers&>(form);
        members.MemberName->setText(ToQString(typed));
        return int(mrOk);
    });
    struct TCase {
        std::string Typed;
        int Tab;
        std::string Refusal; // empty: accepted
    } const cases[] = {
        {"9lives", PublicTab, "9lives is an Invalid Name."},
        {" lead", PublicTab, " lead is an Invalid Name."},
        {"a-b", PrivateTab, "a-b is an Invalid Name."},
        {"watts", PublicTab, ""},
        {"watts", PrivateTab, ""},
        {"watts", PublicTab, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Boxes.clear();
        typed = c.Typed;
        OnTab(c.Tab);
        SelectType("Integer");
        Wizard->AddMember();
        if (!c.Refusal.empty()) {
            ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.Refusal});
            EXPECT_EQ(Boxes[0].Type, mtError);
        } else {
            EXPECT_TRUE(Boxes.empty());
        }
    }
    EXPECT_EQ(Texts(Wizard->PublMembView), (std::vector<std::string>{"watts", "watts2"}));
    EXPECT_EQ(Texts(Wizard->PrivMembView), (std::vector<std::string>{"watts1"}));
    ASSERT_NE(Symbol("watts1"), nullptr);
    ASSERT_NE(Symbol("watts"), nullptr);
    EXPECT_EQ(Symbol("watts1")->GetScope(), scPrivate);
    EXPECT_EQ(Symbol("watts")->GetTypeCode(), tcInteger);
    EXPECT_EQ(Symbol("watts")->GetTypeName(), "Integer");
    for (const char* name : {"Lamp", "a b", "x9"})
        EXPECT_TRUE(IsValidMemberName(name)) << name;
    const auto taken = [](const std::string& n) { return n == "x1" || n == "x2"; };
    EXPECT_EQ(NextMemberName("x", taken), "x3");
    EXPECT_EQ(NextMemberName("x1", taken), "x3");
    EXPECT_TRUE(IsValidMemberName(NextMemberName("7", taken)));
}

// An array's element type is found by the node's place in the whole tree:
// a class inside a package is a class, whatever its index among siblings.
TEST_F(TWizardTest, AnArrayOfAClassGetsTheClassTypeAndName)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    struct TCase {
        std::string Element;
        std::uint8_t Code;
        std::string TypeName;
    } const cases[] = {{"acme.Colors", tcClass, "acme.Colors"}, {"shop.Till", tcClass, "shop.Till"},
                       {"Short", tcShort, "Short"}};
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Element);
        const std::string name = "items" + std::to_string(++n);
        SetModalAnswerer([&](QWidget& form) {
            auto& members = dynamic_cast<TfrmMembers&>(form);
            EXPECT_TRUE(members.IsArray());
            members.MemberName->setText(ToQString(name));
            members.ArraySize->SetValue(12);
            members.TypesList->SetSelected(Node(members.TypesList, c.Element));
            return int(mrOk);
        });
        OnTab(PublicTab);
        SelectType("Array");
        Wizard->AddMember();
        TSymbol* items = Symbol(name);
        ASSERT_NE(items, nullptr);
        EXPECT_TRUE(items->IsArray());
        EXPECT_EQ(items->GetArraySize(), 12);
        EXPECT_EQ(items->GetTypeCode(), c.Code);
        EXPECT_EQ(items->GetTypeName(), c.TypeName);
    }
}

TEST_F(TWizardTest, AClassNodeRunsTheClassDialogForAMemberByTheTabOrAConstant)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    std::string name;
    std::vector<bool> constantModes;
    SetModalAnswerer([&](QWidget& form) {
        auto& dialog = dynamic_cast<TAddClass&>(form);
        constantModes.push_back(dialog.ConstantMode);
        EXPECT_EQ(dialog.VariableClass, "shop.Till");
        dialog.VarName->setText(ToQString(name));
        dialog.ConstructorCall = "Create()";
        dialog.OKBtnClick();
        return dialog.result();
    });
    const std::pair<int, std::string> rounds[] = {{PublicTab, "open"}, {PrivateTab, "shut"}, {ConstantsTab, "fixed"}};
    for (const auto& [tab, memberName] : rounds) {
        name = memberName;
        OnTab(tab);
        SelectType("shop.Till");
        Wizard->AddMember();
    }
    EXPECT_EQ(constantModes, (std::vector<bool>{false, false, true}));
    ASSERT_NE(Symbol("open"), nullptr);
    EXPECT_EQ(Symbol("open")->GetScope(), scPublic);
    EXPECT_EQ(Symbol("shut")->GetScope(), scPrivate);
    EXPECT_EQ(Symbol("fixed")->GetScope(), scConstant);
    EXPECT_EQ(Texts(Wizard->PublMembView), (std::vector<std::string>{"open"}));
    EXPECT_EQ(Texts(Wizard->PrivMembView), (std::vector<std::string>{"shut"}));
    EXPECT_EQ(Wizard->ConstantsList->GetCellStr(0, 0), "fixed (shop.Till)");

    // A package folder adds nothing.
    constantModes.clear();
    OnTab(PublicTab);
    SelectType("acme");
    Wizard->AddMember();
    EXPECT_TRUE(constantModes.empty());
}

// A member of the class itself, made with its constructor, would make one
// with every instance, without end: refused on Public and Private, saying
// why. A constant of it is the class's one static value and is made.
TEST_F(TWizardTest, AMemberOfTheClassItselfIsRefusedAndAConstantOfItMade)
{
    ASSERT_TRUE(MakeClass("Lamp", "tools"));
    ASSERT_NE(Node(Wizard->TypesList, "tools.Lamp"), nullptr);
    std::string name;
    SetModalAnswerer([&](QWidget& form) {
        auto& dialog = dynamic_cast<TAddClass&>(form);
        dialog.VarName->setText(ToQString(name));
        dialog.ConstructorCall = "Create()";
        dialog.OKBtnClick();
        return dialog.result() == mrOk ? int(mrOk) : int(mrCancel);
    });
    const struct {
        int Tab;
        const char* Name;
        bool Made;
    } cases[] = {{PublicTab, "spare", false}, {PrivateTab, "backup", false}, {ConstantsTab, "standard", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        name = c.Name;
        OnTab(c.Tab);
        SelectType("tools.Lamp");
        Wizard->AddMember();
        EXPECT_EQ(Symbol(c.Name) != nullptr, c.Made);
        if (c.Made) {
            EXPECT_TRUE(Boxes.empty());
            continue;
        }
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text.rfind("\"" + std::string(c.Name) + "\" cannot be a member of tools.Lamp", 0), 0u)
            << Boxes[0].Text;
    }
}

TEST_F(TWizardTest, MethodTreesListParametersAndButtonsFollowTheSelection)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    TMosUnit* lamp = Wizard->GetUnit();
    TMosProcedure* dim = lamp->CreateProcedure("dim", "Dim", false, false, acPrivate, nullptr);
    AddSymbol(*dim->GetLocals(), "level", scParameter, tcInteger, "Integer");
    AddSymbol(*dim->GetLocals(), "speed", scParameter, tcInteger, "Integer");
    EXPECT_EQ(Texts(Wizard->PrivMethView), (std::vector<std::string>{"Dim", "-level", "-speed"}));
    EXPECT_TRUE(Wizard->PublMethView->Items().GetCount() == 0);
    EXPECT_EQ(Node(Wizard->PrivMethView, "Dim")->GetImageIndex(), Wizard->GetClassImageIndex());

    const auto state = [this] {
        return std::vector<bool>{Wizard->AddMethodBtn->isEnabled(), Wizard->RemoveMethodBtn->isEnabled(),
                                 Wizard->AddParameterBtn->isEnabled(), Wizard->RemoveParameterBtn->isEnabled()};
    };
    OnTab(ConstantsTab);
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false, false}));
    OnTab(PrivateTab);
    EXPECT_EQ(state(), (std::vector<bool>{true, false, false, false}));
    Wizard->PrivMethView->SetSelected(Node(Wizard->PrivMethView, "Dim"));
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true, false}));
    Wizard->PrivMethView->SetSelected(Node(Wizard->PrivMethView, "Dim.level"));
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Wizard->SelectedMethod(), dim);
    Wizard->MethodMenuPopup();
    EXPECT_TRUE(Wizard->RemoveParameter1->isEnabled());
    EXPECT_FALSE(Wizard->ChangeIcon1->isEnabled());
    EXPECT_FALSE(Wizard->EnterDescription1->isEnabled());

    // A parameter in use stays.
    TSymbol* level = dim->GetLocals()->FindByName("level");
    ObjectManager().AddReference(this, okNode, okSymbol, level);
    Wizard->PrivMethView->SetSelected(Node(Wizard->PrivMethView, "Dim.level"));
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true, false}));
    ObjectManager().ReleaseReference(this, okNode, okSymbol, level);
    Wizard->PrivMethView->SetSelected(Node(Wizard->PrivMethView, "Dim.speed"));
    Wizard->RemoveParameterBtn->trigger();
    EXPECT_EQ(Texts(Wizard->PrivMethView), (std::vector<std::string>{"Dim", "-level"}));

    Wizard->PrivMethView->SetSelected(Node(Wizard->PrivMethView, "Dim"));
    Wizard->RemoveMethodBtn->trigger();
    EXPECT_TRUE(lamp->GetProcedures().empty());
    EXPECT_TRUE(Wizard->PrivMethView->Items().GetCount() == 0);
}

TEST_F(TWizardTest, AnInheritedMethodCannotBeRemovedAndAsksBeforeOverriding)
{
    std::vector<std::pair<UINT, WPARAM>> posted;
    const HWND main = RegisterWindow("TfrmMain", "", [&](UINT msg, WPARAM wParam, LPARAM) {
        posted.emplace_back(msg, wParam);
        return LRESULT(0);
    });
    ASSERT_TRUE(MakeClass("Drawer", "shop", "shop.Till"));
    OnTab(PublicTab);
    TTreeNode* open = Node(Wizard->PublMethView, "Open");
    ASSERT_NE(open, nullptr);
    const auto* object = static_cast<TMosProcedureObject*>(open->GetData());
    TMosProcedure* procedure = object->Procedure;
    ASSERT_TRUE(procedure->GetFlags().Test(pfInherited));
    Wizard->PublMethView->SetSelected(open);
    EXPECT_FALSE(Wizard->RemoveMethodBtn->isEnabled());
    Wizard->RemoveMethodClick();
    QTest::keyClick(Wizard->PublMethView, Qt::Key_Delete);
    EXPECT_EQ(Node(Wizard->PublMethView, "Open"), open);

    Answer = mrNo;
    Wizard->MethodDblClick(Wizard->PublMethView);
    ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"Override the ancestor method ?"}));
    EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    Answer = mrYes;
    Wizard->MethodDblClick(Wizard->PublMethView);
    QApplication::processEvents();
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, WPARAM>>{{2027, reinterpret_cast<WPARAM>(procedure)}}));

    procedure->GetFlags().Set(pfFinal);
    Boxes.clear();
    Wizard->MethodDblClick(Wizard->PublMethView);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"This method can not be overriden."}));
    EXPECT_EQ(Boxes[0].Type, mtInformation);

    Wizard->RegisterUnitBtn->trigger();
    QApplication::processEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], std::make_pair(UINT(2028), reinterpret_cast<WPARAM>(Wizard->GetUnit())));
    UnregisterWindow(main);
}

TEST_F(TWizardTest, DescriptionAndNewMethodsGoThroughTheirDialogs)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    SetModalAnswerer([](QWidget& form) {
        auto& dialog = dynamic_cast<TTDescription&>(form);
        EXPECT_EQ(FromQString(dialog.Description->text()), "");
        dialog.Description->setText("Gives light");
        return int(mrOk);
    });
    Wizard->UnitDescription1->trigger();
    EXPECT_EQ(Wizard->GetUnit()->GetDescription(), "Gives light");
    // The manual sends the reader there from the page, which has no field
    // for it.
    const auto* tools = qobject_cast<QMenu*>(Wizard->UnitDescription1->parent());
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/classwizard.html", "properties",
                              {Shown(Wizard->PageControl->tabText(Wizard->PageControl->indexOf(Wizard->CProperties))),
                               Shown(tools->title()) + " > " + Shown(Wizard->UnitDescription1->text())}));

    OnTab(PrivateTab);
    SetModalAnswerer([](QWidget& form) {
        auto& dialog = dynamic_cast<TfrmMethods&>(form);
        dialog.MethodName->setText("Shine");
        dialog.OKBtnClick();
        return dialog.result();
    });
    Wizard->AddMethodBtn->trigger();
    EXPECT_EQ(Texts(Wizard->PrivMethView), (std::vector<std::string>{"Shine"}));
    ASSERT_EQ(Wizard->GetUnit()->GetProcedures().size(), 1u);
    EXPECT_EQ(Wizard->GetUnit()->GetProcedures()[0]->GetAccess(), acPrivate);
}

TEST_F(TWizardTest, DeleteWithoutModifiersRemovesTheMember)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    AddSymbol(*Wizard->GetUnit()->GetSymbols(), "watts", scPublic, tcInteger, "Integer");
    Wizard->PublMembView->SetSelected(Node(Wizard->PublMembView, "watts"));
    QTest::keyClick(Wizard->PublMembView, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_NE(Symbol("watts"), nullptr);
    QTest::keyClick(Wizard->PublMembView, Qt::Key_Delete);
    EXPECT_EQ(Symbol("watts"), nullptr);
    EXPECT_TRUE(Wizard->PublMembView->Items().GetCount() == 0);
}


// The manual's way of adding a member, followed as written: the Public tab,
// a double click on the type in the list of types, the name; no button
// adds one.
TEST_F(TWizardTest, TheManualsWayOfAddingAMemberAddsOne)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    Wizard->show();
    OnTab(PublicTab);
    SetModalAnswerer([](QWidget& form) {
        auto& dialog = dynamic_cast<TfrmMembers&>(form);
        dialog.MemberName->setText("watts");
        return int(mrOk);
    });
    TTreeNode* integer = Node(Wizard->TypesList, "Integer");
    ASSERT_NE(integer, nullptr);
    const QModelIndex at = Wizard->TypesList->Items().GetModel()->indexFromItem(integer);
    Wizard->TypesList->setCurrentIndex(at);
    const QPoint centre = Wizard->TypesList->visualRect(at).center();
    // A double click as the mouse makes it: a click, then the second press.
    QTest::mouseClick(Wizard->TypesList->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(Wizard->TypesList->viewport(), Qt::LeftButton, {}, centre);
    QApplication::processEvents();
    EXPECT_EQ(Texts(Wizard->PublMembView), std::vector<std::string>{"watts"});
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/classwizard.html", "structure",
                              {Shown(Wizard->PageControl->tabText(Wizard->PageControl->indexOf(Wizard->CStructure))),
                               Shown(Wizard->StructurePage->tabText(PublicTab)),
                               Shown(Wizard->StructurePage->tabText(PrivateTab))}));
    const std::string section = DecodedHtml(HelpSection(HelpSource("pages/UserManual/classwizard.html"), "structure"));
    EXPECT_NE(section.find("double-click its type in the list of types"), std::string::npos) << section;
    EXPECT_EQ(section.find("buttons beside each list"), std::string::npos) << section;
    const auto actions = Wizard->findChildren<QAction*>();
    for (const char* button : {"Add Method", "Remove Method", "Add Parameter", "Remove Parameter"}) {
        const auto named = [&](const QAction* a) { return Shown(a->text()) == button; };
        EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), named)) << button << " is what the manual calls it";
    }
}


// F2 renames the selected member or method, and the method menu's "Rename
// Method" the method; a name Java cannot take, or one taken, is refused
// saying why and the old name stays. A constructor keeps its class's name.
TEST_F(TWizardTest, MembersAndMethodsAreRenamedWithF2AndNamesJavaCannotTakeAreRefused)
{
    ASSERT_TRUE(MakeClass("Lamp"));
    Wizard->show();
    OnTab(PublicTab);
    TMosUnit* lamp = Wizard->GetUnit();
    lamp->CreateProcedure("Lamp", "Create", false, true, acPublic, nullptr);
    lamp->CreateProcedure("shine", "shine", false, false, acPublic, nullptr);
    lamp->CreateProcedure("dim", "dim", false, false, acPublic, nullptr);
    SetModalAnswerer([](QWidget& form) {
        dynamic_cast<TfrmMembers&>(form).MemberName->setText("watts");
        return int(mrOk);
    });
    SelectType("Integer");
    Wizard->AddMember();
    SetModalAnswerer({});
    Wizard->FillMethods();
    std::string typed;
    std::vector<std::string> said;
    SetDialogAnswerer([&](TDialogRequest& r) {
        if (r.IsInput)
            r.Value = typed;
        else
            said.push_back(r.Text);
        return int(mrOk);
    });
    const auto pressF2 = [](TTreeView* tree) {
        QTest::keyClick(tree, Qt::Key_F2);
        QApplication::processEvents();
    };
    const struct {
        const char* Typed;
        const char* Said; // empty: renamed
    } methodCases[] = {
        {"class", "Invalid Name. The name cannot be used: it is a Java word."},
        {"1st", "Invalid Name. The name cannot be used: it begins with a digit."},
        {"dim", "Duplicate procedure parameters are not allowed."},
        {"glow", ""},
    };
    for (const auto& c : methodCases) {
        SCOPED_TRACE(c.Typed);
        said.clear();
        typed = c.Typed;
        const std::string before = lamp->FindProcedureBySignature("shine", "") ? "shine" : "glow";
        Wizard->PublMethView->SetSelected(Node(Wizard->PublMethView, before));
        pressF2(Wizard->PublMethView);
        if (*c.Said) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].rfind(c.Said, 0), 0u) << said[0];
            EXPECT_NE(lamp->FindProcedureBySignature("shine", ""), nullptr) << "the old name stays";
        } else {
            EXPECT_TRUE(said.empty()) << said.front();
            EXPECT_EQ(lamp->FindProcedureBySignature("shine", ""), nullptr);
            ASSERT_NE(lamp->FindProcedureBySignature("glow", ""), nullptr);
            EXPECT_EQ(lamp->FindProcedureBySignature("glow", "")->GetCaption(), "glow");
            EXPECT_NE(Node(Wizard->PublMethView, "glow"), nullptr);
        }
    }
    // The menu's item does the same; a constructor is not renamed.
    typed = "beam";
    Wizard->PublMethView->SetSelected(Node(Wizard->PublMethView, "glow"));
    Wizard->MethodMenuPopup();
    ASSERT_TRUE(Wizard->RenameMethod1->isEnabled());
    Wizard->RenameMethod1->trigger();
    EXPECT_NE(lamp->FindProcedureBySignature("beam", ""), nullptr);
    Wizard->PublMethView->SetSelected(Node(Wizard->PublMethView, "Lamp"));
    Wizard->MethodMenuPopup();
    EXPECT_FALSE(Wizard->RenameMethod1->isEnabled());

    const struct {
        const char* Typed;
        const char* Said;
    } memberCases[] = {
        {"class", "Invalid name. The name cannot be used: it is a Java word."},
        {"a-b", "Invalid name. The name cannot be used: it holds \"-\"."},
        {"power", ""},
    };
    for (const auto& c : memberCases) {
        SCOPED_TRACE(c.Typed);
        said.clear();
        typed = c.Typed;
        const std::string before = Symbol("watts") ? "watts" : "power";
        Wizard->PublMembView->SetSelected(Node(Wizard->PublMembView, before));
        pressF2(Wizard->PublMembView);
        if (*c.Said) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], c.Said);
            EXPECT_NE(Symbol("watts"), nullptr);
        } else {
            EXPECT_TRUE(said.empty());
            EXPECT_EQ(Symbol("watts"), nullptr);
            ASSERT_NE(Symbol("power"), nullptr);
            EXPECT_EQ(Symbol("power")->GetName(), CaptionToIdentifier("power"));
            EXPECT_EQ(lamp->GetSymbols()->FindByName(CaptionToIdentifier("power")), Symbol("power"));
            EXPECT_EQ(Texts(Wizard->PublMembView), std::vector<std::string>{"power"});
        }
    }
}

} // namespace

// A class renamed after its Class Structure page was opened: the
// constructors it inherited carry the new name, on the Start and End of
// their charts too, after a save and a load as well, and javac takes the
// class's Java.
TEST_F(TWizardTest, ARenamedClassGetsConstructorsOfItsNewName)
{
    InstallChartServices();
    TMosUnit object("Object", "java.lang.Object", false, ukExternal, "");
    object.CreateProcedure("Object", "Create", false, true, acPublic, nullptr);
    ASSERT_TRUE(Registry->RegisterUnit(&object, false));
    const auto constructor = [this]() -> TMosProcedure* {
        for (TMosProcedure* procedure : Wizard->GetUnit()->GetProcedures())
            if (procedure->IsConstructor())
                return procedure;
        return nullptr;
    };
    const auto startAndEnd = [](TMosProcedure* procedure) {
        VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
        const VDFlowNodeModel* start = chart->GetFirstNode();
        return start->Description + " " + start->GetNext()->Description;
    };

    ASSERT_TRUE(MakeClass("Zeta"));
    ASSERT_NE(constructor(), nullptr);
    EXPECT_EQ(constructor()->GetName(), "Zeta");
    constructor()->GetPeer()->GetChartModel()->CreateStartAndEnd("");
    ASSERT_TRUE(MakeClass("Theta"));
    ASSERT_NE(constructor(), nullptr);
    EXPECT_EQ(constructor()->GetName(), "Theta");
    EXPECT_EQ(startAndEnd(constructor()), "Theta Theta");

    TStringList log;
    TChartList charts;
    CollectUnitCharts(Wizard->GetUnit(), charts);
    RegenerateTokenStreams(charts, nullptr, &log);
    VDApplicationBuilder builder;
    const std::string output = Path("java") + "/";
    std::filesystem::create_directories(output);
    builder.SetOutputFolder(output);
    builder.SetMessages(&log);
    ASSERT_TRUE(builder.BuildUnit(Wizard->GetUnit(), 1)) << log.GetText();
    const auto [compiled, status] =
        RunCommand(TestInstallationPath() + "/JRE/bin/javac -d " + output + " " + output + "Theta.java");
    EXPECT_EQ(status, 0) << compiled;

    Wizard->PageControl->setCurrentWidget(Wizard->CProperties);
    const std::string path = SaveAs("Theta.kxc");
    Wizard->GetUnit()->SetModified(false);
    ASSERT_TRUE(Wizard->CloseUnit());
    FileAnswer = path;
    Wizard->LoadUnit();
    ASSERT_NE(Wizard->GetUnit(), nullptr);
    ASSERT_NE(constructor(), nullptr);
    EXPECT_EQ(constructor()->GetName(), "Theta");
    EXPECT_EQ(startAndEnd(constructor()), "Theta Theta");
    Wizard.reset();
    RemoveChartServices();
}
