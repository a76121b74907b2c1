// The class registry over real files: class records, index and record
// files written and read back, the temporary registry of project classes,
// interface lists, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/interfacelist.h"
#include "model/tempclassregistry.h"
#include "modeltest.h"
#include "platform/rtl/stream.h"
#include "platform/ui/treeview.h"
#include "registrytest.h"

namespace {

std::string Sorted(TTreeNode* first)
{
    std::string out;
    for (TTreeNode* n = first; n; n = n->GetNextSibling()) {
        if (!out.empty())
            out += ",";
        out += n->GetText();
        if (n->HasChildren()) {
            out += "(";
            out += Sorted(n->GetFirstChild());
            out += ")";
        }
    }
    return out;
}

std::string InterfaceFile(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries)
{
    Bytes b;
    b.Fill(32, 'H').I32(static_cast<std::int32_t>(entries.size()));
    for (const auto& [name, implementors] : entries) {
        b.Str(name).I32(static_cast<std::int32_t>(implementors.size()));
        for (const std::string& c : implementors)
            b.Str(c);
    }
    return b.Data;
}

using ClassRecordTest = RegistryTest;
using ClassRegistryTest = RegistryTest;

// ------------------------------------------------------------ class records

TEST_F(ClassRecordTest, RecordOfAClassWithoutMethodsHasThisLayout)
{
    OpenRegistry();
    TMosUnit unit("Empty", "acme.Empty", false, ukFlowchart, "");
    TClassInfo info(&unit, false);
    info.SetPosition(1234);
    TMemoryStream stream;
    info.WriteToStream(&stream);
    Bytes expected;
    expected.Str("Empty").Str("Empty").Str("java.lang.Object").Str("java.lang.Object");
    expected.I32(static_cast<std::int32_t>(unit.GetFlags().GetWord()));
    expected.I32(0);  // members
    expected.I32(0);  // methods
    for (int op = 0; op < 7; ++op)
        expected.U8(0).Str("");
    expected.U8(1).I32(9).I32(1234);
    EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), expected.Data);
}

TEST_F(ClassRecordTest, MethodChainPointsAtEachNextRecordAndReadsBack)
{
    OpenRegistry();
    auto unit = MakeUnit("Saw", "acme.tools.Saw");
    unit->CreateProcedure("sharpen", "Sharpen", true, false, acPublic, nullptr);
    unit->CreateProcedure("Saw", "Create", false, true, acPublic, nullptr);
    TClassInfo made(unit.get(), false);
    ASSERT_EQ(made.GetMethods().size(), 3u); // the private one is left out
    TMemoryStream stream;
    stream.WriteBytes("prefix");
    made.WriteToStream(&stream);
    stream.SetPosition(6);
    TClassInfo read(&stream);
    EXPECT_EQ(read.GetName(), "Saw");
    EXPECT_EQ(read.GetAncestorList(), "java.lang.Object");
    EXPECT_EQ(read.GetMembers()->GetCount(), 2); // width and LIMIT, not secret
    ASSERT_EQ(read.GetMethods().size(), 3u);
    EXPECT_EQ(read.GetMethods()[0]->GetCaption(), "Cut Wood");
    EXPECT_TRUE(read.GetMethods()[0]->HasResult());
    EXPECT_EQ(read.GetMethods()[0]->GetParameters()->GetCount(), 1);
    EXPECT_TRUE(read.GetMethods()[1]->GetFlags().Test(pfFinal));
    EXPECT_TRUE(read.GetMethods()[2]->GetFlags().Test(pfConstructor));
    EXPECT_EQ(read.GetMethods()[2]->GetNext(), -1);
    EXPECT_EQ(read.GetUnit(), nullptr);
}

TEST_F(ClassRecordTest, DamagedRecordsRaiseAndNeverLoop)
{
    OpenRegistry();
    auto unit = MakeUnit("Saw", "acme.tools.Saw");
    TClassInfo made(unit.get(), false);
    TMemoryStream stream;
    made.WriteToStream(&stream);
    const std::string whole(stream.Bytes().begin(), stream.Bytes().end());
    // Cut short anywhere: an error, never a crash.
    for (size_t cut : {size_t{3}, whole.size() / 3, whole.size() / 2, whole.size() - 40}) {
        TMemoryStream part;
        part.WriteBytes(whole.substr(0, cut));
        part.SetPosition(0);
        EXPECT_THROW(TClassInfo{&part}, Exception) << cut;
    }
    // A next offset pointing backwards would walk in circles.
    TMethodInfo method(unit->GetProcedures()[0]);
    TMemoryStream looping;
    Bytes head;
    head.Str("A").Str("A").Str("P").Str("P").I32(0).I32(0).I32(1);
    looping.WriteBytes(head.Data);
    const std::int64_t start = looping.GetPosition();
    method.WriteToStream(&looping, false);
    looping.SetPosition(looping.GetSize() - 4);
    looping.WriteInt32(static_cast<std::int32_t>(start));
    looping.SetPosition(0);
    EXPECT_THROW(TClassInfo{&looping}, Exception);
}

TEST_F(ClassRecordTest, LiveClassFollowsPublicChangesOnlyAndOutlivesItsUnit)
{
    OpenRegistry();
    auto unit = MakeUnit("Saw", "acme.tools.Saw");
    auto info = std::make_unique<TClassInfo>(unit.get(), true);
    EXPECT_TRUE(info->IsInMemory());
    EXPECT_EQ(info->GetUnit(), unit.get());
    EXPECT_EQ(info->GetMembers()->GetCount(), 2);
    TSymbolTable* members = info->GetMembers();
    AddSymbol(*unit->GetSymbols(), "hidden2", scPrivate, tcInteger, "Integer");
    EXPECT_EQ(members->GetCount(), 2);
    AddSymbol(*unit->GetSymbols(), "height", scPublic, tcInteger, "Integer");
    EXPECT_EQ(members->GetCount(), 3);
    TMosProcedure* plane = unit->CreateProcedure("plane", "Plane", false, false, acPublic, nullptr);
    EXPECT_EQ(info->GetMethods().size(), 2u);
    // A parameter given after the method was made is what its calls offer.
    auto depth = std::make_unique<TSymbol>("depth", true, false, false, scParameter, "Integer", tcInteger, "depth");
    ASSERT_TRUE(plane->GetLocals()->AddSymbol(depth));
    ASSERT_EQ(info->GetMethods().back()->GetName(), "plane");
    EXPECT_EQ(info->GetMethods().back()->GetParameters()->GetCount(), 1);
    unit.reset(); // the unit goes first
    EXPECT_EQ(info->GetUnit(), nullptr);
    info.reset();
}

TEST_F(ClassRecordTest, AncestorListComesFromTheRegisteredParent)
{
    OpenRegistry();
    TMosUnit object("Object", "java.lang.Object", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&object, false));
    // The root class is not its own parent.
    EXPECT_EQ(Registry->FindClass("java.lang.Object")->GetParentClassName(), "");
    EXPECT_EQ(Registry->FindClass("java.lang.Object")->GetAncestorList(), "");
    TMosUnit tool("Tool", "acme.Tool", false, ukFlowchart, "java.lang.Object");
    ASSERT_TRUE(Registry->RegisterUnit(&tool, false));
    EXPECT_EQ(Registry->FindClass("acme.Tool")->GetAncestorList(), "java.lang.Object");
    TMosUnit saw("Saw", "acme.Saw", false, ukFlowchart, "acme.Tool");
    TClassInfo info(&saw, false);
    EXPECT_EQ(info.GetAncestorList(), "java.lang.Object,acme.Tool");
}

// ------------------------------------------------------------ the registry

TEST_F(ClassRegistryTest, EmptyFolderGivesTheEightTypeRoots)
{
    OpenRegistry();
    EXPECT_EQ(Sorted(Registry->GetTree()->GetFirstNode()), "Boolean,Byte,Character,Short,Integer,Float,String,Array");
    EXPECT_DOUBLE_EQ(Registry->GetVersion(), 5.07);
    EXPECT_EQ(Registry->FindClass("java.lang.Object"), nullptr);
    EXPECT_EQ(Registry->FindClass(""), nullptr);
}

TEST_F(ClassRegistryTest, RegisteredClassesAreWrittenAndFoundAgain)
{
    OpenRegistry();
    auto saw = MakeUnit("Saw", "acme.tools.Saw");
    auto drill = MakeUnit("Drill", "acme.power.Drill");
    auto object = MakeUnit("Object", "java.lang.Object");
    ASSERT_TRUE(Registry->RegisterUnit(saw.get(), false));
    ASSERT_TRUE(Registry->RegisterUnit(drill.get(), false));
    ASSERT_TRUE(Registry->RegisterUnit(object.get(), false));
    EXPECT_FALSE(Registry->RegisterUnit(MakeUnit("Loose", "Loose").get(), false)); // no package
    EXPECT_TRUE(std::filesystem::exists(Classes + "/acme.reg"));
    CloseRegistry(); // writes the two index files
    ASSERT_TRUE(std::filesystem::exists(Classes + "/acme.idx"));
    ASSERT_TRUE(std::filesystem::exists(Classes + "/java.idx"));

    OpenRegistry();
    EXPECT_EQ(Sorted(Registry->GetTree()->GetFirstNode()),
              "Boolean,Byte,Character,Short,Integer,Float,String,Array,acme(power(Drill),tools(Saw)),"
              "java(lang(Object))");
    TClassInfo* found = Registry->FindClass("ACME.tools.saw");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), "Saw");
    EXPECT_EQ(found->GetMethods().size(), 1u);
    EXPECT_EQ(Registry->FindClass("acme.power.Drill")->GetMembers()->GetCount(), 2);
    EXPECT_NE(Registry->FindMethod("acme.tools.Saw", "Cut Wood"), nullptr);
    EXPECT_EQ(Registry->FindMethod("acme.tools.Saw", "cut"), nullptr); // captions, not names
    EXPECT_EQ(Registry->GetClassOperators("acme.Nothing"), nullptr);
    EXPECT_EQ(Registry->FindAliasName("acme.Saw"), "acme.tools.Saw");
    EXPECT_EQ(Registry->FindAliasName("acme.saw"), "");
    EXPECT_EQ(Registry->FindPackageNode("ACME.TOOLS")->GetText(), "tools");
    // Unloading forgets the records; the next lookup reads them again.
    Registry->UnloadClassInfos(false);
    ASSERT_NE(Registry->FindClass("acme.tools.Saw"), nullptr);
    EXPECT_EQ(Registry->FindClass("acme.tools.Saw")->GetMethods().size(), 1u);
}

TEST_F(ClassRegistryTest, IndexFileHasThisLayout)
{
    OpenRegistry();
    TMosUnit saw("Saw", "acme.tools.Saw", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    CloseRegistry();
    const std::string file = FileBytes(Classes + "/acme.idx");
    Bytes records;
    records.Str("acme").Str("acme").Str("").I32(6).I32(-1).I32(8);
    records.Str("tools").Str("tools").Str("").I32(0).I32(-1).I32(8);
    records.Str("acme.tools.Saw").Str("Saw").Str("").I32(0).I32(0).I32(9);
    const std::string text = "acme\r\n\ttools\r\n\t\tSaw\r\n";
    Bytes expected;
    expected.Raw(std::string("reg    \0", 8)).F64(5.07);
    ASSERT_EQ(file.size(), 92 + records.Data.size() + text.size());
    EXPECT_EQ(file.substr(0, 16), expected.Data);
    EXPECT_EQ(file.substr(8, 8), std::string("\x48\xE1\x7A\x14\xAE\x47\x14\x40", 8));
    EXPECT_EQ(file.substr(24, 64), std::string(64, '\xDD'));
    Bytes offset;
    offset.I32(static_cast<std::int32_t>(92 + records.Data.size()));
    EXPECT_EQ(file.substr(88, 4), offset.Data);
    EXPECT_EQ(file.substr(92), records.Data + text);
}

TEST_F(ClassRegistryTest, HandMadeIndexFileIsRead)
{
    // A record file with one class record at offset 0 and its index, named
    // with a second dot and capitals: the root is "acme".
    TMosUnit saw("Saw", "acme.tools.Saw", false, ukFlowchart, "");
    {
        TClassInfo info(&saw, false);
        TMemoryStream reg;
        info.WriteToStream(&reg);
        WriteText(Classes + "/acme.reg", std::string(reg.Bytes().begin(), reg.Bytes().end()));
    }
    Bytes records;
    records.Str("acme").Str("acme").Str("").I32(2).I32(-1).I32(8);
    records.Str("tools").Str("tools").Str("").I32(0).I32(-1).I32(8);
    records.Str("acme.tools.Saw").Str("Saw").Str("").I32(0).I32(0).I32(9);
    Bytes idx;
    idx.Raw(std::string("reg    \0", 8)).F64(5.07).F64(0).Fill(64, '\xDD');
    idx.I32(static_cast<std::int32_t>(92 + records.Data.size())).Raw(records.Data).Raw("acme\r\n tools\r\n\t Saw\r\n");
    WriteText(Classes + "/acme.extra.IDX", idx.Data);
    OpenRegistry();
    TClassInfo* info = Registry->FindClass("acme.tools.Saw");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetKey(), "acme0");
    EXPECT_EQ(Registry->GetNodeName(Registry->FindNode("acme.tools.Saw")), "acme.tools.Saw");
    CloseRegistry();
    // Only read, never changed: left alone.
    EXPECT_FALSE(std::filesystem::exists(Classes + "/acme.idx"));
    EXPECT_EQ(FileBytes(Classes + "/acme.extra.IDX"), idx.Data);
}

// The class word and the unit's name (the class's text) are read back from
// the index as its package words are: a class whose word is empty or too
// long, or whose text the index could not hold, is refused with why, and
// the package's index still reads back whole. A unit's name may hold blanks
// (a project's "Demo Constants"): such a class is registered and read back.
TEST_F(ClassRegistryTest, AClassWhoseWordOrTextTheIndexCouldNotReadBackIsRefused)
{
    OpenRegistry();
    const struct {
        std::string Name;
        std::string ClassName;
        std::string Why;
    } refused[] = {
        {"Saw", "acme." + std::string(201, 'W'), "the class word \""},
        {"Saw", "acme." + std::string(300, 'W'), "the class word \""},
        {"Saw", "acme.", "the class word \"\" of the class acme."},
        {std::string(201, 'S'), "acme.Saw", "the unit name \""},
        {" Lead", "acme.Lead", "the unit name \" Lead\""},
        {"Two\tWords", "acme.TwoWords", "the unit name \"Two\tWords\""},
        {"a/b", "acme.Slash", "the unit name \"a/b\""},
        {"Loose", "Loose", "the class Loose has no package"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.ClassName.substr(0, 20));
        auto unit = MakeUnit(c.Name, c.ClassName);
        std::string why;
        EXPECT_FALSE(Registry->RegisterUnit(unit.get(), false, &why));
        EXPECT_EQ(why.rfind(c.Why, 0), 0u) << why;
        EXPECT_EQ(Registry->FindClass(c.ClassName), nullptr);
    }
    auto longest = MakeUnit(std::string(MaxClassNameLength, 'S'), "acme." + std::string(MaxClassNameLength, 'W'));
    ASSERT_TRUE(Registry->RegisterUnit(longest.get(), false));
    auto constants = MakeUnit("Demo Constants", "acme.Demo_Constants");
    ASSERT_TRUE(Registry->RegisterUnit(constants.get(), false));
    CloseRegistry();
    OpenRegistry();
    EXPECT_TRUE(Registry->GetRefusedIndexes().empty()) << Registry->GetRefusedIndexes().front();
    EXPECT_NE(Registry->FindClass("acme." + std::string(MaxClassNameLength, 'W')), nullptr);
    ASSERT_NE(Registry->FindClass("acme.Demo_Constants"), nullptr);
    EXPECT_EQ(Registry->FindNode("acme.Demo_Constants")->GetText(), "Demo Constants");
}

TEST_F(ClassRegistryTest, DamagedIndexFilesAreLeftOutAndUntouched)
{
    TMosUnit saw("Saw", "good.Saw", false, ukFlowchart, "");
    OpenRegistry();
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    CloseRegistry();
    const std::string good = FileBytes(Classes + "/good.idx");
    Bytes header;
    header.Raw(std::string("reg    \0", 8)).F64(5.07).F64(0).Fill(64, '\xDD');
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"short", good.substr(0, 50)},
        {"magic", "XXX" + good.substr(3)},
        {"version", good.substr(0, 8) + Bytes().F64(9.5).Data + good.substr(16)},
        {"offset", header.Data + Bytes().I32(1 << 30).Data},
        {"records", header.Data + Bytes().I32(100).Data + std::string(8, '\0') + "root\r\n"},
        {"levels", header.Data + Bytes().I32(92).Data + "root\r\n\t\tdeep\r\n"},
    };
    for (const auto& [name, bytes] : damaged)
        WriteText(Classes + "/" + name + ".idx", bytes);
    OpenRegistry();
    EXPECT_NE(Registry->FindClass("good.Saw"), nullptr);
    EXPECT_EQ(Registry->GetTree()->GetTopCount(), 9);
    // Each is named for the user, in name order.
    ASSERT_EQ(Registry->GetRefusedIndexes().size(), damaged.size());
    EXPECT_EQ(Registry->GetRefusedIndexes()[0].rfind("The class index " + Classes + "/levels.idx cannot be read: ", 0), 0u)
        << Registry->GetRefusedIndexes()[0];
    // A class of a damaged package is refused rather than writing its index anew.
    TMosUnit more("More", "short.More", false, ukFlowchart, "");
    EXPECT_FALSE(Registry->RegisterUnit(&more, false));
    CloseRegistry();
    for (const auto& [name, bytes] : damaged)
        EXPECT_EQ(FileBytes(Classes + "/" + name + ".idx"), bytes) << name;
}

// The root's name names the record file beside the index: a name too long
// for a file, or one that is no plain class name, leaves the index out with
// the file named, and nothing outside the classes folder is opened.
TEST_F(ClassRegistryTest, AnIndexWhoseNamesAreNoPlainClassNamesIsLeftOut)
{
    const std::string outside = Classes + "/../outside.reg";
    WriteText(outside, "precious");
    const auto index = [](const std::string& root) {
        Bytes records;
        records.Str(root).Str(root).Str("").I32(2).I32(-1).I32(8);
        records.Str(root + ".Saw").Str("Saw").Str("").I32(0).I32(0).I32(9);
        Bytes idx;
        idx.Raw(std::string("reg    \0", 8)).F64(5.07).F64(0).Fill(64, '\xDD');
        idx.I32(static_cast<std::int32_t>(92 + records.Data.size())).Raw(records.Data).Raw(root + "\r\n Saw\r\n");
        return idx.Data;
    };
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"long", std::string(5000, 'a')},
        {"up", "../outside"},
        {"space", "two words"},
    };
    for (const auto& [file, root] : hostile)
        WriteText(Classes + "/" + file + ".idx", index(root));
    ASSERT_NO_THROW(OpenRegistry());
    for (const auto& [file, root] : hostile) {
        EXPECT_EQ(Registry->FindNode(root + ".Saw"), nullptr) << file;
        EXPECT_EQ(Registry->FindClass(root + ".Saw"), nullptr) << file;
    }
    for (TTreeNode* node = Registry->GetTree()->GetFirstNode(); node; node = node->GetNext())
        Registry->GetClassInfo(node);
    CloseRegistry();
    EXPECT_EQ(FileBytes(outside), "precious");
    std::filesystem::remove(outside);
}

TEST_F(ClassRegistryTest, DamagedRecordFileGivesNoClass)
{
    TMosUnit saw("Saw", "acme.Saw", false, ukFlowchart, "");
    OpenRegistry();
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    CloseRegistry();
    WriteText(Classes + "/acme.reg", "garbage");
    OpenRegistry();
    EXPECT_NE(Registry->FindNode("acme.Saw"), nullptr);
    EXPECT_EQ(Registry->FindClass("acme.Saw"), nullptr);
}

TEST_F(ClassRegistryTest, OrphanRecordFileIsAppendedToNotEmptied)
{
    WriteText(Classes + "/acme.reg", "OLD RECORDS");
    OpenRegistry();
    TMosUnit saw("Saw", "acme.Saw", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    EXPECT_EQ(FileBytes(Classes + "/acme.reg").substr(0, 11), "OLD RECORDS");
    Registry->UnloadClassInfos(false);
    ASSERT_NE(Registry->FindClass("acme.Saw"), nullptr);
    EXPECT_EQ(Registry->FindClass("acme.Saw")->GetPosition(), 11);
}

TEST_F(ClassRegistryTest, NewSubPackageFolderComesFirstUnderItsParent)
{
    OpenRegistry();
    TMosUnit saw("Saw", "acme.tools.Saw", false, ukFlowchart, "");
    TMosUnit axe("Axe", "acme.blades.Axe", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    ASSERT_TRUE(Registry->RegisterUnit(&axe, false));
    TTreeNode* acme = Registry->FindPackageNode("acme");
    EXPECT_EQ(acme->GetFirstChild()->GetText(), "blades");
}

TEST_F(ClassRegistryTest, FillTreeViewCopiesAndCanDropTypeRoots)
{
    OpenRegistry();
    TMosUnit saw("Saw", "acme.Saw", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    TMosUnit project("Plan", "Plan", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&project, true));
    TTreeNodes view;
    Registry->FillTreeView(&view, fmRegistry, true);
    EXPECT_EQ(Sorted(view.GetFirstNode()), "acme(Saw)");
    EXPECT_EQ(view.Images, Registry->GetSmallImages());
    Registry->FillTreeView(&view, fmBoth, true);
    EXPECT_EQ(Sorted(view.GetFirstNode()), "acme(Saw),Plan");
    EXPECT_EQ(Registry->GetClassInfo(view.GetTopItem(1)), Registry->FindClass("Plan"));
    view.Clear(); // the records stay the registry's
    EXPECT_NE(Registry->FindClass("acme.Saw"), nullptr);
}

TEST_F(ClassRegistryTest, IndexFileIsReplacedWhole)
{
    OpenRegistry();
    TMosUnit saw("Saw", "acme.Saw", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&saw, false));
    Registry->SaveIndexes();
    TMosUnit axe("Axe", "acme.Axe", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&axe, false));
    WriteText(Classes + "/acme.idx", std::string(5000, '#')); // longer than the new file
    Registry->SaveIndexes();
    const std::string written = FileBytes(Classes + "/acme.idx");
    EXPECT_EQ(written.substr(0, 3), "reg");
    // The header's binary fields may hold a '#' byte: look for the old run.
    EXPECT_LT(written.size(), 5000u);
    EXPECT_EQ(written.find(std::string(16, '#')), std::string::npos);
    for (const auto& e : std::filesystem::directory_iterator(Classes))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// ------------------------------------------------------------ temporary registry

TEST_F(ClassRegistryTest, TemporaryRegistryKeepsProjectClassesAndTellsListeners)
{
    OpenRegistry();
    VDTempClassRegistry* temp = Registry->GetTempRegistry();
    EXPECT_EQ(CurrentTempClassRegistry(), temp);
    std::vector<std::pair<int, bool>> events; // event, class still found
    VDTempClassRegistryListener listener;
    listener.Callback = [&](void*, VDTempClassRegistry* r, int event, TTreeNode* node) {
        events.emplace_back(event, r->GetClassInfo(node) != nullptr);
    };
    temp->AddListener(&listener);
    auto saw = MakeUnit("Saw", "acme.tools.Saw");
    auto other = MakeUnit("saw2", "Acme.tools.Saw2");
    ASSERT_TRUE(Registry->RegisterUnit(saw.get(), true));
    ASSERT_TRUE(Registry->RegisterUnit(other.get(), true));
    EXPECT_EQ(Sorted(temp->GetTree()->GetFirstNode()), "acme(tools(Saw)),Acme(tools(saw2))");
    EXPECT_EQ(Registry->FindClass("acme.tools.saw")->GetUnit(), saw.get());
    EXPECT_THROW(Registry->RegisterUnit(saw.get(), true), Exception);
    EXPECT_TRUE(Registry->UnregisterTemporary("acme.tools.Saw"));
    EXPECT_FALSE(Registry->UnregisterTemporary("acme.tools.Saw"));
    EXPECT_EQ(Sorted(temp->GetTree()->GetFirstNode()), "acme(tools),Acme(tools(saw2))");
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, true}, {0, true}, {1, true}}));
    temp->RemoveListener(&listener);
    TMosUnit java("J", "acme.J", false, ukFlowchart, "");
    java.GetFlags().Set(ufJavaSource);
    EXPECT_FALSE(Registry->RegisterUnit(&java, true));
    EXPECT_EQ(Registry->FindClass("acme.J"), nullptr);
}

// ------------------------------------------------------------ interfaces

TEST_F(ClassRegistryTest, InterfaceListsJoinAndAnswerCaseBlind)
{
    WriteText(Classes + "/a.itfl", InterfaceFile({{"java.lang.Runnable", {"acme.Saw", "acme.Drill"}}}));
    WriteText(Classes + "/b.itfl", InterfaceFile({{"JAVA.LANG.RUNNABLE", {"acme.Axe", "ACME.SAW"}},
                                                  {"java.io.Closeable", {"acme.Tool"}}}));
    WriteText(Classes + "/c.ITFL", InterfaceFile({{"ignored.Capitals", {"x.Y"}}}));
    WriteText(Classes + "/d.itfl", InterfaceFile({{"damaged.One", {"x.Y"}}}).substr(0, 50));
    OpenRegistry();
    const VDInterfaceList* list = Registry->GetInterfaceList();
    ASSERT_EQ(list->GetInterfaces().size(), 2u);
    const auto& runnable = *list->GetInterfaces()[0];
    ASSERT_EQ(runnable.Implementors.size(), 3u);
    EXPECT_EQ(runnable.Implementors[2]->ClassName, "acme.Axe");
    EXPECT_TRUE(Registry->IsInterface("java.lang.runnable"));
    EXPECT_FALSE(Registry->IsInterface("ignored.Capitals"));
    EXPECT_FALSE(Registry->IsInterface("damaged.One"));
    // Implements asks for the class itself, then its ancestors.
    TMosUnit tool("Tool", "acme.Tool", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&tool, false));
    TMosUnit hammer("Hammer", "acme.Hammer", false, ukFlowchart, "acme.Tool");
    TClassInfo info(&hammer, false);
    EXPECT_TRUE(Registry->Implements("java.io.Closeable", &info));
    EXPECT_FALSE(Registry->Implements("java.lang.Runnable", &info));
}

} // namespace
