// The project: its units and listeners, new projects, and its file written,
// read back and checked byte by byte, with damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>
#include <random>
#include <regex>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>
#include <stdexcept>

#include "model/codedebug.h"
#include "model/formcachebase.h"
#include "model/save/folderprojects.h"
#include "model/mosapplication.h"
#include "model/objectmanager.h"
#include "model/save/projectlock.h"
#include "model/projectpresence.h"
#include "model/projectseams.h"
#include "model/save/savejournal.h"
#include "model/save/savesteps.h"
#include "model/tempclassregistry.h"
#include "model/inlinecodestore.h"
#include "modeltest.h"
#include "tests/childprocess.h"
#include "tests/containedprogram.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/treeview.h"
#include "registrytest.h"
#include "tests/exfatdisk.h"
#include "tests/filesizelimit.h"
#include "tests/fulldisk.h"
#include "tests/projectlocktest.h"

namespace {

class ProjectTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        OpenRegistryWithIcons();
        Folder = Path("project");
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override
    {
        Project.reset();
        SetBuildUnitCall({});
        SetSystemPropertySetter({});
        SetFormDesignerService(nullptr);
        SetFormCacheFactory({});
        RegistryTest::TearDown();
    }

    // Loads `path` into a fresh project and expects the project error
    // holding `named`, with nothing of the file taken.
    void ExpectProjectFileRefused(const std::string& path, const std::string& named, TStringList* filesRead = nullptr)
    {
        Project = std::make_unique<TMosApplication>();
        try {
            Project->LoadFromFile(path, filesRead);
            ADD_FAILURE() << "loaded";
        } catch (const EProjectFileError& e) {
            EXPECT_NE(e.GetMessage().find(named), std::string::npos) << e.GetMessage();
        }
        EXPECT_TRUE(Project->GetUnits().empty());
    }

    // "Demo" with six units more, all described "first", saved and closed;
    // its path.
    std::string SavedFirstOfSixUnits()
    {
        TMosApplication& project = NewConsoleApplication("Demo");
        for (int i = 0; i < 6; ++i)
            project.CreateUnit("Unit" + std::to_string(i), true);
        for (TMosUnit* unit : project.GetUnits())
            unit->SetDescription("first");
        project.WriteToFile();
        Project.reset();
        return Folder + "/Demo.mpj";
    }
    TMosApplication& NewConsoleApplication(const std::string& title)
    {
        Project = std::make_unique<TMosApplication>();
        Project->SetTitle(title);
        Project->SetKind(akConsoleApplication);
        TMosProcedure* run = nullptr;
        Project->CreateMainUnit(title, run);
        Project->SetProjectPath(Folder + "/" + title + ".mpj");
        return *Project;
    }

    // Demo and eight units of its own, in its folder made anew.
    TMosApplication& NewDemoInAnEmptyFolder()
    {
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        TMosApplication& project = NewConsoleApplication("Demo");
        for (int i = 0; i < 8; ++i)
            project.CreateUnit("Unit" + std::to_string(i), true);
        return project;
    }

    // A project of its main unit and Unit0, the units' inline code written
    // as the editor writes it, saved with every unit described "old".
    TMosApplication& SavedWithInlineCode(const std::string& title);
    // Saves that drop inline code, killed at their steps, with the files
    // they drop edited or a moved file removed: see its test.
    void ExpectDroppedFilesKeptAndTouchedOnlyWhenProven();
    // A save that drops a file killed at each of its steps: see its test.
    void ExpectDroppingSavesKilledAtEachStepWholeOrSaidSo();
    // Saves with inline code and a form killed at each step, the form's
    // write too: see its test.
    void ExpectKilledSavesNoteOnlyTheUsersFiles();
    std::map<std::string, std::string> SavedEditedOldDescribedNew();

    // Names, classes, symbols (name, type, scope, value) and procedures.
    static std::string Describe(const TMosApplication& project)
    {
        std::string out = project.GetTitle() + "|" + project.GetMainClassName() + "|" +
                          std::to_string(project.GetKind()) + "|" + std::to_string(project.GetCodeTemplateKind());
        for (const TMosUnit* unit : project.GetUnits()) {
            out += "\n" + unit->GetName() + ":" + unit->GetClassName() + ":" + unit->GetParentClassName();
            for (const auto& [id, s] : unit->GetSymbols()->GetSymbolList()) {
                const auto& v = s->GetValueStream()->Bytes();
                out += " [" + s->GetName() + "/" + s->GetTypeName() + "/" + std::to_string(s->GetScope()) + "/" +
                       std::string(v.begin(), v.end()) + "]";
            }
            for (const TMosProcedure* p : unit->GetProcedures())
                out += " (" + p->GetName() + "/" + p->GetCaption() + "/" + std::to_string(p->GetFlags().Test(pfAlwaysMethod)) + ")";
        }
        return out;
    }

    std::string Folder;
    std::unique_ptr<TMosApplication> Project;
};

bool IsProjectFileText(const std::string& text)
{
    return text.compare(0, 9, std::string("MOSAPP\0\0\1", 9)) == 0;
}

struct TRecordedEvent {
    int Event;
    std::string Unit;
    bool operator==(const TRecordedEvent&) const = default;
};

// ------------------------------------------------------------ new projects and the file

TEST_F(ProjectTest, NewConsoleApplicationIsCreatedSavedLoadedAndEqual)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    ASSERT_EQ(project.GetUnits().size(), 2u);
    TMosUnit* constants = project.GetConstantsUnit();
    ASSERT_EQ(constants->GetName(), "Hello Constants");
    EXPECT_NE(constants->GetSymbols()->FindByName("True"), nullptr);
    EXPECT_TRUE(project.GetMainUnit()->IsMainUnit());
    EXPECT_EQ(project.GetMainUnit()->GetPictures().size(), 1u); // the class picture
    EXPECT_NE(Registry->FindClass("Hello"), nullptr);
    EXPECT_TRUE(project.IsModified());
    project.WriteToFile();
    EXPECT_FALSE(project.IsModified());
    EXPECT_TRUE(std::filesystem::exists(Folder + "/Hello.res"));
    EXPECT_TRUE(std::filesystem::exists(Folder + "/Hello.kxc"));
    const std::string before = Describe(project);
    Project.reset();
    EXPECT_EQ(Registry->FindClass("Hello"), nullptr); // gone with the project

    Project = std::make_unique<TMosApplication>();
    TStringList filesRead;
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Hello.mpj", &filesRead));
    EXPECT_EQ(Describe(*Project), before);
    EXPECT_EQ(Project->GetMainUnit()->GetName(), "Hello");
    EXPECT_EQ(Project->GetConstantsUnit()->GetName(), "Hello Constants");
    EXPECT_EQ(Registry->FindClass("Hello")->GetUnit(), Project->GetMainUnit());
    EXPECT_EQ(filesRead.GetCount(), 4);
    EXPECT_EQ(filesRead[3], Folder + "/Hello.res");
}

TEST_F(ProjectTest, CleanUpReachesEveryUnitOfTheProject)
{
    TMosApplication& project = NewConsoleApplication("Tidy");
    auto unused = std::make_unique<TSymbol>("spare", true, false, false, scPrivate, "", tcInteger, "spare");
    ASSERT_TRUE(project.GetMainUnit()->GetSymbols()->AddSymbol(unused));
    RemoveUnusedApplicationSymbols(&project);
    EXPECT_FALSE(project.GetMainUnit()->GetSymbols()->Contains("spare"));
    EXPECT_NE(project.GetConstantsUnit()->GetSymbols()->FindByName("True"), nullptr); // constants stay
    RemoveUnusedApplicationSymbols(nullptr);
}

TEST_F(ProjectTest, ProjectFileHasThisLayout)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.NextFormName();
    project.WriteToFile();
    Bytes expected;
    expected.Raw(std::string("MOSAPP\0\0\1\1", 10)).I32(0).I32(0).I32(1).Fill(487, '\0');
    expected.Str("Hello").Str("").Str("Hello").I32(2).Str("Hello Constants").Str("Hello").I32(1);
    for (int i = 1; i < 8; ++i)
        expected.I32(0);
    EXPECT_EQ(ReadWhole(Folder + "/Hello.mpj"), expected.Data);
}

TEST_F(ProjectTest, AppletStoresItsSizeAndFormNumbersSurviveReloading)
{
    Project = std::make_unique<TMosApplication>();
    Project->SetTitle("Game");
    Project->SetKind(akApplet);
    Project->CreateApplet("Game", 320, 200);
    Project->SetProjectPath(Folder + "/Game.mpj");
    EXPECT_EQ(Project->NextFormName(), "VDForm Game 0");
    EXPECT_EQ(Project->NextFormName(), "VDForm Game 1");
    Project->WriteToFile();
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Game.mpj", nullptr));
    EXPECT_EQ(Project->GetAppletWidth(), 320);
    EXPECT_EQ(Project->GetAppletHeight(), 200);
    EXPECT_EQ(Project->GetCodeTemplateKind(), 2);
    EXPECT_TRUE(Project->GetMainUnit()->GetFlags().Test(ufAppletClass));
    EXPECT_EQ(Project->NextFormName(), "VDForm Game 2");
}

TEST_F(ProjectTest, WindowApplicationSizeIsIgnoredWhenRead)
{
    Bytes file;
    file.Raw(std::string("MOSAPP\0\0\1\0", 10)).I32(640).I32(480).I32(1).Fill(487, '\0');
    file.Str("T").Str("extra").Str("T").I32(0).Fill(32, '\0');
    WriteWhole(Folder + "/T.mpj", file.Data);
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/T.mpj", nullptr));
    EXPECT_EQ(Project->GetAppletWidth(), 0);
    EXPECT_EQ(Project->GetExtraText(), "extra");
}

TEST_F(ProjectTest, AFileThatIsNoProjectRaisesTheProjectErrorNamingItAndLoadsNothing)
{
    const std::string path = Folder + "/x.mpj";
    const std::pair<const char*, std::string> files[] = {
        {"format mark 2", std::string("MOSAPP\0\0\2", 9) + std::string(600, '\0')},
        {"wrong magic", std::string("MOSAPX\0\0\1", 9) + std::string(600, '\0')},
        {"one byte", "M"},
        {"empty", ""},
        {"text", "package app;\nclass Shop {}\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        WriteWhole(path, bytes);
        ExpectProjectFileRefused(path, path);
        EXPECT_TRUE(Project->GetNotify());
    }
}

// A project file of one unit, with the header of a saved one.
std::string ProjectNaming(const std::string& header, const std::string& title, const std::string& unitName)
{
    Bytes file;
    file.Raw(header.substr(0, 509)).Str(title).Str("").Str(title).I32(1).Str(unitName).Fill(32, '\0');
    return file.Data;
}

TEST_F(ProjectTest, UnitNamesThatLeadOutOfTheProjectFolderAreRefusedBeforeAnythingIsRead)
{
    NewConsoleApplication("Hello").WriteToFile();
    const std::string header = ReadWhole(Folder + "/Hello.mpj");
    // A real unit outside the project folder, where the names point.
    std::filesystem::create_directories(Path("elsewhere"));
    std::filesystem::copy_file(Folder + "/Hello.kxc", Path("elsewhere/X.kxc"));
    const std::string names[] = {"../elsewhere/X", "..\\elsewhere\\X", Path("elsewhere/X"), "sub/X", "c:X", "..",
                                 ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        WriteWhole(Folder + "/bad.mpj", ProjectNaming(header, "Hello", name));
        TStringList filesRead;
        ExpectProjectFileRefused(Folder + "/bad.mpj", Folder + "/bad.mpj", &filesRead);
        EXPECT_EQ(filesRead.GetCount(), 1) << "only the project file";
    }
    // A title names the resource file.
    WriteWhole(Folder + "/bad.mpj", ProjectNaming(header, "../elsewhere/Hello", "Hello"));
    Project = std::make_unique<TMosApplication>();
    EXPECT_THROW(Project->LoadFromFile(Folder + "/bad.mpj", nullptr), EProjectFileError);
}

TEST_F(ProjectTest, AUnitFileThatCallsItsUnitByAPathIsRefused)
{
    NewConsoleApplication("Hello").WriteToFile();
    TMosUnit stray("../Hello", "Hello", false, ukFlowchart, "");
    ASSERT_EQ(stray.SaveToFile(Folder + "/Hello.kxc"), 1);
    Project = std::make_unique<TMosApplication>();
    EXPECT_THROW(Project->LoadFromFile(Folder + "/Hello.mpj", nullptr), EUnitFileError);
}

// A control character in a stored name would name files the user cannot
// see or type (a NUL cuts the name): a project file or a unit file holding
// one is refused naming the file, and nothing of it is taken.
TEST_F(ProjectTest, AStoredNameHoldingAControlCharacterIsRefusedNamingTheFile)
{
    NewConsoleApplication("Hello").WriteToFile();
    const std::string header = ReadWhole(Folder + "/Hello.mpj");
    const std::string unitFile = ReadWhole(Folder + "/Hello.kxc");
    for (const std::string name : {"Hel\x01lo", "Hello\x1F", "\x7FHello", "Hel\tlo", "Hel\nlo"}) {
        for (const bool asTitle : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<unsigned char>(name[name.find_first_not_of("Helo")])) +
                         (asTitle ? " in the title" : " in a unit name"));
            // The unit file it names is there, a good one.
            WriteWhole(Folder + "/" + name + ".kxc", unitFile);
            WriteWhole(Folder + "/bad.mpj", asTitle ? ProjectNaming(header, name, "Hello") : ProjectNaming(header, "Hello", name));
            TStringList filesRead;
            ExpectProjectFileRefused(Folder + "/bad.mpj", Folder + "/bad.mpj", &filesRead);
            EXPECT_EQ(filesRead.GetCount(), 1) << "only the project file";
            std::filesystem::remove(Folder + "/" + name + ".kxc");
        }
    }
    // A unit file whose own name holds one.
    TMosUnit stray("Hel\x01lo", "Hello", false, ukFlowchart, "");
    ASSERT_EQ(stray.SaveToFile(Folder + "/Hello.kxc"), 1);
    Project = std::make_unique<TMosApplication>();
    try {
        Project->LoadFromFile(Folder + "/Hello.mpj", nullptr);
        ADD_FAILURE() << "loaded";
    } catch (const EUnitFileError& e) {
        EXPECT_NE(e.GetMessage().find(Folder + "/Hello.kxc"), std::string::npos) << e.GetMessage();
    }
    EXPECT_EQ(Project->FindUnit("Hel\x01lo"), nullptr);
}

// What a load says of `path`, or "loaded".
std::string LoadRefusal(std::unique_ptr<TMosApplication>& project, const std::string& path)
{
    project = std::make_unique<TMosApplication>();
    try {
        project->LoadFromFile(path, nullptr);
    } catch (const Exception& e) {
        return e.GetMessage();
    }
    return "loaded";
}

// A load holds stored names to the rule a typed name meets, so that what
// loads can be saved: a name no save could write, or one whose files would
// be hidden, is refused naming the file, in the title, in the project
// file's list and as a unit file's own name.
TEST_F(ProjectTest, AStoredNameNoSaveCouldWriteIsRefusedAtLoadNamingTheFile)
{
    NewConsoleApplication("Hello").WriteToFile();
    const std::string header = ReadWhole(Folder + "/Hello.mpj");
    const std::string unitFile = ReadWhole(Folder + "/Hello.kxc");
    const std::string badProject = Folder + "/bad.mpj";
    const struct {
        std::string Name;
        std::string Said;
    } names[] = {
        {".", "\".\" would hide its files"},
        {" ", "it is only blanks"},
        {"   ", "it is only blanks"},
        {std::string(201, 'n'), "it is too long (201 characters); the longest is 200 characters"},
        {std::string(252, 'n'), "it is too long (252 characters); the longest is 200 characters"},
        {std::string(300, 'n'), "it is too long (300 characters); the longest is 200 characters"},
    };
    for (const auto& bad : names) {
        SCOPED_TRACE("'" + bad.Name.substr(0, 10) + "' of " + std::to_string(bad.Name.size()));
        const std::string shown = bad.Name.size() > 60 ? bad.Name.substr(0, 60) + "..." : bad.Name;
        WriteWhole(badProject, ProjectNaming(header, bad.Name, "Hello"));
        EXPECT_EQ(LoadRefusal(Project, badProject), "Cannot load the project file \"" + badProject +
                                                         "\": the title \"" + shown + "\" cannot be used: " + bad.Said);
        // The unit file it names is there where a file of that name can be.
        WriteWhole(Folder + "/" + bad.Name + ".kxc", unitFile);
        WriteWhole(badProject, ProjectNaming(header, "Hello", bad.Name));
        EXPECT_EQ(LoadRefusal(Project, badProject), "Cannot load the project file \"" + badProject +
                                                         "\": the unit name \"" + shown + "\" cannot be used: " +
                                                         bad.Said);
        std::error_code ignored;
        std::filesystem::remove(Folder + "/" + bad.Name + ".kxc", ignored);
        TMosUnit(bad.Name, "Hello", false, ukFlowchart, "").SaveToFile(Folder + "/Hello.kxc");
        EXPECT_EQ(LoadRefusal(Project, Folder + "/Hello.mpj"), "Cannot load the unit file \"" + Folder +
                                                                   "/Hello.kxc\": the unit name \"" + shown +
                                                                   "\" cannot be used: " + bad.Said);
        WriteWhole(Folder + "/Hello.kxc", unitFile);
    }
    // The constants unit and a window application's form are named after the
    // main class, a few characters more: the longest main class name still
    // makes a project that loads and saves.
    const std::string longest(MaxUnitNameLength, 'L');
    TMosApplication& made = NewConsoleApplication(longest);
    made.CreateUnit("Frm" + longest, false);
    made.WriteToFile();
    ASSERT_EQ(LoadRefusal(Project, Folder + "/" + longest + ".mpj"), "loaded");
    ASSERT_NE(Project->FindUnit(longest + " Constants"), nullptr);
    ASSERT_NE(Project->FindUnit("Frm" + longest), nullptr);
    Project->WriteToFile();
}

// Two units of one name would be saved into one file, each over the other:
// a project file that lists a unit twice, or a unit file that holds a unit
// of a name another unit of the project has, is refused naming both files.
TEST_F(ProjectTest, TwoUnitsOfOneNameAreRefusedAtLoadNamingBothFiles)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.CreateUnit("Other", true);
    project.WriteToFile();
    const std::string header = ReadWhole(Folder + "/Hello.mpj");
    const std::string other = ReadWhole(Folder + "/Other.kxc");

    Bytes twice;
    twice.Raw(header.substr(0, 509)).Str("Hello").Str("").Str("Hello").I32(3);
    twice.Str("Hello").Str("Other").Str("Hello").Fill(32, '\0');
    WriteWhole(Folder + "/twice.mpj", twice.Data);
    EXPECT_EQ(LoadRefusal(Project, Folder + "/twice.mpj"),
              "Cannot load the project file \"" + Folder + "/twice.mpj\": it lists the unit \"Hello\" (Hello.kxc) twice");
    EXPECT_TRUE(Project->GetUnits().empty());

    for (const std::string name : {"Hello", "Hello Constants"}) {
        SCOPED_TRACE(name);
        TMosUnit(name, "Other", false, ukFlowchart, "java.lang.Object").SaveToFile(Folder + "/Other.kxc");
        EXPECT_EQ(LoadRefusal(Project, Folder + "/Hello.mpj"),
                  "Cannot load the unit file \"" + Folder + "/Other.kxc\": its unit is named \"" + name +
                      "\", as is the unit read from \"" + Folder + "/" + name + ".kxc\"");
        EXPECT_EQ(Project->FindUnit("Other"), nullptr);
    }
    WriteWhole(Folder + "/Other.kxc", other);
    EXPECT_EQ(LoadRefusal(Project, Folder + "/Hello.mpj"), "loaded");
}

TEST_F(ProjectTest, ASaveWithAUnitNamedByAPathWritesNothing)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.CreateUnit("../Out", false);
    EXPECT_THROW(project.WriteToFile(), Exception);
    EXPECT_FALSE(std::filesystem::exists(Path("Out.kxc")));
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
    EXPECT_FALSE(project.RenameUnit(project.GetMainUnit(), "../Main"));
    EXPECT_EQ(project.GetMainUnit()->GetName(), "Hello");
}

// The title names the resource file beside the project file: a title that
// is not a plain name in the project folder is refused on load and on save.
TEST_F(ProjectTest, ATitleThatIsNoFileNameInTheFolderIsRefusedOnLoadAndOnSave)
{
    NewConsoleApplication("Hello").WriteToFile();
    const std::string header = ReadWhole(Folder + "/Hello.mpj");
    for (const std::string title : {"..", "../elsewhere/Hello", "sub/Hello", "c:Hello", "a\\b"}) {
        SCOPED_TRACE(title);
        WriteWhole(Folder + "/bad.mpj", ProjectNaming(header, title, "Hello"));
        ExpectProjectFileRefused(Folder + "/bad.mpj", "the title \"" + title + "\"");

        std::filesystem::remove_all(Path("fresh"));
        std::filesystem::create_directories(Path("fresh"));
        TMosApplication& project = NewConsoleApplication("Fresh");
        project.SetProjectPath(Path("fresh") + "/Fresh.mpj");
        project.SetTitle(title);
        EXPECT_THROW(project.WriteToFile(), Exception);
        EXPECT_TRUE(std::filesystem::is_empty(Path("fresh")));
        EXPECT_TRUE(project.IsModified());
    }
}

TEST_F(ProjectTest, DamagedProjectFilesRaiseTheirError)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.WriteToFile();
    const std::string good = ReadWhole(Folder + "/Hello.mpj");
    Bytes negative;
    negative.Raw(good.substr(0, 509)).Str("Hello").Str("").Str("Hello").I32(-1);
    Bytes huge;
    huge.Raw(good.substr(0, 509)).Str("Hello").Str("").Str("Hello").I32(1 << 30).Str("Hello");
    const std::vector<std::string> damaged = {good.substr(0, 300), good.substr(0, good.size() - 3),
                                              good.substr(0, 9) + "\x07" + good.substr(10), negative.Data, huge.Data};
    for (const std::string& bytes : damaged) {
        WriteWhole(Folder + "/bad.mpj", bytes);
        Project = std::make_unique<TMosApplication>();
        EXPECT_THROW(Project->LoadFromFile(Folder + "/bad.mpj", nullptr), EProjectFileError);
        EXPECT_TRUE(Project->GetNotify()); // put back however loading ended
    }
    // A unit file named by the project that is no unit, or is cut short.
    const std::string unitFile = ReadWhole(Folder + "/Hello.kxc");
    for (const std::string& bytes : {std::string("MosUnit is not what this is"), unitFile.substr(0, 200)}) {
        WriteWhole(Folder + "/Hello.kxc", bytes);
        Project = std::make_unique<TMosApplication>();
        EXPECT_THROW(Project->LoadFromFile(Folder + "/Hello.mpj", nullptr), EUnitFileError);
    }
}

// A damaged count or a project without a title is the damaged-file error
// naming the file; a project without a title could never be saved.
TEST_F(ProjectTest, ANegativeUnitCountOrAnEmptyTitleIsRefusedNamingTheFile)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.WriteToFile();
    const std::string good = ReadWhole(Folder + "/Hello.mpj");
    const std::string file = Folder + "/bad.mpj";
    const struct {
        std::string Bytes;
        std::string Reason;
    } cases[] = {
        {Bytes().Raw(good.substr(0, 509)).Str("Hello").Str("").Str("Hello").I32(-1).Data,
         "the file is damaged (a unit count of -1)"},
        {Bytes().Raw(good.substr(0, 509)).Str("").Str("").Str("Hello").I32(0).Fill(32, '\0').Data,
         "the project has no title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        WriteWhole(file, c.Bytes);
        Project = std::make_unique<TMosApplication>();
        try {
            Project->LoadFromFile(file, nullptr);
            ADD_FAILURE() << "loaded";
        } catch (const EProjectFileError& e) {
            EXPECT_EQ(e.GetMessage(), "Cannot load the project file \"" + file + "\": " + c.Reason);
        }
    }
}

// A unit file that is no regular file, or far too large, is refused before
// it is read: the load neither hangs nor fills memory.
TEST_F(ProjectTest, AUnitFileThatIsAFifoADeviceOrHugeIsRefusedBeforeItIsRead)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.WriteToFile();
    const std::string unitFile = Folder + "/Hello.kxc";
    const std::string header = ReadWhole(unitFile).substr(0, 64);
    const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(unitFile.c_str(), 0600), 0); }},
        {"device", [&] { std::filesystem::create_symlink("/dev/zero", unitFile); }},
        {"sparse 1 GB", [&] {
             WriteWhole(unitFile, header);
             std::filesystem::resize_file(unitFile, std::uintmax_t{1} << 30);
         }},
    };
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        std::filesystem::remove(unitFile);
        make();
        Project = std::make_unique<TMosApplication>();
        try {
            Project->LoadFromFile(Folder + "/Hello.mpj", nullptr);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(unitFile), std::string::npos) << e.GetMessage();
        }
    }
}

TEST_F(ProjectTest, UnitsReadSideBySideLoadAndFailAsIfReadInTurn)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    for (int i = 0; i < 12; ++i)
        project.CreateUnit("U" + std::to_string(i), true);
    project.WriteToFile();
    const std::string before = Describe(project);
    std::vector<std::string> files;
    for (const TMosUnit* unit : project.GetUnits())
        files.push_back(Folder + "/" + unit->GetName() + ".kxc");
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Hello.mpj", nullptr));
    EXPECT_EQ(Describe(*Project), before);
    Project.reset();

    // The first unit in the project's order that fails raises; the units
    // before it are the project's, and the files read are theirs and its.
    const std::string cut = ReadWhole(files[7]);
    WriteWhole(files[7], cut.substr(0, 200));
    WriteWhole(files[9], "MosUnit is not what this is");
    std::filesystem::remove(files[11]);
    Project = std::make_unique<TMosApplication>();
    TStringList filesRead;
    try {
        Project->LoadFromFile(Folder + "/Hello.mpj", &filesRead);
        ADD_FAILURE() << "no exception";
    } catch (const EUnitFileError& e) {
        EXPECT_NE(e.GetMessage().find("U5.kxc"), std::string::npos) << e.GetMessage();
    }
    EXPECT_EQ(Project->GetUnits().size(), 7u);
    ASSERT_EQ(filesRead.GetCount(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(filesRead[i + 1], files[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(Project->GetNotify());
}

TEST_F(ProjectTest, SaveReplacesTheProjectFileAndRewritesEveryUnit)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    project.WriteToFile();
    WriteWhole(Folder + "/Hello.mpj", std::string(4000, 'x'));
    WriteWhole(Folder + "/Hello.kxc", "stale");
    Answer = mrYes; // replace what another program wrote meanwhile
    EXPECT_TRUE(project.Save(Folder));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "These files of the project were changed on disk since this window loaded or last "
                             "saved them:\n" + Folder + "/Hello.kxc\n" + Folder + "/Hello.mpj\n\nReplace them "
                             "with this window's project?");
    EXPECT_EQ(ReadWhole(Folder + "/Hello.mpj").find('x'), std::string::npos);
    EXPECT_NE(ReadWhole(Folder + "/Hello.kxc"), "stale");
}

// A save is all or nothing: one unit file that cannot be replaced leaves
// every old file in place and every unit marked unsaved.
TEST_F(ProjectTest, AUnitFileThatCannotBeReplacedLeavesEveryFileOfTheProjectAsItWas)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        project.CreateUnit(name, true);
    project.WriteToFile();
    const std::string projectFile = ReadWhole(Folder + "/Hello.mpj");
    std::map<std::string, std::string> before;
    for (TMosUnit* unit : project.GetUnits()) {
        before[unit->GetName()] = ReadWhole(Folder + "/" + unit->GetName() + ".kxc");
        auto symbol = std::make_unique<TSymbol>("added", true, false, false, scPublic, "Integer", tcInteger, "Added");
        unit->GetSymbols()->AddSymbol(symbol);
        ASSERT_TRUE(unit->IsModified());
    }
    project.CreateUnit("Delta", true);
    std::filesystem::permissions(Folder + "/Beta.kxc", std::filesystem::perms::owner_read);
    try {
        project.WriteToFile();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(e.GetMessage().find("Beta.kxc"), std::string::npos) << e.GetMessage();
    }
    for (TMosUnit* unit : project.GetUnits()) {
        const std::string name = unit->GetName();
        const std::string now = std::filesystem::exists(Folder + "/" + name + ".kxc") ? ReadWhole(Folder + "/" + name + ".kxc") : "";
        EXPECT_TRUE(unit->IsModified()) << name;
        EXPECT_EQ(now, before[name]) << name;
    }
    // The project file that would name Delta is not written, and no
    // temporary file or journal is left.
    EXPECT_EQ(ReadWhole(Folder + "/Hello.mpj"), projectFile);
    EXPECT_TRUE(project.GetFlags().Test(apModified));
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_FALSE(std::filesystem::exists(Folder + "/Hello.mpj.journal"));
}

// Links the project folder holds never carry a save outside it: the link
// is replaced by the new file. A project file opened through a link keeps
// its link, and its target is replaced.
TEST_F(ProjectTest, ASaveNeverWritesThroughALinkInTheProjectFolder)
{
    const std::string outside = Path("outside");
    std::filesystem::create_directories(outside);
    const std::string victim = outside + "/victim";
    WriteWhole(victim, "precious");
    TMosApplication& project = NewConsoleApplication("Hello");
    project.WriteToFile();
    const std::vector<std::pair<std::string, bool>> planted = {
        {"Hello.res", false}, {"Hello.kxc", false}, {"Hello.res", true}, {"Hello Constants.kxc", true},
        {"Hello.mpj.tmp" + std::to_string(::getpid()), false}, {"Hello.kxc.tmp" + std::to_string(::getpid()), false},
    };
    for (const auto& [name, hard] : planted) {
        SCOPED_TRACE(name + (hard ? " (hard link)" : ""));
        const std::string path = Folder + "/" + name;
        std::filesystem::remove(path);
        hard ? std::filesystem::create_hard_link(victim, path) : std::filesystem::create_symlink(victim, path);
        project.GetFlags().Set(apModified);
        project.WriteToFile();
        EXPECT_EQ(ReadWhole(victim), "precious");
        if (name.find(".tmp") == std::string::npos) {
            EXPECT_FALSE(std::filesystem::is_symlink(path));
        }
        std::filesystem::remove(path);
    }
    // The project file the user opened through a link stays a link.
    std::filesystem::rename(Folder + "/Hello.mpj", outside + "/Real.mpj");
    std::filesystem::create_symlink(outside + "/Real.mpj", Folder + "/Hello.mpj");
    project.WriteToFile();
    EXPECT_TRUE(std::filesystem::is_symlink(Folder + "/Hello.mpj"));
    EXPECT_TRUE(IsProjectFileText(ReadWhole(outside + "/Real.mpj")));
    EXPECT_EQ(ReadWhole(victim), "precious");
}

// The save of a forked child: a save that fails ends the child with status
// 1 rather than running the rest of the test in it.
[[noreturn]] void SaveInThisChild(TMosApplication& project)
{
    try {
        project.WriteToFile();
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

// Waits for a child killed during its save; a save that failed on its own is
// a fault. Tells whether the save ended before the kill.
bool ReapKilledSave(pid_t child)
{
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the save failed before the kill";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A save killed at any moment leaves the old project or the new one whole
// for the next load: each round loads what is on disk (completing or
// undoing a save cut short), checks every unit is of one generation, the
// last one saved or the one being saved, and saves the next generation in
// a child process killed at a random moment of that save.
TEST_F(ProjectTest, ASaveKilledAtAnyMomentLoadsAsTheOldOrTheNewProjectWhole)
{
    constexpr int Units = 82;
    constexpr int Kills = 60;
    {
        TMosApplication& project = NewConsoleApplication("Hello");
        for (int i = 0; i < Units; ++i)
            project.CreateUnit("Unit" + std::to_string(i), true);
        for (TMosUnit* unit : project.GetUnits())
            unit->SetDescription("0");
        project.WriteToFile();
        Project.reset();
    }
    const std::string path = Folder + "/Hello.mpj";
    const auto generation = [&](std::string& note) {
        Project = std::make_unique<TMosApplication>();
        EXPECT_TRUE(Project->LoadFromFile(path, nullptr));
        note = Project->GetLoadNote();
        std::set<std::string> seen;
        for (const TMosUnit* unit : Project->GetUnits())
            seen.insert(unit->GetDescription());
        EXPECT_EQ(Project->GetUnits().size(), static_cast<std::size_t>(Units + 2));
        EXPECT_EQ(seen.size(), 1u) << "a mix of saves";
        return seen.empty() ? -1 : std::stoi(*seen.begin());
    };
    // How long a whole save takes here, to kill within it.
    std::string note;
    int committed = generation(note);
    ASSERT_EQ(committed, 0);
    const auto started = std::chrono::steady_clock::now();
    Project->GetFlags().Set(apModified);
    Project->WriteToFile();
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    Project.reset();

    std::mt19937 random(20260501);
    std::uniform_int_distribution<long> moment(0, saveTime.count() * 5 / 4 + 1000);
    int old = 0, made = 0, completed = 0, undone = 0;
    for (int round = 0; round < Kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int found = generation(note);
        ASSERT_TRUE(found == committed || found == committed + 1) << found << " after " << committed;
        (found == committed ? old : made) += round > 0;
        completed += note.rfind(SSaveCompleted, 0) == 0;
        undone += note.rfind(SSaveUndone, 0) == 0;
        committed = found;
        for (TMosUnit* unit : Project->GetUnits())
            unit->SetDescription(std::to_string(committed + 1));
        Project->GetFlags().Set(apModified);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveInThisChild(*Project);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        ReapKilledSave(child);
        Project.reset();
    }
    const int last = generation(note);
    EXPECT_TRUE(last == committed || last == committed + 1);
    std::cout << "kills: " << Kills << ", old project " << old << ", new project " << made << ", completed at load "
              << completed << ", undone at load " << undone << " (save " << saveTime.count() << " us)\n";
}

// Every entry of a folder: a file's bytes, "(folder)", or "-> " and a link's
// target.
std::map<std::string, std::string> FolderState(const std::string& folder)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            state[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            state[name] = "(folder)";
        else
            state[name] = ReadWhole(entry.path().string());
    }
    return state;
}

// Names a user's files may have that look like the temporary files of a
// save, of any form a save ever made, of the project's own files and of
// others.
std::vector<std::string> TemporaryLookAlikes(const std::string& projectName)
{
    const std::string tag = ".tmp99999.0123456789abcdef";
    return {"Unit0.kxc.tmp4000000",
            projectName + ".tmp99999",
            projectName + ".tmp999999999",
            "Unit0.kxc.tmp99999.0123456789ABCDEF",
            projectName + ".journal.tmp99999",
            "Demo Constants.kxc.tmp99999",
            projectName + tag,
            projectName + ".tmp999999999.0123456789abcdef",
            projectName + ".journal" + tag,
            "Unit0.java" + tag,
            "Unit0.kxm" + tag,
            "Unit0.ilc" + tag,
            "Unit0.kxc.tmp999999999.0123456789abcdef",
            "Demo.res" + tag,
            "notes.tmp2999999"};
}

// An inline-code store that writes its unit's ".ilc" file as the editor's
// does, with the unit's description in it.
class TDescriptionStore : public TInlineCodeStore {
public:
    explicit TDescriptionStore(TMosUnit* unit) : Unit(unit) {}
    int AddPage(const TStrings&) override { return 0; }
    VDSyntaxMemo* GetMemo(int) override { return nullptr; }
    TStrings* GetLines(int) override { return nullptr; }
    int SaveToFile(const std::string& unitPath) override
    {
        if (Unit->GetDescription() == NoInlineCode)
            return 1; // as a store without pages: the unit loses its file
        SaveFileAtomically(unitPath.substr(0, unitPath.size() - 4) + ".ilc", "inline code " + Unit->GetDescription());
        return 1;
    }
    static constexpr const char* NoInlineCode = "no inline code";
    void LoadFromFile(const std::string&, TStringList*) override {}

private:
    TMosUnit* Unit;
};

// Starts the project's save in a child process and gives the child once it
// has begun. Stopped once begun, the child pauses as soon as the save has
// made its folder and the resource file in it.
pid_t StartSaveInAChild(TMosApplication& project, bool stopOnceBegun)
{
    int begun[2];
    EXPECT_EQ(::pipe(begun), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(begun[0]);
        if (stopOnceBegun) {
            SetSystemPropertySetter([fd = begun[1]](const std::string&, const std::string&) {
                const char byte = 1;
                if (::write(fd, &byte, 1) == 1)
                    ::pause();
            });
        } else {
            // A kill's moment counts from here: a loaded machine may take
            // longer to start the child than the save takes.
            const char byte = 1;
            if (::write(begun[1], &byte, 1) != 1)
                ::_exit(1);
        }
        SaveInThisChild(project);
    }
    ::close(begun[1]);
    char byte = 0;
    EXPECT_EQ(::read(begun[0], &byte, 1), 1);
    ::close(begun[0]);
    return child;
}

// Saves the project in a child process killed during the save until one
// kill leaves a save cut short; gives its journal and the files of its own
// folder. Stopped once begun, the child is killed as soon as the save has
// made its folder and the resource file in it; else each round kills at a
// random moment within about as long as a whole save takes in a child.
std::vector<std::string> KillSavesUntilOneIsCutShort(TMosApplication& project, const std::string& folder,
                                                     bool stopOnceBegun)
{
    const std::string journal = TSaveJournal::PathFor(project.GetProjectPath());
    // Timed in a child from its start: a forked child on a loaded machine
    // saves far more slowly than its parent.
    project.GetFlags().Set(apModified);
    const pid_t timed = StartSaveInAChild(project, false);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(ReapKilledSave(timed));
    long window =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count() +
        500;
    std::mt19937 random(20261214);
    for (int round = 0; round < 200; ++round) {
        for (TMosUnit* unit : project.GetUnits())
            unit->SetDescription("cut short " + std::to_string(round));
        project.GetFlags().Set(apModified);
        const pid_t child = StartSaveInAChild(project, stopOnceBegun);
        if (!stopOnceBegun)
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, window)(random)));
        ::kill(child, SIGKILL);
        const bool ended = ReapKilledSave(child);
        if (std::filesystem::exists(journal)) {
            std::vector<std::string> made = {journal};
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename().string().rfind(".korvex-save-", 0) == 0)
                    for (const auto& file : std::filesystem::directory_iterator(entry.path()))
                        made.push_back(file.path().string());
            return made;
        }
        // Killed before its journal: the save runs slower than it was timed.
        if (!ended)
            window += window / 4;
    }
    ADD_FAILURE() << "no kill cut a save short";
    return {};
}

// No file is removed for its name: neither a save nor an open touches a
// user's file that looks like a temporary file. What a save cut short made
// (recorded before it was made) is removed at the next open, which names
// the files it removed (so many, then how many more).
TEST_F(ProjectTest, ASaveOrAnOpenRemovesNoFileForItsNameAndAnOpenRemovesWhatAKilledSaveMade)
{
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    for (int i = 1; i < 20; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    project.WriteToFile();
    const std::vector<std::string> lookAlikes = TemporaryLookAlikes("Demo.mpj");
    for (const std::string& name : lookAlikes)
        WriteWhole(Folder + "/" + name, "the user's " + name);
    const std::map<std::string, std::string> saved = FolderState(Folder);
    const auto expectUsersFiles = [&](const char* when) {
        for (const std::string& name : lookAlikes)
            EXPECT_EQ(FolderState(Folder)[name], "the user's " + name) << when;
    };
    // Saving beside them.
    project.GetFlags().Set(apModified);
    project.WriteToFile();
    expectUsersFiles("after a save");

    for (int cut = 0; cut < 2; ++cut) {
        SCOPED_TRACE(cut == 0 ? "stopped once its folder was made" : "killed at a random moment");
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::vector<std::string> made = KillSavesUntilOneIsCutShort(*Project, Folder, cut == 0);
        ASSERT_FALSE(made.empty());
        expectUsersFiles("after the kill");
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(Project->GetUnits().size(), 22u);
        const std::string note = Project->GetLoadNote();
        EXPECT_TRUE(note.rfind(SSaveUndone, 0) == 0 || note.rfind(SSaveCompleted, 0) == 0) << note;
        // A save undone has its files removed and counted; a save completed
        // moved them into place. Every file of the save's folder (its new
        // files, its token, its kept copies of the files it replaces) is a
        // working file of the save: removed, and never named.
        const bool undone = note.rfind(SSaveUndone, 0) == 0;
        std::size_t removed = 0;
        for (const std::string& file : made) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << file;
            if (file.find("/.korvex-save-") == std::string::npos)
                continue;
            ++removed;
            EXPECT_EQ(note.find(file), std::string::npos) << file << ": " << note;
        }
        if (undone && removed > 1) {
            EXPECT_NE(note.find("its " + std::to_string(removed) + " working files"), std::string::npos) << note;
        }
        expectUsersFiles("after the open");
        // Nothing but the project's files and the user's.
        std::map<std::string, std::string> state = FolderState(Folder);
        EXPECT_EQ(state.size(), saved.size());
        for (const auto& [name, bytes] : saved)
            EXPECT_TRUE(state.count(name)) << name;

        Project->GetFlags().Set(apModified);
        Project->WriteToFile();
        expectUsersFiles("after the next save");
        state = FolderState(Folder);
        EXPECT_EQ(state.size(), saved.size());
    }
}

// A project file opened through a link into another folder: its save
// replaces the link's target and removes nothing there, also when a save
// was killed; an open acts on nothing there.
TEST_F(ProjectTest, ASaveThroughALinkedProjectFileRemovesNothingBesideTheLinksTarget)
{
    const std::string outside = Path("outside");
    std::filesystem::create_directories(outside);
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    project.WriteToFile();
    std::filesystem::rename(Folder + "/Demo.mpj", outside + "/Real.mpj");
    std::filesystem::create_symlink(outside + "/Real.mpj", Folder + "/Demo.mpj");
    const std::vector<std::string> lookAlikes = TemporaryLookAlikes("Real.mpj");
    for (const std::string& name : lookAlikes)
        WriteWhole(outside + "/" + name, "the user's " + name);
    const auto expectUsersFiles = [&](const char* when) {
        for (const std::string& name : lookAlikes)
            EXPECT_EQ(ReadWhole(outside + "/" + name), "the user's " + name) << when;
        EXPECT_TRUE(std::filesystem::is_symlink(Folder + "/Demo.mpj")) << when;
        EXPECT_TRUE(IsProjectFileText(ReadWhole(outside + "/Real.mpj"))) << when;
    };
    project.GetFlags().Set(apModified);
    project.WriteToFile();
    expectUsersFiles("after a save");
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    for (const bool stopOnceBegun : {true, false}) {
        ASSERT_FALSE(KillSavesUntilOneIsCutShort(*Project, Folder, stopOnceBegun).empty());
        expectUsersFiles("after the kill");
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        expectUsersFiles("after the open");
        Project->GetFlags().Set(apModified);
        Project->WriteToFile();
        expectUsersFiles("after the next save");
    }
}

// A change that marks the unit modified.
void MarkModifiedByANewSymbol(TMosUnit* unit)
{
    auto symbol = std::make_unique<TSymbol>("added", true, false, false, scPublic, "Integer", tcInteger, "Added");
    unit->GetSymbols()->AddSymbol(symbol);
}

// Alpha, Beta and Gamma added to the project and saved, then every unit
// changed; what the folder held after that save.
std::map<std::string, std::string> SaveThreeUnitsThenChangeAll(TMosApplication& project, const std::string& folder)
{
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        project.CreateUnit(name, true);
    project.WriteToFile();
    std::map<std::string, std::string> saved = FolderState(folder);
    for (TMosUnit* unit : project.GetUnits())
        MarkModifiedByANewSymbol(unit);
    return saved;
}

// A name too long for a file is found before anything is written: the
// save is refused saying so, and every file of the project is as it was.
TEST_F(ProjectTest, ANameTooLongForAFileRefusesTheSaveBeforeAnyFileIsWritten)
{
    const struct {
        const char* What;
        std::string Unit;
        std::string Title;
        std::string TooLong;
    } rows[] = {
        {"a unit of 252 bytes", std::string(252, 'U'), "Hello", std::string(252, 'U') + ".kxc"},
        {"a unit of 300 bytes", std::string(300, 'u'), "Hello", std::string(300, 'u') + ".kxc"},
        {"a title of 300 bytes", "Alpha", std::string(300, 'T'), std::string(300, 'T') + ".res"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        TMosApplication& project = NewConsoleApplication("Hello");
        const std::map<std::string, std::string> before = SaveThreeUnitsThenChangeAll(project, Folder);
        if (!project.FindUnit(row.Unit))
            project.CreateUnit(row.Unit, true);
        project.SetTitle(row.Title);
        try {
            project.WriteToFile();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find("\"" + row.TooLong + "\" is too long for a file name"), std::string::npos)
                << e.GetMessage();
        }
        EXPECT_EQ(FolderState(Folder), before);
        for (TMosUnit* unit : project.GetUnits())
            EXPECT_TRUE(unit->IsModified()) << unit->GetName();
        EXPECT_TRUE(project.GetFlags().Test(apModified));
        // Nothing of the refused save is there for the next open to find.
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Hello.mpj", nullptr));
        EXPECT_EQ(Project->GetLoadNote(), "");
        EXPECT_EQ(Project->GetTitle(), "Hello");
        EXPECT_EQ(Project->GetUnits().size(), 5u);
    }
}

// A save that fails after it has begun writing leaves the whole old
// generation: the project file, the unit files, their inline code and the
// resource file.
TEST_F(ProjectTest, ASaveThatFailsPartWayLeavesTheWholeOldGeneration)
{
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    TMosApplication& project = NewConsoleApplication("Hello");
    const std::map<std::string, std::string> before = SaveThreeUnitsThenChangeAll(project, Folder);
    // Beta's file no longer fits within what may be written.
    project.FindUnit("Beta")->SetDescription(std::string(100000, 'b'));
    project.CreateUnit("Delta", true);
    {
        const TFileSizeLimit limit(50000);
        try {
            project.WriteToFile();
            ADD_FAILURE() << "the save reported success";
        } catch (const Exception& e) {
            // Not to be read as a damaged unit file.
            EXPECT_NE(e.GetMessage().find(SSaveNotMade), std::string::npos) << e.GetMessage();
        }
    }
    EXPECT_EQ(FolderState(Folder), before);
    for (TMosUnit* unit : project.GetUnits())
        EXPECT_TRUE(unit->IsModified()) << unit->GetName();
}

// A project file's name too long for its save's record beside it is
// refused saying how long a name may be.
TEST_F(ProjectTest, AProjectFileNameTooLongForItsSavesRecordIsRefusedSayingHowLongANameMayBe)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    const std::string name = std::string(250, 'P') + ".mpj";
    project.SetProjectPath(Folder + "/" + name);
    try {
        project.WriteToFile();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(e.GetMessage().find("\"" + name + ".journal\" is too long for a file name"), std::string::npos)
            << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("may have at most 247 characters"), std::string::npos) << e.GetMessage();
    }
    EXPECT_TRUE(FolderState(Folder).empty());
}

// A journal as saves before their own folder wrote it: pairs of a temporary
// file beside its final name and that name.
std::string EarlierJournal(const std::vector<std::pair<std::string, std::string>>& moves)
{
    std::string text = "KorvexSaveJournal1\n";
    for (const auto& [staged, target] : moves)
        text += staged + '\0' + target + '\0';
    return text;
}

// A journal moves files only within the project folder and never through a
// link: one that names anything else is reported and ignored, and neither
// its files nor any other file is moved or removed.
TEST_F(ProjectTest, AJournalThatReachesOutOfTheFolderOrThroughALinkMovesNothing)
{
    const std::string outside = Path("outside");
    std::filesystem::create_directories(outside);
    NewConsoleApplication("Demo").WriteToFile();
    Project.reset();
    const std::string tag = ".tmp999999999.0123456789abcdef";
    const std::string unit = Folder + "/Demo.kxc";
    const std::string unitBytes = ReadWhole(unit);
    const struct {
        const char* What;
        bool LinkedProject;
        std::string Staged;
        std::string Target;
    } rows[] = {
        {"the linked project file's target", true, outside + "/real.mpj" + tag, outside + "/real.mpj"},
        {"a unit file outside the folder", false, outside + "/Demo.kxc" + tag, outside + "/Demo.kxc"},
        {"a unit file that is a link", false, Folder + "/Linked.kxc" + tag, Folder + "/Linked.kxc"},
        {"a user's file in the folder", false, Folder + "/notes.txt" + tag, Folder + "/notes.txt"},
        {"a staged file not in a save's naming", false, Folder + "/planted", unit},
        {"a staged file that is a link", false, Folder + "/Demo.kxc" + tag, unit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        std::string projectPath = Folder + "/Demo.mpj";
        if (row.LinkedProject) {
            std::filesystem::rename(projectPath, outside + "/real.mpj");
            std::filesystem::create_symlink(outside + "/real.mpj", projectPath);
        }
        WriteWhole(outside + "/victim", "precious");
        WriteWhole(Folder + "/notes.txt", "the user's notes");
        std::filesystem::create_symlink(outside + "/victim", Folder + "/Linked.kxc");
        if (std::string(row.What) == "a staged file that is a link")
            std::filesystem::create_symlink(outside + "/victim", row.Staged);
        else
            WriteWhole(row.Staged, "planted");
        const auto state = [](const std::string& path) {
            return std::filesystem::exists(path) ? ReadWhole(path) : std::string("(none)");
        };
        const std::string targetBefore = state(row.Target);
        WriteWhole(TSaveJournal::PathFor(projectPath), EarlierJournal({{row.Staged, row.Target}}));

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(projectPath, nullptr));
        EXPECT_EQ(Project->GetLoadNote().rfind(SSaveJournalIgnored, 0), 0u) << Project->GetLoadNote();
        EXPECT_TRUE(IsProjectFileText(ReadWhole(projectPath)));
        EXPECT_EQ(state(row.Target), targetBefore);
        EXPECT_EQ(ReadWhole(Folder + "/notes.txt"), "the user's notes");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(row.Staged)));
        EXPECT_TRUE(std::filesystem::exists(TSaveJournal::PathFor(projectPath)));
        EXPECT_EQ(ReadWhole(unit), unitBytes);
        EXPECT_EQ(ReadWhole(outside + "/victim"), "precious");
        Project.reset();

        std::filesystem::remove(TSaveJournal::PathFor(projectPath));
        std::filesystem::remove(row.Staged);
        std::filesystem::remove(Folder + "/Linked.kxc");
        if (row.LinkedProject) {
            std::filesystem::remove(projectPath);
            std::filesystem::rename(outside + "/real.mpj", projectPath);
        }
    }
}

// Every entry under folder, by its path from there: a file's bytes,
// "(folder)", or "-> " and a link's target; links are not followed.
std::map<std::string, std::string> TreeState(const std::string& folder)
{
    std::map<std::string, std::string> state;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            state[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            state[name] = "(folder)";
        else
            state[name] = ReadWhole(it->path().string());
    }
    return state;
}

// A journal in the form of the saves with their own folder: entries naming
// paths (2) or bare names (3).
std::string RecordOf(int version, const std::vector<std::vector<std::string>>& entries)
{
    std::string text = "KorvexSaveJournal" + std::to_string(version) + "\n";
    for (const std::vector<std::string>& entry : entries)
        for (const std::string& field : entry)
            text += field + '\0';
    return text;
}

// A recovery acts only on the files of this project's own units, by their
// names in its folder: planted journals of every form that reach through a
// link, onto the project file, another project's unit (projects share a
// folder), the user's files or a folder of the user's named like a save's
// change no file anywhere, and each is reported saying what it names.
TEST_F(ProjectTest, APlantedJournalTouchesNoFileThatIsNotItsSavesAndIsReported)
{
    namespace fs = std::filesystem;
    const std::string outside = Path("outside");
    fs::create_directories(outside + "/a/b");
    fs::create_directories(outside + "/project");
    WriteWhole(outside + "/project/victim.java", "outside victim.java");
    WriteWhole(outside + "/project/victim.kxc", "outside victim.kxc");
    // The project file as a save that adds a unit Helper writes it.
    std::string demoWithHelper;
    {
        TMosApplication& helped = NewConsoleApplication("Demo");
        helped.CreateUnit("Helper", true);
        fs::create_directories(Path("elsewhere"));
        helped.SetProjectPath(Path("elsewhere") + "/Demo.mpj");
        helped.WriteToFile();
        demoWithHelper = ReadWhole(Path("elsewhere") + "/Demo.mpj");
        Project.reset();
    }
    // Copies of it that list the other project's unit, and take its title.
    std::string demoWithOtherUnit, demoTitledOther;
    {
        TMosApplication& listing = NewConsoleApplication("Demo");
        listing.CreateUnit("OtherUnit", true);
        listing.SetProjectPath(Path("elsewhere") + "/Demo.mpj");
        listing.WriteToFile();
        demoWithOtherUnit = ReadWhole(Path("elsewhere") + "/Demo.mpj");
        TMosApplication& titled = NewConsoleApplication("Other");
        titled.SetProjectPath(Path("elsewhere") + "/Demo.mpj");
        titled.WriteToFile();
        demoTitledOther = ReadWhole(Path("elsewhere") + "/Demo.mpj");
        Project.reset();
    }
    {
        TMosApplication& other = NewConsoleApplication("Other");
        other.CreateUnit("OtherUnit", true);
        other.WriteToFile();
        NewConsoleApplication("Demo").WriteToFile();
        Project.reset();
    }
    fs::create_directory_symlink(outside + "/a/b", Folder + "/lnk");
    WriteWhole(Folder + "/Helper.java", "the user's helper");
    WriteWhole(Folder + "/notes.txt", "the user's notes");
    const std::string usersStage = ".korvex-save-0123456789abcdef";
    fs::create_directories(Folder + "/" + usersStage);
    WriteWhole(Folder + "/" + usersStage + "/thesis.txt", "the user's thesis");

    const std::string stage = ".korvex-save-00000000000000aa";
    const std::string f = Folder + "/";
    const std::string throughLink = f + "lnk/../../project/";
    const struct {
        const char* What;
        std::string Journal;
        std::vector<std::pair<std::string, std::string>> Planted; // files made for the row
        std::string Said; // what the note names
    } rows[] = {
        {"a drop through a link", RecordOf(2, {{"stage", stage}, {"commit"}, {"drop", throughLink + "victim.java"}, {"end"}}),
         {}, throughLink + "victim.java"},
        {"a move onto a file through a link",
         RecordOf(2, {{"stage", stage}, {"commit"}, {"move", f + stage + "/victim.kxc", throughLink + "victim.kxc"}, {"end"}}),
         {{f + stage + "/victim.kxc", "planted"}}, throughLink + "victim.kxc"},
        {"a move from outside through a link",
         RecordOf(2, {{"stage", stage}, {"commit"}, {"move", f + "lnk/../" + stage + "/Demo.kxc", f + "Demo.kxc"}, {"end"}}),
         {{outside + "/a/" + stage + "/Demo.kxc", "from outside"}}, f + "lnk/../" + stage + "/Demo.kxc"},
        {"an earlier journal's move through a link",
         EarlierJournal({{f + "victim.kxc.tmp99.0123456789abcdef", throughLink + "victim.kxc"}}),
         {{f + "victim.kxc.tmp99.0123456789abcdef", "planted"}}, throughLink + "victim.kxc"},
        {"a drop of the project file", RecordOf(2, {{"stage", stage}, {"commit"}, {"drop", f + "Demo.mpj"}, {"end"}}), {},
         f + "Demo.mpj"},
        {"a drop of the project's own unit", RecordOf(2, {{"stage", stage}, {"commit"}, {"drop", f + "Demo.kxc"}, {"end"}}),
         {}, f + "Demo.kxc"},
        {"a drop of another project's unit",
         RecordOf(2, {{"stage", stage}, {"commit"}, {"drop", f + "OtherUnit.kxc"}, {"end"}}), {}, f + "OtherUnit.kxc"},
        {"a move onto another project's unit",
         RecordOf(2, {{"stage", stage}, {"commit"}, {"move", f + stage + "/OtherUnit.kxc", f + "OtherUnit.kxc"}, {"end"}}),
         {{f + stage + "/OtherUnit.kxc", "planted"}}, f + "OtherUnit.kxc"},
        {"a drop of the user's file", RecordOf(2, {{"stage", stage}, {"commit"}, {"drop", f + "Helper.java"}, {"end"}}),
         {}, f + "Helper.java"},
        {"an uncommitted save naming the user's folder", RecordOf(2, {{"stage", usersStage}, {"end"}}), {},
         f + usersStage},
        {"bare names: a move onto a path", RecordOf(3, {{"stage", stage}, {"commit"}, {"move", "Demo.kxc", "../outside/Demo.kxc"}, {"end"}}),
         {}, "../outside/Demo.kxc"},
        {"bare names: a drop of another project's unit",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"drop", "OtherUnit.kxc"}, {"end"}}), {}, f + "OtherUnit.kxc"},
        {"bare names: the user's file among its save's files",
         RecordOf(3, {{"stage", usersStage}, {"file", "thesis.txt"}, {"end"}}), {}, "thesis.txt"},
        {"bare names: the project file moved from another name",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"move", "Other.mpj", "Demo.mpj"}, {"end"}}),
         {{f + stage + "/Other.mpj", "planted"}}, f + stage + "/Other.mpj"},
        {"bare names: a copy of the project file that is not moved names the user's file as a unit's",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"move", "Helper.java", "Helper.java"}, {"end"}}),
         {{f + stage + "/Demo.mpj", demoWithHelper}, {f + stage + "/Helper.java", "planted"}}, f + "Helper.java"},
        {"bare names: a drop of the project's inline code without its unit's move",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"drop", "Demo.ilc"}, {"end"}}),
         {{f + "Demo.ilc", "the project's inline code"}}, f + "Demo.ilc"},
        {"a drop of the project's inline code without its unit's move",
         RecordOf(2, {{"stage", stage}, {"commit"}, {"drop", f + "Demo.ilc"}, {"end"}}),
         {{f + "Demo.ilc", "the project's inline code"}}, f + "Demo.ilc"},
        {"bare names without checksums: a new project file of garbage",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"move", "Demo.mpj", "Demo.mpj"}, {"end"}}),
         {{f + stage + "/Demo.mpj", "garbage, no project file"}},
         "Its new version of " + f + "Demo.mpj is not a project file"},
        {"bare names, not committed, naming the user's folder and files a save makes",
         RecordOf(3, {{"stage", usersStage}, {"file", "Thesis.java"}, {"file", "Backup.kxc"}, {"end"}}),
         {{f + usersStage + "/Thesis.java", "the user's thesis"}, {f + usersStage + "/Backup.kxc", "a backup"}},
         f + usersStage},
        {"a token the user's folder does not hold",
         RecordOf(4, {{"stage", usersStage}, {"token", "0123"}, {"file", "Thesis.java"}, {"end"}}),
         {{f + usersStage + "/Thesis.java", "the user's thesis"}, {f + usersStage + "/.token", "4567"}}, f + usersStage},
        {"a committed move from the user's folder with the size and checksum of its file",
         RecordOf(4, {{"stage", usersStage}, {"token", "0123"}, {"commit"},
                      {"move", "Demo.kxc", "Demo.kxc", "6", "a8d2e9d3b4ad11ed"}, {"end"}}),
         {{f + usersStage + "/Demo.kxc", "planted"}}, f + usersStage},
        {"a new copy of the project file listing another project's unit",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"move", "Demo.mpj", "Demo.mpj"},
                      {"move", "OtherUnit.kxc", "OtherUnit.kxc"}, {"end"}}),
         {{f + stage + "/Demo.mpj", demoWithOtherUnit}, {f + stage + "/OtherUnit.kxc", "planted"}},
         f + "OtherUnit.kxc, which the project file " + f + "Other.mpj lists"},
        {"a new copy of the project file taking another project's title",
         RecordOf(3, {{"stage", stage}, {"commit"}, {"move", "Demo.mpj", "Demo.mpj"},
                      {"move", "Other.res", "Other.res"}, {"end"}}),
         {{f + stage + "/Demo.mpj", demoTitledOther}, {f + stage + "/Other.res", "planted"}},
         f + "Other.res, which the project file " + f + "Other.mpj lists"},
        // Cut, however long the test's folder name before it is.
        {"a save's folder named by a megabyte", RecordOf(3, {{"stage", std::string(1 << 20, 'a')}, {"end"}}), {},
         f + std::string(8, 'a')},
    };
    const std::string journal = TSaveJournal::PathFor(f + "Demo.mpj");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        for (const auto& [path, bytes] : row.Planted) {
            fs::create_directories(fs::path(path).parent_path());
            WriteWhole(path, bytes);
        }
        WriteWhole(journal, row.Journal);
        const auto everything = [&] {
            std::map<std::string, std::string> state;
            for (const std::string& top : {Folder, outside})
                for (const auto& [name, bytes] : TreeState(top))
                    state[fs::path(top).filename().string() + "/" + name] = bytes;
            return state;
        };
        std::map<std::string, std::string> before = everything();
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(f + "Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_NE(note.find(row.Said), std::string::npos) << note.substr(0, 2000);
        EXPECT_NE(note.rfind(SSaveCompleted, 0), 0u) << note.substr(0, 2000);
        EXPECT_LT(note.size(), 2000u);
        EXPECT_EQ(Project->GetUnits().size(), 2u);
        Project.reset();
        std::map<std::string, std::string> after = everything();
        for (auto* state : {&before, &after})
            for (const char* ignored : {"project/Demo.mpj.journal", "project/Demo.mpj.lock"})
                state->erase(ignored);
        EXPECT_EQ(after, before);
        std::error_code error;
        fs::remove(journal, error);
        for (const auto& [path, bytes] : row.Planted)
            fs::remove(path, error);
        fs::remove(f + stage, error);
        fs::remove(outside + "/a/" + stage, error);
    }
}

// A save is named with every file the recovery moved, dropped or removed;
// what it finds that is no record, or a record it cannot take whole, is
// said as such, and nothing is moved or removed for it.
TEST_F(ProjectTest, ARecoverySaysWhatItFoundAndNamesEveryFileItTouched)
{
    namespace fs = std::filesystem;
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    project.WriteToFile();
    Project.reset();
    const std::string f = Folder + "/";
    const std::string journal = TSaveJournal::PathFor(f + "Demo.mpj");
    const std::string stage = ".korvex-save-00000000000000bb";
    // A committed save whose new files are all still in its folder.
    const std::vector<std::string> names = {"Demo.res", "Demo.kxc", "Demo Constants.kxc", "Unit0.kxc", "Unit0.ilc",
                                            "Demo.mpj"};
    std::vector<std::vector<std::string>> committed = {{"stage", stage}, {"commit"}};
    for (const std::string& name : names)
        committed.push_back({"move", f + stage + "/" + name, f + name});
    committed.push_back({"drop", f + "Demo Constants.ilc"});
    committed.push_back({"end"});
    const std::string whole = RecordOf(2, committed);
    const std::string cutShort = whole.substr(0, whole.size() / 2);
    const auto plantStage = [&] {
        fs::create_directories(f + stage);
        for (const std::string& name : names)
            fs::copy_file(f + name, f + stage + "/" + name, fs::copy_options::overwrite_existing);
        WriteWhole(f + "Demo Constants.ilc", "inline code to drop");
    };
    const std::map<std::string, std::string> saved = FolderState(Folder);

    const struct {
        const char* What;
        std::string Journal;
        bool Stage;
        bool Acts;
        std::vector<std::string> Said;
        const char* Opening; // what the note says it found
    } rows[] = {
        {"a committed record", whole, true, true,
         {SSaveCompleted, f + "Unit0.kxc", f + "Demo.mpj", f + "Demo Constants.ilc"}, SSaveCompleted},
        {"a committed record cut short", cutShort, true, false, {journal, f + stage, "Unit0.ilc", "Demo.mpj"},
         SSaveJournalCutShort},
        {"garbage", std::string("\x01\x02garbage\xff", 11), false, false, {journal}, SSaveJournalForeign},
        {"the user's text", "my notes on the save", false, false, {journal}, SSaveJournalForeign},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        if (row.Stage)
            plantStage();
        WriteWhole(journal, row.Journal);
        const std::map<std::string, std::string> before = TreeState(Folder);
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(f + "Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        for (const std::string& said : row.Said)
            EXPECT_NE(note.find(said), std::string::npos) << said << " is not named in: " << note;
        EXPECT_EQ(note.rfind(row.Opening, 0), 0u) << note;
        if (row.Acts) {
            EXPECT_FALSE(fs::exists(f + stage));
            EXPECT_FALSE(fs::exists(journal));
        } else {
            EXPECT_NE(note.rfind(SSaveUndone, 0), 0u) << note;
            EXPECT_EQ(TreeState(Folder), before);
        }
        Project.reset();
        fs::remove(journal);
        fs::remove_all(f + stage);
    }
    // A folder at the journal's name is no record either.
    fs::create_directory(journal);
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(f + "Demo.mpj", nullptr));
    EXPECT_NE(Project->GetLoadNote().find(journal), std::string::npos) << Project->GetLoadNote();
    EXPECT_EQ(Project->GetLoadNote().rfind(std::string(SSaveJournalForeign) + " " + journal + ", a folder", 0), 0u)
        << Project->GetLoadNote();
    EXPECT_TRUE(fs::is_directory(journal));
}

// The description all units of a project share, or "a mix".
std::string GenerationOf(const TMosApplication& project)
{
    std::set<std::string> seen;
    for (const TMosUnit* unit : project.GetUnits())
        seen.insert(unit->GetDescription());
    return seen.size() == 1 ? *seen.begin() : "a mix";
}

void DescribeAll(TMosApplication& project, const std::string& generation)
{
    for (TMosUnit* unit : project.GetUnits())
        unit->SetDescription(generation);
    project.GetFlags().Set(apModified);
}

// Saved with every unit "old", then each described "new": the next save
// replaces every unit's file.
void SaveOldDescribeNew(TMosApplication& project)
{
    DescribeAll(project, "old");
    project.WriteToFile();
    DescribeAll(project, "new");
}

// All a pipe's end gives until it is closed.
std::string ReadAll(int fd)
{
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    return said;
}

// Child processes (two unless told) that each load the project and save it
// again and again, each save's generation "<pid>-<round>", after setUp (told
// which child it is) in the child; what they said, a line each: "seen
// <generation>" of each load, then "saved <generation>" (and "note <note>"
// when the save left one) or "refused <message>".
std::string SaveAgainAndAgainInProcesses(const std::string& path, int rounds,
                                         const std::function<void(int child)>& setUp = {}, int children = 2)
{
    const auto startSaver = [&](int which, int* out) {
        int lines[2];
        EXPECT_EQ(::pipe(lines), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(lines[0]);
            if (setUp)
                setUp(which);
            for (int round = 0; round < rounds; ++round) {
                std::string line;
                TMosApplication mine;
                try {
                    mine.LoadFromFile(path, nullptr);
                    line = "seen " + GenerationOf(mine) + "\n";
                    const std::string generation = std::to_string(::getpid()) + "-" + std::to_string(round);
                    DescribeAll(mine, generation);
                    mine.WriteToFile();
                    line += "saved " + generation + "\n";
                    if (const std::string note = mine.TakeSaveNote(); !note.empty())
                        line += "note " + note + "\n";
                } catch (const Exception& e) {
                    std::string message = e.GetMessage();
                    std::replace(message.begin(), message.end(), '\n', ' ');
                    line += "refused " + message + "\n";
                }
                if (::write(lines[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(lines[1]);
        *out = lines[0];
        return child;
    };
    std::vector<int> outs(static_cast<std::size_t>(children));
    std::vector<pid_t> pids;
    for (int which = 0; which < children; ++which)
        pids.push_back(startSaver(which, &outs[static_cast<std::size_t>(which)]));
    std::string said;
    for (const int out : outs) {
        said += ReadAll(out);
        ::close(out);
    }
    for (const pid_t child : pids) {
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    return said;
}

// Two processes save and open one project again and again at once: each
// save either succeeds, its files all in place, or is refused saying that
// another Korvex is saving the project; every open sees one generation that
// some save reported.
TEST_F(ProjectTest, TwoProcessesSavingOneProjectAtOnceEachSaveWholeOrSayWhy)
{
    constexpr int Rounds = 25;
    const std::string path = SavedFirstOfSixUnits();
    const std::string said = SaveAgainAndAgainInProcesses(path, Rounds);
    std::set<std::string> saved = {"first"};
    std::vector<std::string> seen;
    int refused = 0;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("saved ", 0) == 0)
            saved.insert(line.substr(6));
        else if (line.rfind("seen ", 0) == 0)
            seen.push_back(line.substr(5));
        else {
            ++refused;
            EXPECT_NE(line.find(SProjectBusy), std::string::npos) << line;
        }
    }
    EXPECT_GT(saved.size(), 1u);
    for (const std::string& generation : seen)
        EXPECT_TRUE(saved.count(generation)) << generation << " was seen but never reported saved";
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    EXPECT_TRUE(saved.count(GenerationOf(*Project))) << GenerationOf(*Project);
    EXPECT_EQ(Project->GetLoadNote(), "");
    std::cout << "saves reported: " << saved.size() - 1 << ", refused: " << refused << "\n";
}

// A save in a child process that stops itself (SIGSTOP) at the step'th
// step of its save; the step's name, empty when the save ended before it.
struct TStoppedSave {
    pid_t Child = -1;
    std::string Step;
};

// A step hook that says the step'th step's name into fd, then stops this
// process (SIGSTOP) there.
std::function<void(const char*)> StopAtStepHook(int step, int fd)
{
    return [step, fd, seen = 0](const char* name) mutable {
        if (seen++ != step)
            return;
        if (::write(fd, name, std::strlen(name)) < 0)
            ::_exit(3);
        ::close(fd);
        ::raise(SIGSTOP);
    };
}

TStoppedSave SaveStoppedAtStep(TMosApplication& project, int step, const std::function<void()>& setUp = {})
{
    int told[2];
    EXPECT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        if (setUp)
            setUp();
        SetSaveStepHook(StopAtStepHook(step, told[1]));
        SaveInThisChild(project);
    }
    ::close(told[1]);
    TStoppedSave save{child, {}};
    char buffer[64];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
        save.Step.append(buffer, static_cast<std::size_t>(n));
    ::close(told[0]);
    return save;
}

// The stopped save let go on: it succeeds, and the project opens (into
// opened) as that save wrote it, without a note.
void LetGoOnAndOpen(const TStoppedSave& save, const std::string& path, std::unique_ptr<TMosApplication>& opened)
{
    ::kill(save.Child, SIGCONT);
    EXPECT_TRUE(ReapKilledSave(save.Child)) << "the save let go on failed";
    opened = std::make_unique<TMosApplication>();
    ASSERT_TRUE(opened->LoadFromFile(path, nullptr));
    EXPECT_EQ(GenerationOf(*opened), "new");
    EXPECT_EQ(opened->GetLoadNote(), "");
}

// The project's save stopped at the step'th step, then killed there; the
// step's name, empty when the save ended before it.
std::string KillASaveIfItReachesStep(TMosApplication& project, int step)
{
    const TStoppedSave save = SaveStoppedAtStep(project, step);
    if (save.Step.empty()) {
        EXPECT_TRUE(ReapKilledSave(save.Child));
        return {};
    }
    int status = 0;
    EXPECT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
    ::kill(save.Child, SIGKILL);
    ReapKilledSave(save.Child);
    return save.Step;
}

// The project's save stopped at the step'th step, which has that name,
// then killed there.
void KillASaveAtStep(TMosApplication& project, int step, const char* name)
{
    ASSERT_EQ(KillASaveIfItReachesStep(project, step), name);
}

// The project's save stopped right past its commit, then killed there.
void KillASaveRightPastItsCommit(TMosApplication& project) { KillASaveAtStep(project, 5, "committed"); }

// A save stopped at each of its steps holds the project: another process's
// save and open wait, then are refused saying that another Korvex is saving
// it, and change nothing. Let go on, the save succeeds whole. Killed there,
// its save is completed (past its commit) or undone by the next save before
// that one begins, also when that next save then fails.
TEST_F(ProjectTest, ASaveStoppedAtEachStepKeepsOtherSavesAndOpensOutAndIsRecoveredWhenKilled)
{
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& first = NewConsoleApplication("Demo");
    for (int i = 0; i < 2; ++i)
        first.CreateUnit("Unit" + std::to_string(i), true);
    DescribeAll(first, "first");
    first.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const auto load = [&] {
        Project = std::make_unique<TMosApplication>();
        EXPECT_TRUE(Project->LoadFromFile(path, nullptr));
        EXPECT_EQ(Project->GetUnits().size(), 4u);
        return GenerationOf(*Project);
    };
    const auto expectBusy = [&](const std::function<void()>& act, const char* what) {
        try {
            act();
            ADD_FAILURE() << what << " was not refused";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(SProjectBusy), std::string::npos) << what << ": " << e.GetMessage();
        }
    };
    std::string generation = "first";
    bool committed = false; // the steps from here on are past the commit
    int steps = 0;
    for (int step = 0;; ++step) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE("step " + std::to_string(step) + (killed ? ", killed" : ", let go on"));
            EXPECT_EQ(load(), generation);
            const std::string mine = "child " + std::to_string(step) + (killed ? " killed" : "");
            DescribeAll(*Project, mine);
            const TStoppedSave save = SaveStoppedAtStep(*Project, step);
            if (save.Step.empty()) {
                EXPECT_TRUE(ReapKilledSave(save.Child));
                steps = step;
                generation = mine;
                break;
            }
            int status = 0;
            ASSERT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
            ASSERT_TRUE(WIFSTOPPED(status));
            committed = committed || save.Step == std::string("committed");
            const std::map<std::string, std::string> held = FolderState(Folder);
            DescribeAll(*Project, "refused");
            expectBusy([&] { Project->WriteToFile(); }, "a save");
            expectBusy([&] { TMosApplication().LoadFromFile(path, nullptr); }, "an open");
            expectBusy([&] { TMosApplication::CheckProjectFile(path); }, "the check before an open");
            EXPECT_EQ(FolderState(Folder), held);
            if (!killed) {
                ::kill(save.Child, SIGCONT);
                EXPECT_TRUE(ReapKilledSave(save.Child)) << "the save let go on failed";
                generation = mine;
                continue;
            }
            ::kill(save.Child, SIGKILL);
            ReapKilledSave(save.Child);
            if (committed)
                generation = mine;
            // The next save completes or undoes the killed one before it
            // begins, and says so, also when it fails itself.
            DescribeAll(*Project, std::string(100000, 'x'));
            {
                const TFileSizeLimit limit(50000);
                EXPECT_THROW(Project->WriteToFile(), Exception);
            }
            const std::string note = Project->TakeSaveNote();
            if (save.Step != std::string("begun") && save.Step != std::string("done")) {
                EXPECT_EQ(note.rfind(committed ? SSaveCompleted : SSaveUndone, 0), 0u) << note;
            }
            EXPECT_EQ(load(), generation);
            EXPECT_EQ(Project->GetLoadNote(), "");
        }
        if (steps > 0)
            break;
    }
    EXPECT_GT(steps, 10);
}

// A save killed past its commit is completed by the next open, also when
// the title holds a dot and so gives its resource file another name, and
// with a unit only its new project file names.
TEST_F(ProjectTest, ASaveKilledPastItsCommitIsCompletedWhenTheTitleHoldsADot)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewConsoleApplication("Calc");
    project.SetTitle("Calc v1.2");
    project.CreateUnit("Unit0", true);
    DescribeAll(project, "old");
    project.WriteToFile();
    ASSERT_TRUE(fs::exists(Folder + "/Calc v1.res"));
    project.CreateUnit("Unit1", true);
    DescribeAll(project, "new");
    ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));

    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Calc.mpj", nullptr));
    const std::string note = Project->GetLoadNote();
    EXPECT_EQ(note.rfind(SSaveCompleted, 0), 0u) << note;
    EXPECT_NE(note.find(Folder + "/Calc v1.res"), std::string::npos) << note;
    EXPECT_NE(note.find(Folder + "/Unit1.kxc"), std::string::npos) << note;
    EXPECT_EQ(Project->GetUnits().size(), 4u);
    EXPECT_EQ(GenerationOf(*Project), "new");
    for (const auto& [name, bytes] : FolderState(Folder))
        EXPECT_TRUE(name.rfind(".korvex-save-", 0) != 0 && name != "Calc.mpj.journal") << name;
}

TMosApplication& ProjectTest::SavedWithInlineCode(const std::string& title)
{
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    TMosApplication& project = NewConsoleApplication(title);
    project.CreateUnit("Unit0", true);
    DescribeAll(project, "old");
    project.WriteToFile();
    return project;
}

// An inline-code store whose load tells the parent through fd, then waits
// there for good: an open held in the middle of its reading.
class TStoppingStore : public TDescriptionStore {
public:
    TStoppingStore(TMosUnit* unit, int fd) : TDescriptionStore(unit), Fd(fd) {}
    void LoadFromFile(const std::string&, TStringList*) override
    {
        const char byte = 1;
        if (::write(Fd, &byte, 1) == 1)
            for (;;)
                ::pause();
    }

private:
    int Fd;
};

// An open of a project that has no lock file yet (saved before saves took
// one) makes it and holds it while it reads: a save of another process
// begun meanwhile waits, is refused saying why and changes nothing.
TEST_F(ProjectTest, AnOpenOfAProjectWithoutALockFileKeepsOutASaveOfAnotherProcess)
{
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = SavedWithInlineCode("Demo");
    const std::string path = Folder + "/Demo.mpj";
    ASSERT_TRUE(std::filesystem::remove(TProjectLock::PathFor(path)));
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(told[0]);
        SetInlineCodeStoreFactory(
            [fd = told[1]](TMosUnit* unit) { return std::make_unique<TStoppingStore>(unit, fd); });
        try {
            TMosApplication().LoadFromFile(path, nullptr);
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(told[1]);
    char byte = 0;
    const bool reading = ::read(told[0], &byte, 1) == 1;
    EXPECT_TRUE(reading) << "the open in the other process never read an inline-code file";
    if (reading) {
        const std::map<std::string, std::string> held = FolderState(Folder);
        DescribeAll(project, "new");
        try {
            project.WriteToFile();
            ADD_FAILURE() << "the save went on while the other process read the project";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(SProjectBusy), std::string::npos) << e.GetMessage();
        }
        EXPECT_EQ(FolderState(Folder), held);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // Open until the child is gone: its other reading threads tell too.
    ::close(told[0]);
    project.WriteToFile();
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    EXPECT_EQ(GenerationOf(*Project), "new");
}

// A file the save wrote into its folder that is gone when the save commits
// (another process removed it) fails the save naming it, and every file of
// the project stays as it was.
TEST_F(ProjectTest, AFileASaveWroteThatIsGoneAtItsCommitFailsTheSaveNamingIt)
{
    namespace fs = std::filesystem;
    SavedWithInlineCode("Demo");
    const std::string path = Folder + "/Demo.mpj";
    const std::map<std::string, std::string> saved = FolderState(Folder);
    for (const std::string name : {"Demo.res", "Unit0.kxc", "Unit0.ilc", "Demo.mpj"}) {
        SCOPED_TRACE(name);
        SetSaveStepHook([&](const char* step) {
            if (std::string(step) != "written")
                return;
            for (const auto& entry : fs::directory_iterator(Folder))
                if (entry.path().filename().string().rfind(".korvex-save-", 0) == 0)
                    fs::remove(entry.path() / name);
        });
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        DescribeAll(*Project, "new");
        try {
            Project->WriteToFile();
            ADD_FAILURE() << "the save reported success";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(Folder + "/" + name), std::string::npos) << e.GetMessage();
        }
        SetSaveStepHook({});
        EXPECT_EQ(FolderState(Folder), saved);
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        EXPECT_EQ(GenerationOf(*Project), "old");
        EXPECT_EQ(Project->GetLoadNote(), "");
    }
}

// The project's own files: the folder's plain files but the journal and
// the lock file.
std::map<std::string, std::string> ProjectFiles(const std::string& folder, const std::string& projectName)
{
    std::map<std::string, std::string> files = FolderState(folder);
    for (auto it = files.begin(); it != files.end();) {
        const std::string& name = it->first;
        const bool own = it->second != "(folder)" && name != projectName + ".journal" && name != projectName + ".lock";
        it = own ? std::next(it) : files.erase(it);
    }
    return files;
}

// The save's folders and record left in folder.
std::vector<std::string> SaveLeftovers(const std::string& folder)
{
    std::vector<std::string> left;
    for (const auto& [name, bytes] : FolderState(folder))
        if (name.rfind(".korvex-save-", 0) == 0 || name == "Demo.mpj.journal")
            left.push_back(name);
    return left;
}

// The folder of the save a killed child left.
std::string StageFolderIn(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".korvex-save-", 0) == 0)
            return entry.path().string();
    ADD_FAILURE() << "no save's folder in " << folder;
    return folder + "/.korvex-save-none";
}

// A save killed past its commit is completed only with the files it wrote:
// a new file cut short or changed since (as a copy or a restore of the
// folder taken mid-save leaves it) keeps the project as it was, and the
// note names the file.
TEST_F(ProjectTest, ASaveKilledPastItsCommitIsCompletedOnlyWithTheFilesItWrote)
{
    namespace fs = std::filesystem;
    const auto half = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
    const auto otherLast = [](std::string bytes) {
        bytes.back() ^= 1;
        return bytes;
    };
    const struct {
        const char* What;
        std::string File;
        std::function<std::string(const std::string&)> Damage;
    } rows[] = {
        {"every file as written", "Unit0.kxc", nullptr},
        {"the project file cut to half", "Demo.mpj", half},
        {"a unit file cut to half", "Unit0.kxc", half},
        {"a unit file of its size with another byte", "Unit0.kxc", otherLast},
        {"the resource file grown", "Demo.res", [](const std::string& bytes) { return bytes + "x"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
        const std::string staged = StageFolderIn(Folder) + "/" + row.File;
        if (row.Damage)
            WriteWhole(staged, row.Damage(ReadWhole(staged)));
        const std::map<std::string, std::string> before = ProjectFiles(Folder, "Demo.mpj");

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        if (!row.Damage) {
            EXPECT_EQ(note.rfind(SSaveCompleted, 0), 0u) << note;
            EXPECT_EQ(GenerationOf(*Project), "new");
            continue;
        }
        EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
        // Named by the project's file it was to become, not by its path in
        // the save's folder.
        EXPECT_NE(note.find("Its new version of " + Folder + "/" + row.File), std::string::npos) << note;
        EXPECT_EQ(note.find(staged), std::string::npos) << note;
        EXPECT_EQ(GenerationOf(*Project), "old");
        EXPECT_TRUE(ProjectFiles(Folder, "Demo.mpj") == before) << "a file of the project changed";
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    }
}

// A save whose folder is gone after its commit (a restore or a sync that
// skips dot-folders) is completed with nothing: its new files are not in
// place, so no file is moved or dropped (the unit keeps its inline code
// beside its old unit file), and the note names the file missing and says
// the project is as it was before that save.
TEST_F(ProjectTest, ASaveWhoseFolderIsGoneAfterItsCommitDropsNothingAndSaysWhatIsMissing)
{
    namespace fs = std::filesystem;
    SavedWithInlineCode("Demo");
    ASSERT_EQ(ReadWhole(Folder + "/Unit0.ilc"), "inline code old");
    const std::map<std::string, std::string> old = ProjectFiles(Folder, "Demo.mpj");
    DescribeAll(*Project, TDescriptionStore::NoInlineCode);
    ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(*Project));
    fs::remove_all(StageFolderIn(Folder));

    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    const std::string note = Project->GetLoadNote();
    EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
    EXPECT_NE(note.find(".kxc is missing"), std::string::npos) << note;
    EXPECT_NE(note.find("the project is as it was before that save"), std::string::npos) << note;
    EXPECT_EQ(note.find("Removed"), std::string::npos) << note;
    EXPECT_EQ(GenerationOf(*Project), "old");
    EXPECT_TRUE(ProjectFiles(Folder, "Demo.mpj") == old) << "a file differs from the save before";
    EXPECT_EQ(ReadWhole(Folder + "/Unit0.ilc"), "inline code old");
}

// Rewrites the size or checksum a committed journal records for a file.
void ChangeRecordedSum(const std::string& journal, const std::string& name)
{
    std::string text = ReadWhole(journal);
    const std::string move = std::string("move") + '\0' + name + '\0' + name + '\0';
    const std::size_t at = text.find(move);
    ASSERT_NE(at, std::string::npos) << "no move of " << name;
    const std::size_t sum = text.find('\0', at + move.size()) + 1;
    text[sum] = text[sum] == '0' ? '1' : '0';
    WriteWhole(journal, text);
}

// A save killed after some of its moves, whose other new files are then
// damaged (or its record's checksum of one changed), cannot go forward: it
// goes back, the files it moved returning to its folder and the ones they
// replaced to their place, and the project opens as the save before it,
// whole, saying so. Where it cannot go back (its folder gone with the
// files it kept, another project file listing some of its files), the
// note names the files of that save and says the project is not whole.
TEST_F(ProjectTest, ASaveKilledAfterSomeMovesWithItsOtherFilesDamagedOpensAsOneSaveOrSaysItIsNot)
{
    namespace fs = std::filesystem;
    std::string oldProjectFile;
    const auto flipLast = [](const std::string& path) {
        std::string bytes = ReadWhole(path);
        bytes.back() ^= 1;
        WriteWhole(path, bytes);
    };
    const struct {
        const char* What;
        std::function<void(const std::string& stage, const std::string& journal)> Damage;
        bool Whole;
    } rows[] = {
        {"a byte flipped", [&](const std::string& stage, const std::string&) { flipLast(stage + "/Unit5.kxc"); },
         true},
        {"a byte added",
         [](const std::string& stage, const std::string&) {
             WriteWhole(stage + "/Unit5.kxc", ReadWhole(stage + "/Unit5.kxc") + "x");
         },
         true},
        {"the record's checksum changed",
         [](const std::string&, const std::string& journal) { ChangeRecordedSum(journal, "Unit5.kxc"); }, true},
        {"a unit file removed",
         [](const std::string& stage, const std::string&) { fs::remove(stage + "/Unit6.kxc"); }, true},
        {"its folder gone", [](const std::string& stage, const std::string&) { fs::remove_all(stage); }, false},
        {"another project file listing its units",
         [&](const std::string&, const std::string&) { WriteWhole(Folder + "/Other.mpj", oldProjectFile); }, false},
    };
    const auto savesWholeAgain = [this] {
        DescribeAll(*Project, "newer");
        ASSERT_NO_THROW(Project->WriteToFile());
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(GenerationOf(*Project), "newer");
        EXPECT_EQ(Project->GetLoadNote(), "");
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TMosApplication& project = NewDemoInAnEmptyFolder();
        SaveOldDescribeNew(project);
        const std::map<std::string, std::string> old = ProjectFiles(Folder, "Demo.mpj");
        oldProjectFile = old.at("Demo.mpj");
        // Stopped after its third move (begun, journal, folder, written,
        // committed, then a step per move), and killed there.
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, 8, "moved"));
        row.Damage(StageFolderIn(Folder), TSaveJournal::PathFor(Folder + "/Demo.mpj"));

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        if (row.Whole) {
            EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
            EXPECT_NE(note.find("were put back as they were before it"), std::string::npos) << note;
            EXPECT_NE(note.find("The project is as it was before that save."), std::string::npos) << note;
            EXPECT_EQ(GenerationOf(*Project), "old");
            EXPECT_TRUE(ProjectFiles(Folder, "Demo.mpj") == old) << "a file differs from the save before";
            // Gone back, nothing of that save is left to say anything.
            for (const auto& [name, bytes] : FolderState(Folder))
                EXPECT_TRUE(name.rfind(".korvex-save-", 0) != 0 && name != "Demo.mpj.journal") << name;
            Project = std::make_unique<TMosApplication>();
            ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
            EXPECT_EQ(GenerationOf(*Project), "old");
            EXPECT_EQ(Project->GetLoadNote(), "");
            ASSERT_NO_FATAL_FAILURE(savesWholeAgain());
            continue;
        }
        EXPECT_NE(note.find("The project is not whole"), std::string::npos) << note;
        for (const char* moved : {"/Demo Constants.kxc", "/Demo.kxc"})
            EXPECT_NE(note.find(Folder + moved), std::string::npos) << moved << ": " << note;
        EXPECT_EQ(note.find(Folder + "/Unit7.kxc"), std::string::npos) << note;
        if (fs::exists(Folder + "/Other.mpj"))
            continue; // its units are another project's: the save says so
        // Saved again, it is one save whole.
        ASSERT_NO_FATAL_FAILURE(savesWholeAgain());
    }
}

// A record of the form before saves kept the files they replace (4), as
// an earlier version left it on disk, is still completed at the next open.
TEST_F(ProjectTest, ASaveKilledPastItsCommitWithARecordOfTheEarlierFormIsStillCompleted)
{
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    SaveOldDescribeNew(project);
    ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
    const std::string journal = TSaveJournal::PathFor(Folder + "/Demo.mpj");
    const std::string text = ReadWhole(journal);
    const std::string magic = "KorvexSaveJournal6\n";
    ASSERT_EQ(text.compare(0, magic.size(), magic), 0);
    std::vector<std::string> fields;
    for (std::size_t at = magic.size(); at < text.size();) {
        const std::size_t end = text.find('\0', at);
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::string earlier = "KorvexSaveJournal4\n";
    int kept = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "kept") {
            i += 4; // its target, name, size and checksum
            ++kept;
            continue;
        }
        earlier += fields[i] + '\0';
    }
    EXPECT_GT(kept, 0);
    WriteWhole(journal, earlier);

    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    const std::string note = Project->GetLoadNote();
    EXPECT_EQ(note.rfind(SSaveCompleted, 0), 0u) << note;
    EXPECT_EQ(GenerationOf(*Project), "new");
    for (const auto& [name, bytes] : FolderState(Folder))
        EXPECT_TRUE(name.rfind(".korvex-save-", 0) != 0 && name != "Demo.mpj.journal") << name;
}

// A note names a bounded number of files and says how many more it left out.
TEST_F(ProjectTest, ARecoveryNoteNamesABoundedNumberOfFiles)
{
    TMosApplication& project = NewConsoleApplication("Demo");
    for (int i = 0; i < 60; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    SaveOldDescribeNew(project);
    ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));

    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    const std::string note = Project->GetLoadNote();
    EXPECT_EQ(GenerationOf(*Project), "new");
    EXPECT_EQ(note.rfind(SSaveCompleted, 0), 0u) << note;
    std::size_t named = 0;
    for (std::size_t at = note.find(".kxc"); at != std::string::npos; at = note.find(".kxc", at + 1))
        ++named;
    EXPECT_LE(named, 40u) << note;
    EXPECT_NE(note.find(" more"), std::string::npos) << note;
}

// The lock is a byte-range lock on the lock file's first byte, as a file
// system that locks on its server keeps it: one held there by another
// process keeps a save and an open out; one on the next byte (another
// window's mark that it has the project open) keeps out neither.
TEST_F(ProjectTest, ALockOnTheLockFilesFirstByteKeepsSavesAndOpensOutAndTheNextByteDoesNot)
{
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFile = TProjectLock::PathFor(path);
    const auto stop = [](pid_t child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    };
    const pid_t saver = HoldLockInAChild(lockFile, F_WRLCK, 0);
    ASSERT_GT(saver, 0);
    const std::map<std::string, std::string> held = FolderState(Folder);
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "a save" : "an open");
        try {
            if (save)
                project.WriteToFile();
            else
                TMosApplication().LoadFromFile(path, nullptr);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(SProjectBusy), std::string::npos) << e.GetMessage();
        }
    }
    EXPECT_EQ(FolderState(Folder), held);
    stop(saver);
    const pid_t window = HoldLockInAChild(lockFile, F_RDLCK, 1);
    ASSERT_GT(window, 0);
    DescribeAll(project, "saved");
    EXPECT_NO_THROW(project.WriteToFile());
    stop(window);
}

// Why work cannot run as another user here; empty when it can. The test
// opens its own folders to that user, but neither the run's temporary
// folder (a TMPDIR of the user's own, mode 0700) nor the folders above it:
// a clone in a home only its owner may enter keeps everyone else out.
std::string WhyNotAsAnotherUser()
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        return "needs to run as another user";
    fs::path top = fs::temp_directory_path();
    if (!top.has_filename())
        top = top.parent_path(); // "/tmp/" names /tmp
    for (fs::path at = top; at.has_relative_path(); at = at.parent_path()) {
        if ((fs::status(at).permissions() & fs::perms::others_exec) == fs::perms::none)
            return "another user may not enter " + at.string() +
                   (at == top ? ", the test's temporary folder" : ", above the test's temporary folder");
    }
    return {};
}

// Runs work in a child process as a user other than the file's owner
// (nobody), the test's folders open to it; gives its exit code.
int AsAnotherUser(const std::string& folder, const std::function<int()>& work)
{
    namespace fs = std::filesystem;
    // Up to the run's temporary folder, which is not the test's to open
    // (WhyNotAsAnotherUser skips where it is closed).
    fs::path top = fs::temp_directory_path();
    if (!top.has_filename())
        top = top.parent_path(); // "/tmp/" names /tmp
    for (fs::path at = folder; at.has_parent_path() && at != at.root_path() && at != top; at = at.parent_path())
        fs::permissions(at, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        int code = 101;
        try {
            code = work();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What work, run as another user, says; "exit <code>" when it could not say.
std::string SaidAsAnotherUser(const std::string& folder, const std::function<std::string()>& work)
{
    int told[2];
    if (::pipe(told) != 0)
        return "no pipe";
    const int code = AsAnotherUser(folder, [&] {
        ::close(told[0]);
        const std::string said = work();
        return ::write(told[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 5;
    });
    ::close(told[1]);
    const std::string said = ReadAll(told[0]);
    ::close(told[0]);
    return code == 0 ? said : "exit " + std::to_string(code) + ": " + said;
}

// A user who may read a project but not write its lock file (made under
// umask 077 by its owner, or only readable) still keeps out of the owner's
// save: the lock file is made as readable as the project file, and an open
// that cannot take it loads nothing while a save is under way.
TEST_F(ProjectTest, AnotherUserWhoMayReadTheProjectOpensItOnlyWhenNoSaveIsUnderWay)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    DescribeAll(project, "old");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFile = TProjectLock::PathFor(path);
    const auto openedAsAnotherUser = [&] {
        return AsAnotherUser(Folder, [&] {
            TMosApplication other;
            try {
                other.LoadFromFile(path, nullptr);
            } catch (const Exception& e) {
                const bool busy = e.GetMessage().find(SProjectBusy) != std::string::npos ||
                                  e.GetMessage().find("a save of it is under way") != std::string::npos;
                if (!busy)
                    std::fprintf(stderr, "the other user's open: %s\n", e.GetMessage().c_str());
                return busy ? 2 : 3;
            }
            return GenerationOf(other) == "old" ? 0 : 4;
        });
    };
    const struct {
        const char* What;
        fs::perms LockMode; // as the lock file was left
    } rows[] = {
        {"a lock file made under umask 077", fs::perms::owner_read | fs::perms::owner_write},
        {"a lock file the other user may only read", fs::perms::owner_read | fs::perms::owner_write |
                                                          fs::perms::group_read | fs::perms::others_read},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        fs::remove(lockFile);
        const mode_t umask = ::umask(077);
        DescribeAll(project, "old");
        project.WriteToFile();
        ::umask(umask);
        fs::permissions(lockFile, row.LockMode);
        EXPECT_EQ(openedAsAnotherUser(), 0) << "no save under way";
        DescribeAll(project, "new");
        const TStoppedSave save = SaveStoppedAtStep(project, 4);
        ASSERT_EQ(save.Step, "written");
        int status = 0;
        ASSERT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
        EXPECT_EQ(openedAsAnotherUser(), 2) << "while a save is under way";
        ::kill(save.Child, SIGCONT);
        EXPECT_TRUE(ReapKilledSave(save.Child));
    }
    // A save makes its lock file as readable as the project file.
    fs::remove(lockFile);
    const mode_t umask = ::umask(077);
    project.WriteToFile();
    ::umask(umask);
    EXPECT_EQ(fs::status(lockFile).permissions() & fs::perms::others_read, fs::perms::others_read);
}

// A read-only folder (here: one its user may not write) with a committed
// save pending opens as it is and says the save could not be completed, and
// that Save As saves it elsewhere; also where no lock file could be made
// there. Its owner's next open completes it.
TEST_F(ProjectTest, AProjectInAFolderItsUserMayNotWriteOpensWithASavePending)
{
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    const std::string path = Folder + "/Demo.mpj";
    for (const bool lockFile : {true, false}) {
        SCOPED_TRACE(lockFile ? "with its lock file" : "without a lock file");
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
        if (!lockFile)
            std::filesystem::remove(TProjectLock::PathFor(path));
        const std::map<std::string, std::string> before = TreeState(Folder);
        const std::string said = SaidAsAnotherUser(Folder, [&] {
            TMosApplication other;
            try {
                other.LoadFromFile(path, nullptr);
                return GenerationOf(other) + "\n" + other.GetLoadNote();
            } catch (const Exception& e) {
                return "refused: " + e.GetMessage();
            }
        });
        EXPECT_EQ(said.rfind("old\n", 0), 0u) << said;
        EXPECT_NE(said.find(SSaveNotCompleted), std::string::npos) << said;
        if (!lockFile) {
            EXPECT_NE(said.find("Save As into another folder"), std::string::npos) << said;
        }
        EXPECT_EQ(TreeState(Folder), before);
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        EXPECT_EQ(Project->GetLoadNote().rfind(SSaveCompleted, 0), 0u) << Project->GetLoadNote();
        EXPECT_EQ(GenerationOf(*Project), "new");
    }
}

// Where an interrupted save killed after some moves would go back (its next
// new file damaged) or forward, but its folder cannot be written (another
// user in a copy made 555/444, a read-only mount), the project opens as it
// is on disk: files of both saves, which the note says, with the cause,
// that nothing was changed and Save As, named once; nothing on disk
// changes. Where the folder can be written again, the save goes that way.
TEST_F(ProjectTest, AReadOnlyPlaceOpensAnInterruptedSaveAsItIsOnDiskSayingItIsAMix)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    const auto opened = [](const std::string& path) -> std::string {
        TMosApplication other;
        try {
            other.LoadFromFile(path, nullptr);
            return GenerationOf(other) + "\n" + other.GetLoadNote();
        } catch (const Exception& e) {
            return "refused: " + e.GetMessage();
        }
    };
    const auto setModes = [](const std::string& folder, fs::perms folders, fs::perms files) {
        fs::permissions(folder, folders);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            fs::permissions(entry.path(), entry.is_directory() ? folders : files);
    };
    const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const fs::perms readOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const struct {
        const char* What;
        bool Mounted;
        const char* Cause;
        bool Back; // its next new file damaged
    } rows[] = {
        {"another user in a copy made 555/444, going back", false, "cannot be written by this user", true},
        {"another user in a copy made 555/444, going forward", false, "cannot be written by this user", false},
        {"a read-only mount, going back", true, "is on a file system mounted read-only", true},
        {"a read-only mount, going forward", true, "is on a file system mounted read-only", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TMosApplication& project = NewDemoInAnEmptyFolder();
        SaveOldDescribeNew(project);
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, 8, "moved"));
        const std::string stage = StageFolderIn(Folder);
        if (row.Back)
            WriteWhole(stage + "/Unit5.kxc", ReadWhole(stage + "/Unit5.kxc") + "x");
        const std::map<std::string, std::string> before = TreeState(Folder);
        std::string place = Folder;
        std::string said;
        if (row.Mounted) {
            place = Path("readonly");
            fs::create_directories(place);
            if (std::system(("mount --bind '" + Folder + "' '" + place + "' && mount -o remount,bind,ro '" + place +
                             "' 2>/dev/null")
                                .c_str()) != 0) {
                std::system(("umount '" + place + "' 2>/dev/null").c_str());
                GTEST_SKIP() << "no read-only bind mount here";
            }
            said = opened(place + "/Demo.mpj");
            EXPECT_EQ(std::system(("umount '" + place + "'").c_str()), 0);
        } else {
            const fs::perms folderWas = fs::status(Folder).permissions();
            setModes(Folder, readOnlyFolder, readOnlyFile);
            said = SaidAsAnotherUser(Folder, [&] { return opened(Folder + "/Demo.mpj"); });
            setModes(Folder, folderWas, readOnlyFile | fs::perms::owner_write);
        }
        // Two units moved into place before the kill: a mix, and said so.
        EXPECT_EQ(said.rfind("a mix\n", 0), 0u) << said;
        EXPECT_NE(said.find(SSaveNotCompleted), std::string::npos) << said;
        EXPECT_NE(said.find(row.Cause), std::string::npos) << said;
        EXPECT_NE(said.find("nothing was changed"), std::string::npos) << said;
        EXPECT_NE(said.find("The project is not whole"), std::string::npos) << said;
        for (const char* moved : {"/Demo Constants.kxc", "/Demo.kxc"})
            EXPECT_NE(said.find(place + moved), std::string::npos) << moved << ": " << said;
        const std::size_t saveAs = said.find("Save As");
        EXPECT_NE(saveAs, std::string::npos) << said;
        EXPECT_EQ(said.find("Save As", saveAs + 1), std::string::npos) << "advised twice: " << said;
        for (const char* unsaid : {"Cannot create", "failed (", ".token", ".kept-"})
            EXPECT_EQ(said.find(unsaid), std::string::npos) << unsaid << ": " << said;
        EXPECT_EQ(TreeState(Folder), before);
        // Its owner, where it can write, takes the save back or completes it.
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(GenerationOf(*Project), row.Back ? "old" : "new");
        EXPECT_EQ(Project->GetLoadNote().rfind(row.Back ? SSaveNotCompleted : SSaveCompleted, 0), 0u)
            << Project->GetLoadNote();
    }
}

// Another user's save refused in a folder it may not write, whose files it
// may (so the refusal is the lock's: its lock file only readable to it, or
// a lock folder it cannot make), says why and advises Save As once, never
// twice; and changes nothing.
TEST_F(ProjectTest, AnotherUsersSaveRefusedWritingAdvisesSaveAsOnce)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    const std::string path = Folder + "/Demo.mpj";
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    SaveOldDescribeNew(project);
    const fs::perms everyone = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    for (const auto& entry : fs::directory_iterator(Folder))
        if (entry.is_regular_file())
            fs::permissions(entry.path(), everyone);
    const struct {
        const char* What;
        fs::perms LockMode;
    } rows[] = {
        {"its lock file only readable to it", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read},
        {"its lock file writable to it, no lock folder made", everyone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        fs::permissions(TProjectLock::PathFor(path), row.LockMode);
        const std::map<std::string, std::string> before = TreeState(Folder);
        const std::string said = SaidAsAnotherUser(Folder, [&] {
            TMosApplication other;
            try {
                other.LoadFromFile(path, nullptr);
                DescribeAll(other, "theirs");
                other.WriteToFile();
                return std::string("saved");
            } catch (const Exception& e) {
                return e.GetMessage();
            }
        });
        const std::size_t saveAs = said.find("Save As");
        EXPECT_NE(saveAs, std::string::npos) << said;
        EXPECT_EQ(said.find("Save As", saveAs + 1), std::string::npos) << "advised twice: " << said;
        EXPECT_EQ(TreeState(Folder), before);
    }
}

// A lock file removed and made again while a save holds it (as a sync tool
// may) does not let another process's open undo or complete that live
// save: the open is refused, and the save, let go on, succeeds.
TEST_F(ProjectTest, ALockFileReplacedWhileASaveHoldsItLeavesThatSaveAlone)
{
    namespace fs = std::filesystem;
    const TLockPatience patience(std::chrono::milliseconds(100));
    const std::string path = Folder + "/Demo.mpj";
    for (const int step : {4, 5}) {
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        const TStoppedSave save = SaveStoppedAtStep(project, step);
        SCOPED_TRACE(save.Step);
        int status = 0;
        ASSERT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
        fs::remove(TProjectLock::PathFor(path));
        WriteWhole(TProjectLock::PathFor(path), "");
        const std::map<std::string, std::string> held = TreeState(Folder);
        try {
            TMosApplication().LoadFromFile(path, nullptr);
            ADD_FAILURE() << "the open was not refused";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(SProjectBusy), std::string::npos) << e.GetMessage();
        }
        EXPECT_EQ(TreeState(Folder), held);
        ASSERT_NO_FATAL_FAILURE(LetGoOnAndOpen(save, path, Project));
    }
}

// The form units' designers as the model holds them: it only passes them
// on, so each unit stands for its own designer here.
class TUnitForms : public VDFormCacheBase {
public:
    CPanelcraft* GetDesigner(TMosUnit* unit) const override
    {
        return std::find(Units.begin(), Units.end(), unit) != Units.end() ? AsDesigner(unit) : nullptr;
    }
    void SetDesigner(TMosUnit* unit, CPanelcraft*) override
    {
        if (!GetDesigner(unit))
            Units.push_back(unit);
    }
    void RemoveDesigner(TMosUnit* unit) override { std::erase(Units, unit); }
    int GetCount() const override { return static_cast<int>(Units.size()); }
    TMosUnit* GetUnitAt(int index) const override
    {
        return index >= 0 && index < GetCount() ? Units[static_cast<std::size_t>(index)] : nullptr;
    }
    static CPanelcraft* AsDesigner(TMosUnit* unit) { return reinterpret_cast<CPanelcraft*>(unit); }
    static TMosUnit* UnitOf(CPanelcraft* designer) { return reinterpret_cast<TMosUnit*>(designer); }

private:
    std::vector<TMosUnit*> Units;
};

// Writes a form file holding its unit's description, and tells the bytes.
class TDescriptionForms : public TFormDesignerService {
public:
    CPanelcraft* LoadJavaPanelcraft(const std::string&, TMosUnit* unit) override { return TUnitForms::AsDesigner(unit); }
    void SaveCurrentForm(CPanelcraft* designer, const std::string& formFile, const std::string&) override
    {
        SaveFileAtomically(formFile, Bytes(designer));
    }
    bool GetFormFileBytes(CPanelcraft* designer, const std::string&, std::string* bytes) override
    {
        *bytes = Bytes(designer);
        return true;
    }
    void UpdateAllSymbols(CPanelcraft*) override {}
    void RenameComponent(CPanelcraft*, void*, const std::string&, const std::string&) override {}

private:
    static std::string Bytes(CPanelcraft* designer) { return "form " + TUnitForms::UnitOf(designer)->GetDescription(); }
};

// Writes its form file as the window designer does, and fails as it does:
// the Java exception's text beside the file.
class TJavaLikeForms : public TDescriptionForms {
public:
    void SaveCurrentForm(CPanelcraft* designer, const std::string& formFile, const std::string& name) override
    {
        std::string bytes;
        GetFormFileBytes(designer, name, &bytes);
        const int fd = ::open(formFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                             ::fsync(fd) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!written)
            throw EFCreateError("Cannot create file \"" + formFile + "\". java.io.IOException: " +
                                std::strerror(error));
    }
};

// A unit's Java source and form file are checked at the commit like every
// other file a save writes: one gone from the save's folder, or a form file
// that is not the bytes its designer wrote, fails the save naming it, and
// every file stays as it was.
TEST_F(ProjectTest, AJavaSourceOrAFormFileASaveWroteThatIsGoneOrCutShortAtItsCommitFailsTheSave)
{
    namespace fs = std::filesystem;
    SetFormCacheFactory([] { return std::make_unique<TUnitForms>(); });
    static TDescriptionForms forms; // outlives the project, which the fixture frees
    SetFormDesignerService(&forms);
    TMosApplication& project = NewConsoleApplication("Demo");
    TMosUnit* unit = project.CreateUnit("Source", true);
    unit->GetFlags().Set(ufJavaSource);
    TStringList lines;
    lines.Add("public class Source {}");
    unit->KeepJavaSource(lines);
    TMosUnit* form = project.CreateUnit("Form1", true);
    form->GetFlags().Set(ufFormUnit);
    project.GetFormCache()->SetDesigner(form, TUnitForms::AsDesigner(form));
    DescribeAll(project, "old");
    project.WriteToFile();
    ASSERT_TRUE(fs::exists(Folder + "/Source.java"));
    ASSERT_EQ(ReadWhole(Folder + "/Form1.kxm"), "form old");
    const std::map<std::string, std::string> saved = FolderState(Folder);
    const struct {
        const char* File;
        bool CutShort;
    } rows[] = {{"Source.java", false}, {"Form1.kxm", false}, {"Form1.kxm", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.File) + (row.CutShort ? " cut short" : " gone"));
        SetSaveStepHook([&](const char* step) {
            if (std::string(step) != "written")
                return;
            const std::string staged = StageFolderIn(Folder) + "/" + row.File;
            if (row.CutShort)
                fs::resize_file(staged, fs::file_size(staged) / 2);
            else
                fs::remove(staged);
        });
        lines.Clear();
        lines.Add("public class Source { int changed; }");
        unit->KeepJavaSource(lines);
        DescribeAll(project, "new");
        try {
            project.WriteToFile();
            ADD_FAILURE() << "the save reported success";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(Folder + "/" + row.File), std::string::npos) << e.GetMessage();
        }
        SetSaveStepHook({});
        EXPECT_EQ(FolderState(Folder), saved);
    }
}

// A form file its designer refuses to write, as the window designer does
// (with a Java exception's text), fails the save naming the form file and
// the cause in the system's words, with every file as it was.
TEST_F(ProjectTest, AFormFileItsDesignerCannotWriteIsNamedWithItsCauseInPlainWords)
{
    class TRefusingForms : public TDescriptionForms {
    public:
        void SaveCurrentForm(CPanelcraft*, const std::string& formFile, const std::string&) override
        {
            throw EFCreateError("Cannot create file \"" + formFile + "\". java.io.FileNotFoundException: " +
                                std::strerror(EACCES));
        }
    };
    SetFormCacheFactory([] { return std::make_unique<TUnitForms>(); });
    static TDescriptionForms forms; // outlive the project, which the fixture frees
    static TRefusingForms refusing;
    SetFormDesignerService(&forms);
    TMosApplication& project = NewConsoleApplication("Demo");
    TMosUnit* form = project.CreateUnit("FrmDemo", true);
    form->GetFlags().Set(ufFormUnit);
    project.GetFormCache()->SetDesigner(form, TUnitForms::AsDesigner(form));
    DescribeAll(project, "old");
    project.WriteToFile();
    const std::map<std::string, std::string> saved = FolderState(Folder);
    SetFormDesignerService(&refusing);
    DescribeAll(project, "new");
    try {
        project.WriteToFile();
        ADD_FAILURE() << "the save reported success";
    } catch (const Exception& e) {
        const std::string& said = e.GetMessage();
        EXPECT_NE(said.find(Folder + "/FrmDemo.kxm"), std::string::npos) << said;
        EXPECT_NE(said.find(std::strerror(EACCES)), std::string::npos) << said;
        for (const char* unsaid : {"java.", "Exception", ".korvex-save-"})
            EXPECT_EQ(said.find(unsaid), std::string::npos) << unsaid << ": " << said;
    }
    EXPECT_EQ(FolderState(Folder), saved);
}

// The project's own files, without the copies recovery keeps beside a file
// the user changed.
std::map<std::string, std::string> SavedFiles(const std::string& folder)
{
    std::map<std::string, std::string> files = ProjectFiles(folder, "Demo.mpj");
    for (auto it = files.begin(); it != files.end();)
        it = it->first.find(" (interrupted save") == std::string::npos ? std::next(it) : files.erase(it);
    return files;
}

// The file at path replaced by bytes as a user's editor does: written over
// in place, or written beside it and renamed onto it.
void EditAsAUser(const std::string& path, const std::string& bytes, bool byRename)
{
    if (!byRename) {
        WriteWhole(path, bytes);
        return;
    }
    WriteWhole(path + ".edit~", bytes);
    std::filesystem::rename(path + ".edit~", path);
}

// A project of every kind of file a unit has: Java source (Source), a form
// (Form1), inline code, and plain units; described "edited" and saved (its
// files' bytes given as the user's edits), then saved "old", then described
// "new". Sets up the designer and inline-code stores it needs.
std::map<std::string, std::string> ProjectTest::SavedEditedOldDescribedNew()
{
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    SetFormCacheFactory([] { return std::make_unique<TUnitForms>(); });
    static TDescriptionForms forms; // outlives the project, which the fixture frees
    SetFormDesignerService(&forms);
    TMosApplication& project = NewConsoleApplication("Demo");
    TMosUnit* source = project.CreateUnit("Source", true);
    source->GetFlags().Set(ufJavaSource);
    TMosUnit* form = project.CreateUnit("Form1", true);
    form->GetFlags().Set(ufFormUnit);
    project.GetFormCache()->SetDesigner(form, TUnitForms::AsDesigner(form));
    for (int i = 0; i < 6; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    const auto describe = [&](const std::string& generation) {
        TStringList lines;
        lines.Add("public class Source { /* " + generation + " */ }");
        source->KeepJavaSource(lines);
        DescribeAll(project, generation);
    };
    describe("edited");
    project.WriteToFile();
    const std::map<std::string, std::string> edited = ProjectFiles(Folder, "Demo.mpj");
    describe("old");
    project.WriteToFile();
    describe("new");
    return edited;
}

// A file the user changed after a save was cut short past its commit,
// before its move (an old file), in place or by a rename, is never
// replaced: the save goes back around it, the project opens as the save
// before with the change, the note names the file and where that save's
// own version of it is kept, and nothing of the save is left behind.
TEST_F(ProjectTest, AFileTheUserChangedBeforeAnInterruptedSaveMovedItIsKeptAndTheSaveGoesBack)
{
    namespace fs = std::filesystem;
    const struct {
        const char* File;
        int Step; // 5: right past the commit; 8: after three moves
        bool ByRename;
    } rows[] = {
        {"Unit5.kxc", 5, false}, {"Unit5.kxc", 5, true},  {"Form1.kxm", 5, false}, {"Form1.kxm", 5, true},
        {"Unit0.ilc", 5, false}, {"Unit0.ilc", 5, true},  {"Source.java", 5, false}, {"Source.java", 5, true},
        {"Unit5.kxc", 8, false}, {"Unit5.kxc", 8, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.File) + " at step " + std::to_string(row.Step) +
                     (row.ByRename ? ", by a rename" : ", in place"));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        const std::map<std::string, std::string> edited = SavedEditedOldDescribedNew();
        const std::map<std::string, std::string> old = ProjectFiles(Folder, "Demo.mpj");
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(*Project, row.Step, row.Step == 5 ? "committed" : "moved"));
        const std::string staged = StageFolderIn(Folder) + "/" + row.File;
        ASSERT_TRUE(fs::exists(staged)) << "the save moved it already";
        const std::string theSaves = ReadWhole(staged);
        const std::string file = Folder + "/" + row.File;
        ASSERT_NE(edited.at(row.File), old.at(row.File));
        ASSERT_NE(edited.at(row.File), theSaves);
        EditAsAUser(file, edited.at(row.File), row.ByRename);

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_EQ(ReadWhole(file), edited.at(row.File)) << note;
        EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
        EXPECT_NE(note.find(file), std::string::npos) << note;
        EXPECT_NE(note.find("The project is as it was before that save, but for the files changed since"),
                  std::string::npos)
            << note;
        const std::string copy = file + " (interrupted save)";
        EXPECT_NE(note.find(copy), std::string::npos) << note;
        EXPECT_EQ(ReadWhole(copy), theSaves);
        std::map<std::string, std::string> expected = old;
        expected[row.File] = edited.at(row.File);
        EXPECT_TRUE(SavedFiles(Folder) == expected) << "a file is not the save before's";
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
        // Opened again, there is nothing more to say.
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(Project->GetLoadNote(), "");
        EXPECT_EQ(ReadWhole(file), edited.at(row.File));
    }
}

// A file the user changed after the save cut short had moved it (one of
// that save's own) stays as it is and the rest of the save is completed
// around it, the note naming it; with another file of that save damaged,
// neither way leaves it beside the files it was changed with: nothing
// moves and the note says the project is not whole.
TEST_F(ProjectTest, AFileTheUserChangedAfterAnInterruptedSaveMovedItIsKeptAndTheSaveIsCompletedAroundIt)
{
    namespace fs = std::filesystem;
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "another file damaged" : "every other file whole");
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        const std::map<std::string, std::string> edited = SavedEditedOldDescribedNew();
        // Killed after five moves: the resource file, Source's two files,
        // then the main unit's inline code and unit file.
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(*Project, 10, "moved"));
        const std::string stage = StageFolderIn(Folder);
        ASSERT_FALSE(fs::exists(stage + "/Demo.kxc")) << "the save has not moved it yet";
        ASSERT_FALSE(fs::exists(stage + "/Source.kxc")) << "the save has not moved it yet";
        const std::string file = Folder + "/Demo.kxc";
        EditAsAUser(file, edited.at("Demo.kxc"), false);
        if (damaged)
            WriteWhole(stage + "/Unit5.kxc", ReadWhole(stage + "/Unit5.kxc") + "x");

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_EQ(ReadWhole(file), edited.at("Demo.kxc")) << note;
        EXPECT_NE(note.find(file), std::string::npos) << note;
        EXPECT_NE(note.find("changed after that save was interrupted"), std::string::npos) << note;
        if (damaged) {
            EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
            EXPECT_NE(note.find("The project is not whole"), std::string::npos) << note;
            EXPECT_NE(note.find(Folder + "/Source.kxc"), std::string::npos) << note;
            continue;
        }
        EXPECT_EQ(note.rfind(SSaveCompleted, 0), 0u) << note;
        for (const TMosUnit* unit : Project->GetUnits())
            EXPECT_EQ(unit->GetDescription(), unit->GetName() == "Demo" ? "edited" : "new") << unit->GetName();
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    }
}

// A committed record that is damaged, or names a kept file outside the
// folder, is set aside: with files of its save in place, the note says the
// project is not whole and names them. The next save replaces the record
// and removes its save's folder.
TEST_F(ProjectTest, ARecordSetAsideWithFilesOfItsSaveInPlaceSaysTheProjectIsNotWhole)
{
    namespace fs = std::filesystem;
    const auto replaced = [](const std::string& what, const std::string& with) {
        return [=](std::string& text) {
            const std::size_t at = text.find(what);
            ASSERT_NE(at, std::string::npos) << "no " << what;
            text.replace(at, what.size(), with);
        };
    };
    const std::string unit5 = std::string("kept") + '\0' + "Unit5.kxc" + '\0';
    const struct {
        const char* What;
        std::function<void(std::string&)> Damage;
    } rows[] = {
        {"a byte changed", replaced(std::string("kept") + '\0', std::string("kepT") + '\0')},
        {"a kept file at ../x", replaced(unit5, std::string("kept") + '\0' + "../x" + '\0')},
        {"a kept file at an absolute path", replaced(unit5, std::string("kept") + '\0' + "/tmp/x" + '\0')},
        {"a kept file at ../../x", replaced(unit5, std::string("kept") + '\0' + "../../x" + '\0')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TMosApplication& project = NewDemoInAnEmptyFolder();
        SaveOldDescribeNew(project);
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, 8, "moved"));
        const std::string journal = TSaveJournal::PathFor(Folder + "/Demo.mpj");
        std::string text = ReadWhole(journal);
        ASSERT_NO_FATAL_FAILURE(row.Damage(text));
        WriteWhole(journal, text);

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_EQ(note.rfind(SSaveJournalIgnored, 0), 0u) << note;
        EXPECT_NE(note.find("The project is not whole"), std::string::npos) << note;
        for (const char* moved : {"/Demo Constants.kxc", "/Demo.kxc"})
            EXPECT_NE(note.find(Folder + moved), std::string::npos) << moved << ": " << note;
        EXPECT_EQ(note.find(Folder + "/Unit5.kxc"), std::string::npos) << note;

        DescribeAll(*Project, "newer");
        ASSERT_NO_THROW(Project->WriteToFile());
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(GenerationOf(*Project), "newer");
        EXPECT_EQ(Project->GetLoadNote(), "");
    }
}

// The steps of a save of project, by name, as a child that saves a copy of
// its folder passes them (the copy goes again).
std::vector<std::string> StepsOfASave(TMosApplication& project, const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string copy = folder + ".steps";
    fs::remove_all(copy);
    fs::copy(folder, copy, fs::copy_options::recursive);
    int told[2];
    EXPECT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        SetSaveStepHook([fd = told[1]](const char* name) {
            const std::string line = std::string(name) + "\n";
            if (::write(fd, line.data(), line.size()) < 0)
                ::_exit(3);
        });
        project.SetProjectPath(copy + "/" + std::filesystem::path(project.GetProjectPath()).filename().string());
        SaveInThisChild(project);
    }
    ::close(told[1]);
    std::istringstream said(ReadAll(told[0]));
    ::close(told[0]);
    EXPECT_TRUE(ReapKilledSave(child));
    fs::remove_all(copy);
    std::vector<std::string> steps;
    for (std::string line; std::getline(said, line);)
        steps.push_back(line);
    return steps;
}

// The index of the nth step of that name (0 the first, -1 the last).
int StepIndex(const std::vector<std::string>& steps, const std::string& name, int nth)
{
    std::vector<int> found;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] == name)
            found.push_back(static_cast<int>(i));
    if (found.empty())
        return -1;
    return nth < 0 ? found.back() : found.at(static_cast<std::size_t>(nth));
}

// A save that drops inline code keeps the file it drops until it is done:
// killed anywhere past its commit, a dropped file the user edited since is
// never removed (the save goes back around it), and a save that goes back
// puts back every file it dropped.
TEST_F(ProjectTest, AFileASaveDropsIsKeptAndRemovedOrPutBackOnlyWhenRecoveryProvesIt)
{
    ExpectDroppedFilesKeptAndTouchedOnlyWhenProven();
}

void ProjectTest::ExpectDroppedFilesKeptAndTouchedOnlyWhenProven()
{
    namespace fs = std::filesystem;
    const struct {
        const char* What;
        const char* Step;
        int Nth;
        const char* Edited; // the file the user edits; null: Unit0.kxc removed
    } rows[] = {
        {"right past the commit, the file to drop edited", "committed", 0, "Unit0.ilc"},
        {"after every move, the file to drop edited", "moved", -1, "Unit0.ilc"},
        {"after the first drop, a file still to drop edited", "dropped", 0, "Unit0.ilc"},
        {"after every drop, a moved unit file removed", "dropped", -1, nullptr},
    };
    // A folder each: a file system in user space keeps removed files a
    // while.
    const std::string base = Folder;
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        Folder = base + "/drops" + std::to_string(made++);
        fs::create_directories(Folder);
        TMosApplication& project = SavedWithInlineCode("Demo");
        const std::map<std::string, std::string> old = ProjectFiles(Folder, "Demo.mpj");
        ASSERT_EQ(old.at("Unit0.ilc"), "inline code old");
        DescribeAll(project, TDescriptionStore::NoInlineCode);
        const std::vector<std::string> steps = StepsOfASave(project, Folder);
        const int step = StepIndex(steps, row.Step, row.Nth);
        ASSERT_GE(step, 0) << row.Step;
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, step, row.Step));
        std::map<std::string, std::string> expected = old;
        const std::string file = Folder + "/" + (row.Edited ? row.Edited : "Unit0.kxc");
        if (row.Edited) {
            ASSERT_TRUE(fs::exists(file)) << "the save dropped it already";
            WriteWhole(file, "the user's inline code");
            expected[row.Edited] = "the user's inline code";
        } else {
            ASSERT_FALSE(fs::exists(Folder + "/Unit0.ilc")) << "the save has not dropped it";
            fs::remove(file);
        }

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
        EXPECT_NE(note.find(file), std::string::npos) << note;
        EXPECT_TRUE(SavedFiles(Folder) == expected) << "not the save before, but for the user's edit: " << note;
        if (!row.Edited) {
            EXPECT_NE(note.find(Folder + "/Unit0.ilc"), std::string::npos) << "not said to be put back: " << note;
        }
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    }
    Folder = base;
}

// A save that drops a unit's inline code (its last page removed), killed at
// each of its steps, and then with the file it drops edited by the user
// where that is still there: the next open finds the old project whole or
// the new one whole, or its note says the project is not whole; the
// user's edit is never lost, and the note names it.
TEST_F(ProjectTest, ASaveThatDropsAFileKilledAtEachStepOpensWholeOrSaysItIsNot)
{
    ExpectDroppingSavesKilledAtEachStepWholeOrSaidSo();
}

// The names of the files that differ between two folders' states.
std::string Differing(const std::map<std::string, std::string>& found, const std::map<std::string, std::string>& wanted)
{
    std::string names;
    for (const auto& [name, bytes] : found)
        if (!wanted.count(name) || wanted.at(name) != bytes)
            names += " " + name;
    for (const auto& [name, bytes] : wanted)
        if (!found.count(name))
            names += " " + name + " (missing)";
    return names;
}

void ProjectTest::ExpectDroppingSavesKilledAtEachStepWholeOrSaidSo()
{
    namespace fs = std::filesystem;
    const std::string base = Folder;
    const std::string users = "the user's inline code";
    // A copy of one saved project in a folder each (a file system in user
    // space keeps removed files a while), so that each save writes the
    // same files; those of the save let run whole are the new project's.
    Folder = base + "/saved";
    fs::create_directories(Folder);
    SavedWithInlineCode("Demo");
    const std::string original = Folder;
    int copies = 0;
    const auto fresh = [&] {
        Folder = base + "/sweep" + std::to_string(copies++);
        fs::copy(original, Folder, fs::copy_options::recursive);
        Project = std::make_unique<TMosApplication>();
        EXPECT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        DescribeAll(*Project, TDescriptionStore::NoInlineCode);
        return Project.get();
    };
    fresh()->WriteToFile();
    const std::map<std::string, std::string> saved = SavedFiles(Folder);
    ASSERT_FALSE(saved.count("Unit0.ilc"));
    int steps = 0, wereOld = 0, wereNew = 0;
    for (const bool edited : {false, true}) {
        for (int step = 0;; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step) + (edited ? ", the file to drop then edited" : ""));
            TMosApplication& project = *fresh();
            std::map<std::string, std::string> old = SavedFiles(Folder);
            ASSERT_EQ(old.at("Unit0.ilc"), "inline code old");
            const std::string reached = KillASaveIfItReachesStep(project, step);
            if (reached.empty()) {
                EXPECT_TRUE(SavedFiles(Folder) == saved) << "the save let run is not the new project";
                steps = step;
                break;
            }
            const std::string dropped = Folder + "/Unit0.ilc";
            std::map<std::string, std::string> renewed = saved;
            if (edited && fs::exists(dropped)) {
                WriteWhole(dropped, users);
                old["Unit0.ilc"] = renewed["Unit0.ilc"] = users;
            }
            Project = std::make_unique<TMosApplication>();
            ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
            const std::string note = Project->GetLoadNote();
            const std::map<std::string, std::string> found = SavedFiles(Folder);
            const std::string generation = GenerationOf(*Project);
            const bool wasOld = generation == "old" && found == old;
            const bool isNew = generation == TDescriptionStore::NoInlineCode && found == renewed;
            SCOPED_TRACE("reached " + reached + ", the project is " + generation + "; " + note);
            if (old.at("Unit0.ilc") == users) {
                EXPECT_EQ(ReadWhole(dropped), users) << "the user's edit is lost";
                // Past its commit the save had begun to replace the files.
                if (!note.empty() && note.rfind(SSaveUndone, 0) != 0) {
                    EXPECT_NE(note.find(dropped), std::string::npos) << "the user's edit is not named";
                }
            }
            if (wasOld) {
                EXPECT_TRUE(note.empty() || note.find("as it was before that save") != std::string::npos);
            } else if (isNew) {
                EXPECT_TRUE(note.empty() || note.rfind(SSaveCompleted, 0) == 0);
            } else {
                EXPECT_NE(note.find("The project is not whole"), std::string::npos)
                    << "neither save whole; not the new project's: " << Differing(found, renewed);
            }
            if (wasOld || isNew) {
                EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
            }
            wereOld += wasOld;
            wereNew += isNew;
        }
    }
    EXPECT_GT(steps, 10);
    std::cout << "kill points: " << steps << " twice, old project " << wereOld << ", new project " << wereNew << "\n";
    Folder = base;
}

// A file at a target that the open cannot read, or a link's target changed
// since, is the user's: it is never replaced, that save's own version is
// kept beside it, and the note names both.
TEST_F(ProjectTest, AFileTheOpenCannotReadOrALinksTargetChangedSinceIsTheUsersAndStays)
{
    namespace fs = std::filesystem;
    {
        SCOPED_TRACE("a project file that links into another folder");
        const std::string outside = Path("outside");
        fs::create_directories(outside);
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        project.CreateUnit("Spare", true);
        DescribeAll(project, "edited");
        project.WriteToFile();
        fs::rename(Folder + "/Demo.mpj", outside + "/Real.mpj");
        fs::create_symlink(outside + "/Real.mpj", Folder + "/Demo.mpj");
        const std::string users = ReadWhole(outside + "/Real.mpj");
        project.RemoveUnit(project.FindUnit("Spare"));
        DescribeAll(project, "old");
        project.WriteToFile();
        ASSERT_NE(ReadWhole(outside + "/Real.mpj"), users);
        project.CreateUnit("Fresh", true);
        DescribeAll(project, "new");
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, 6, "moved"));
        EditAsAUser(outside + "/Real.mpj", users, false);

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_EQ(ReadWhole(outside + "/Real.mpj"), users) << note;
        EXPECT_EQ(note.rfind(SSaveNotCompleted, 0), 0u) << note;
        EXPECT_NE(note.find(outside + "/Real.mpj (interrupted save)"), std::string::npos) << note;
        EXPECT_TRUE(IsProjectFileText(ReadWhole(outside + "/Real.mpj (interrupted save)")));
        EXPECT_EQ(FolderState(outside).size(), 2u) << "a file of that save is left beside the link's target";
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
        for (const TMosUnit* unit : Project->GetUnits()) // the user's project file lists Spare again
            EXPECT_EQ(unit->GetDescription(), unit->GetName() == "Spare" ? "edited" : "old") << unit->GetName();
    }
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    SCOPED_TRACE("a unit file the user who opens it cannot read");
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    TMosApplication& project = NewDemoInAnEmptyFolder();
    SaveOldDescribeNew(project);
    KillASaveRightPastItsCommit(project);
    const std::string file = Folder + "/Unit1.kxc";
    const std::string saves = ReadWhole(StageFolderIn(Folder) + "/Unit1.kxc");
    WriteWhole(file, "the user's text");
    for (const auto& entry : fs::recursive_directory_iterator(Folder))
        ::lchown(entry.path().c_str(), 65534, 65534);
    ::lchown(Folder.c_str(), 65534, 65534);
    fs::permissions(file, fs::perms::none);
    const std::string said = SaidAsAnotherUser(Folder, [&] {
        TMosApplication other;
        std::string message;
        try {
            other.LoadFromFile(Folder + "/Demo.mpj", nullptr);
        } catch (const Exception& e) {
            message = e.GetMessage();
        }
        return other.GetLoadNote() + "\n" + message;
    });
    EXPECT_EQ(ReadWhole(file), "the user's text") << said;
    EXPECT_EQ(said.rfind(SSaveNotCompleted, 0), 0u) << said;
    EXPECT_NE(said.find(file + " (interrupted save)"), std::string::npos) << said;
    EXPECT_EQ(ReadWhole(file + " (interrupted save)"), saves);
}

// A record recovery could not act on is never cleared by the next save:
// that save's folder, the record in it, is kept beside the project under a
// name that says so, and the save's note names it.
TEST_F(ProjectTest, TheNextSaveKeepsWhatAnInterruptedSaveLeftBesideTheProjectAndSaysWhere)
{
    namespace fs = std::filesystem;
    const std::map<std::string, std::string> edited = SavedEditedOldDescribedNew();
    ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(*Project, 10, "moved"));
    const std::string stage = StageFolderIn(Folder);
    std::set<std::string> left;
    for (const auto& [name, bytes] : FolderState(stage))
        left.insert(name);
    EditAsAUser(Folder + "/Demo.kxc", edited.at("Demo.kxc"), false); // moved by that save
    EditAsAUser(Folder + "/Unit5.kxc", edited.at("Unit5.kxc"), false); // not moved yet
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    ASSERT_NE(Project->GetLoadNote().find("The project is not whole"), std::string::npos) << Project->GetLoadNote();
    ASSERT_TRUE(fs::exists(TSaveJournal::PathFor(Folder + "/Demo.mpj")));

    DescribeAll(*Project, "newer");
    ASSERT_NO_THROW(Project->WriteToFile());
    const std::string note = Project->TakeSaveNote();
    const std::string aside = Folder + "/Demo.mpj (interrupted save)";
    EXPECT_NE(note.find(aside), std::string::npos) << note;
    ASSERT_TRUE(fs::is_directory(aside)) << note;
    std::set<std::string> kept;
    for (const auto& [name, bytes] : FolderState(aside))
        kept.insert(name);
    left.insert("Demo.mpj.journal");
    EXPECT_TRUE(kept == left) << "the interrupted save's files are not all kept";
    EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    EXPECT_EQ(GenerationOf(*Project), "newer");
    EXPECT_EQ(Project->GetLoadNote(), "");
}

// A record recovery could not act on, whose folder holds its token and,
// besides, only what is not that save's (a folder of the user's at a
// token's name): the next save removes the token and sets the folder aside
// with the rest, out of the project, saying where; no save's folder stays
// behind at its name.
TEST_F(ProjectTest, TheNextSaveSetsAsideWhatALeftSavesFolderHoldsBesidesItsOwn)
{
    namespace fs = std::filesystem;
    const std::map<std::string, std::string> edited = SavedEditedOldDescribedNew();
    ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(*Project, 10, "moved"));
    const std::string stage = StageFolderIn(Folder);
    EditAsAUser(Folder + "/Demo.kxc", edited.at("Demo.kxc"), false); // moved by that save
    EditAsAUser(Folder + "/Unit5.kxc", edited.at("Unit5.kxc"), false); // not moved yet
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    ASSERT_TRUE(fs::exists(TSaveJournal::PathFor(Folder + "/Demo.mpj")));
    for (const auto& entry : fs::directory_iterator(stage))
        if (entry.path().filename() != ".token")
            fs::remove(entry.path());
    const std::string users = ".token.0123456789abcdef0123456789abcdef";
    fs::create_directory(stage + "/" + users);
    WriteWhole(stage + "/" + users + "/notes", "the user's");

    DescribeAll(*Project, "newer");
    ASSERT_NO_THROW(Project->WriteToFile());
    const std::string note = Project->TakeSaveNote();
    const std::string aside = Folder + "/Demo.mpj (interrupted save)";
    EXPECT_NE(note.find(aside), std::string::npos) << note;
    EXPECT_FALSE(fs::exists(stage)) << note;
    ASSERT_TRUE(fs::is_directory(aside)) << note;
    std::set<std::string> kept;
    for (const auto& entry : fs::directory_iterator(aside))
        kept.insert(entry.path().filename().string());
    EXPECT_EQ(kept, std::set<std::string>{users});
    EXPECT_EQ(ReadWhole(aside + "/" + users + "/notes"), "the user's");
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    EXPECT_EQ(GenerationOf(*Project), "newer");
    EXPECT_EQ(Project->GetLoadNote(), "");
}

// A record whose first bytes are damaged, or that is empty, beside a save's
// folder never opens as a silent mix: a record still proven by its folder's
// token says the project is not whole, naming the files of that save in
// place; one that cannot be read at all names the folder and its files.
TEST_F(ProjectTest, ARecordDamagedAtItsStartOrEmptyNeverOpensAsASilentMix)
{
    const struct {
        const char* What;
        std::function<std::string(const std::string&)> Damage;
        std::vector<std::string> Said;
    } rows[] = {
        {"its first byte changed", [](const std::string& text) { return "X" + text.substr(1); },
         {"The project is not whole", "/Demo.kxc"}},
        {"its first line changed", [](const std::string& text) { return "garbage" + text.substr(text.find('\n')); },
         {"The project is not whole", "/Demo.kxc"}},
        {"empty", [](const std::string&) { return std::string(); }, {"may not be whole", ".kept-0", "Unit5.kxc"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TMosApplication& project = NewDemoInAnEmptyFolder();
        SaveOldDescribeNew(project);
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, 8, "moved"));
        const std::string journal = TSaveJournal::PathFor(Folder + "/Demo.mpj");
        WriteWhole(journal, row.Damage(ReadWhole(journal)));
        const std::string stage = StageFolderIn(Folder);
        const std::map<std::string, std::string> before = ProjectFiles(Folder, "Demo.mpj");
        const std::map<std::string, std::string> staged = FolderState(stage);

        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        for (const std::string& said : row.Said)
            EXPECT_NE(note.find(said), std::string::npos) << said << " is not said in: " << note;
        EXPECT_TRUE(ProjectFiles(Folder, "Demo.mpj") == before) << "a file was moved or removed";
        EXPECT_TRUE(FolderState(stage) == staged) << "a file of that save was moved or removed";
    }
}

// However often the same save is cut short with a file the user changed,
// that save's own version is kept beside it under a new number; the note
// never advises replacing the file with it alone, which mixes two saves.
TEST_F(ProjectTest, EachInterruptedSavesOwnVersionIsKeptHoweverOftenAndTheNoteNeverAdvisesAMix)
{
    SaveOldDescribeNew(NewDemoInAnEmptyFolder());
    const std::unique_ptr<TMosApplication> saver = std::move(Project);
    TMosApplication& project = *saver;
    const std::string file = Folder + "/Unit5.kxc";
    const std::string old = ReadWhole(file);
    for (int round = 1; round <= 11; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string copy =
            file + " (interrupted save" + (round == 1 ? std::string() : " " + std::to_string(round)) + ")";
        DescribeAll(project, "new " + std::to_string(round));
        ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
        const std::string saves = ReadWhole(StageFolderIn(Folder) + "/Unit5.kxc");
        WriteWhole(file, "the user's text " + std::to_string(round));
        Project = std::make_unique<TMosApplication>();
        try {
            Project->LoadFromFile(Folder + "/Demo.mpj", nullptr);
        } catch (const Exception&) {
            // The user's text is no unit file: the note is what counts.
        }
        const std::string note = Project->GetLoadNote();
        EXPECT_NE(note.find(copy), std::string::npos) << note;
        EXPECT_EQ(ReadWhole(copy), saves);
        EXPECT_EQ(ReadWhole(file), "the user's text " + std::to_string(round));
        EXPECT_EQ(note.find("replace the file with it"), std::string::npos) << note;
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
        WriteWhole(file, old); // the user takes their change back
    }
}

// A project file the user removed after an interrupted save had moved it:
// the open says where the project file of the save before is kept and how
// to put it back; done so, the project opens whole as that save.
TEST_F(ProjectTest, AProjectFileRemovedAfterAnInterruptedSaveMovedItIsNamedWithHowToPutItBack)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewDemoInAnEmptyFolder();
    SaveOldDescribeNew(project);
    const std::map<std::string, std::string> old = ProjectFiles(Folder, "Demo.mpj");
    project.CreateUnit("Fresh", true); // the new project file is not the old one
    const std::vector<std::string> steps = StepsOfASave(project, Folder);
    ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, StepIndex(steps, "moved", -1), "moved"));
    const std::string path = Folder + "/Demo.mpj";
    ASSERT_TRUE(fs::remove(path));
    std::string said;
    Project = std::make_unique<TMosApplication>();
    try {
        Project->LoadFromFile(path, nullptr);
        ADD_FAILURE() << "opened without its project file";
    } catch (const Exception& e) {
        said = e.GetMessage();
    }
    const std::string prefix = "copy that file to " + path;
    const std::size_t keptAt = said.find(StageFolderIn(Folder) + "/.kept-");
    ASSERT_NE(keptAt, std::string::npos) << said;
    EXPECT_NE(said.find(prefix), std::string::npos) << said;
    const std::string kept = said.substr(keptAt, said.find(':', keptAt) - keptAt);
    fs::copy_file(kept, path);
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    EXPECT_EQ(GenerationOf(*Project), "old") << Project->GetLoadNote();
    EXPECT_TRUE(ProjectFiles(Folder, "Demo.mpj") == old) << Project->GetLoadNote();
    EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
}

// A save refused for want of write permission, or on a file system mounted
// read-only, says that the files on disk are as before and that Save As can
// write the project elsewhere.
TEST_F(ProjectTest, ASaveRefusedWritingSaysTheFilesAreAsBeforeAndThatSaveAsWritesElsewhere)
{
    namespace fs = std::filesystem;
    TMosApplication& project = SavedWithInlineCode("Demo");
    const auto refused = [&]() -> std::string {
        DescribeAll(project, "new");
        try {
            project.WriteToFile();
        } catch (const Exception& e) {
            return e.GetMessage();
        }
        return "saved";
    };
    const std::map<std::string, std::string> saved = FolderState(Folder);
    fs::permissions(Folder + "/Demo.res", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string said = refused();
    EXPECT_NE(said.find(SSaveNotMade), std::string::npos) << said;
    EXPECT_NE(said.find(SSaveElsewhere), std::string::npos) << said;
    EXPECT_EQ(FolderState(Folder), saved);
    fs::permissions(Folder + "/Demo.res", fs::perms::owner_write, fs::perm_options::add);
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a read-only mount needs root";
    }
    const std::string mounted = Path("readonly");
    fs::create_directories(mounted);
    if (std::system(("mount --bind '" + Folder + "' '" + mounted + "' && mount -o remount,bind,ro '" + mounted +
                     "' 2>/dev/null").c_str()) != 0) {
        std::system(("umount '" + mounted + "' 2>/dev/null").c_str());
        GTEST_SKIP() << "no read-only bind mount here";
    }
    project.SetProjectPath(mounted + "/Demo.mpj");
    said = refused();
    EXPECT_EQ(std::system(("umount '" + mounted + "'").c_str()), 0);
    EXPECT_NE(said.find(SSaveNotMade), std::string::npos) << said;
    EXPECT_NE(said.find(SSaveElsewhere), std::string::npos) << said;
    EXPECT_EQ(FolderState(Folder), saved);
}

// A save refused for want of room names the cause and a file of the
// project's own that it concerns, never one of the save's own folder (its
// copies, its token); and says the files on disk are as before.
void ExpectNoRoomSaidOfAProjectFile(const std::string& said, const std::string& folder)
{
    EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
    EXPECT_NE(said.find(SSaveNotMade), std::string::npos) << said;
    // Whichever file the room ran out on, the cause is the disk's, said
    // of the project, never as a file that could not be made or written.
    EXPECT_EQ(said.rfind("There is no room on the disk to save \"" + folder + "/Demo.mpj\".", 0), 0u) << said;
    for (const char* unsaid : {"Cannot create", "Stream write error", "java.", "Exception"})
        EXPECT_EQ(said.find(unsaid), std::string::npos) << unsaid << ": " << said;
    const auto isOwn = [](const std::string& name) {
        return name == "Demo.mpj" || name == "Demo.res" ||
               std::any_of(std::begin(UnitFileExtensions), std::end(UnitFileExtensions), [&](const char* extension) {
                   return name.size() > std::strlen(extension) &&
                          name.compare(name.size() - std::strlen(extension), std::string::npos, extension) == 0;
               });
    };
    // Each path named in the folder, up to its quote.
    int named = 0;
    const std::string in = folder + "/";
    for (std::size_t at = said.find(in); at != std::string::npos; at = said.find(in, at + 1)) {
        const std::size_t from = at + in.size();
        const std::string name = said.substr(from, said.find('"', from) - from);
        EXPECT_TRUE(isOwn(name)) << "names " << name << ": " << said;
        named += isOwn(name);
    }
    EXPECT_GT(named, 0) << "names no file of the project: " << said;
    // The file the room ran out on, where it is said, by its name alone.
    const std::string writing = " while writing its new ";
    if (const std::size_t at = said.find(writing); at != std::string::npos) {
        const std::size_t from = at + writing.size();
        const std::string name = said.substr(from, said.find(". ", from) - from);
        EXPECT_TRUE(isOwn(name)) << "names " << name << ": " << said;
    }
    for (const char* saves : {".korvex-save-", ".kept-", ".token", ".journal"})
        EXPECT_EQ(said.find(saves), std::string::npos) << said;
}

// The project saved with the disk of filler filled but for each room in
// turn, its units described anew each time (length characters): each save
// succeeds or is refused saying there is no room, naming a file of the
// project's own, with every file as it was; the project then opens as it
// was last saved. Some saves succeed, some are refused. The generation
// last saved.
std::string SaveLeavingRooms(TMosApplication& project, const std::string& folder, const std::string& filler,
                             const std::vector<off_t>& rooms, std::size_t length)
{
    std::string committed = GenerationOf(project);
    int saved = 0, refused = 0;
    for (const off_t room : rooms) {
        SCOPED_TRACE("room " + std::to_string(room));
        FillLeavingRoom(filler, room);
        if (::testing::Test::HasFatalFailure())
            return committed;
        const std::map<std::string, std::string> before = FolderState(folder);
        const std::string generation(length, static_cast<char>('b' + saved + refused));
        DescribeAll(project, generation);
        try {
            project.WriteToFile();
            ++saved;
            committed = generation;
        } catch (const Exception& e) {
            ++refused;
            ExpectNoRoomSaidOfAProjectFile(e.GetMessage(), folder);
            EXPECT_TRUE(FolderState(folder) == before) << "a refused save changed a file";
        }
        std::filesystem::remove(filler);
        TMosApplication opened;
        EXPECT_TRUE(opened.LoadFromFile(folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(GenerationOf(opened), committed);
        EXPECT_EQ(opened.GetLoadNote(), "");
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(saved, 0);
    std::cout << "saved " << saved << ", refused " << refused << "\n";
    return committed;
}

// A small file system (tmpfs of a given size) filled but for a few levels of
// room: each save either succeeds or is refused saying why and which file of
// the project it concerns, with every file as it was, and the project opens
// as it was last saved.
TEST_F(ProjectTest, ASaveRefusedOnAFullDiskNamesNoRoomAndTheProjectsOwnFile)
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    const std::string disk = Path("small");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::unique_ptr<const char, void (*)(const char*)> unmount(disk.c_str(), [](const char* at) {
        if (::umount2(at, 0) != 0)
            ::umount2(at, MNT_DETACH);
    });
    Folder = disk + "/project";
    fs::create_directories(Folder);
    SetFormCacheFactory([] { return std::make_unique<TUnitForms>(); });
    static TJavaLikeForms forms; // outlives the project, which the fixture frees
    SetFormDesignerService(&forms);
    TMosApplication& project = SavedWithInlineCode("Demo");
    for (int i = 1; i < 6; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    TMosUnit* form = project.CreateUnit("FrmDemo", true);
    form->GetFlags().Set(ufFormUnit);
    project.GetFormCache()->SetDesigner(form, TUnitForms::AsDesigner(form));
    DescribeAll(project, std::string(6000, 'a'));
    project.WriteToFile();
    SaveLeavingRooms(project, Folder, disk + "/filler",
                     {0, 4096, 12288, 24576, 40960, 65536, 98304, 163840, 262144, 524288}, 6000);
}

// The note says what happened in the order it happened: the record before
// the files, a save killed before its commit (also while it made its
// token) says its own files were not kept, and one killed while clearing
// its own files says it was already in place and counts every leftover
// removed, its kept copies too.
TEST_F(ProjectTest, ARecoveryNoteTellsWhatHappenedInOrderNamingTheSavesOwnLeftovers)
{
    const std::string journal = TSaveJournal::PathFor(Folder + "/Demo.mpj");
    const struct {
        const char* What;
        const char* Step;
        bool Damaged; // a file of the save damaged in its folder
        std::string Opening;
        std::vector<std::string> Said; // in the stage folder when it begins with "/"
        const char* Unsaid;
    } rows[] = {
        {"killed while making its token", "token", false, SSaveUndone,
         {"That save's own files were not kept: its working file."}, "may be no save's folder"},
        {"killed before its commit", "written", false, SSaveUndone,
         {"That save's own files were not kept: its ", " working files."},
         "The files that save had made"},
        {"killed after every move", "moved", false, SSaveCompleted,
         {"Its files were all in place already", "That save's own leftover files were removed: its "},
         "The files that save had made"},
        {"killed past its commit, a file of it damaged", "committed", true,
         std::string(SSaveNotCompleted) + " Its record is " + journal + ". Its new version of " + Folder +
             "/Unit0.kxc", {}, ": these files"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        const std::vector<std::string> steps = StepsOfASave(project, Folder);
        ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(project, StepIndex(steps, row.Step, -1), row.Step));
        const std::string stage = StageFolderIn(Folder);
        if (row.Damaged)
            WriteWhole(stage + "/Unit0.kxc", ReadWhole(stage + "/Unit0.kxc") + "x");
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = Project->GetLoadNote();
        EXPECT_EQ(note.rfind(row.Opening, 0), 0u) << note;
        for (const std::string& said : row.Said)
            EXPECT_NE(note.find(said[0] == '/' ? stage + said : said), std::string::npos) << said << ": " << note;
        EXPECT_EQ(note.find(row.Unsaid), std::string::npos) << note;
        // The save's own working files are counted, never listed.
        for (const char* own : {".token", ".kept-"})
            EXPECT_EQ(note.find(own), std::string::npos) << own << ": " << note;
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    }
}

// A project of eight units, described "old" and saved, on an exFAT file
// system mounted for the test: no hard links, and a removed file that is
// still open lingers in its folder.
class ExfatProjectTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        Disk = std::make_unique<TExfatDisk>(Path("exfat.img"), Path("exfat"), "16M");
        if (!Disk->IsMounted())
            GTEST_SKIP() << "no exFAT file system here: " << Disk->Why();
        Folder = Path("exfat") + "/project";
        std::filesystem::create_directories(Folder);
        TMosApplication& project = NewConsoleApplication("Demo");
        for (int i = 0; i < 8; ++i)
            project.CreateUnit("Unit" + std::to_string(i), true);
        DescribeAll(project, "old");
        project.WriteToFile();
    }
    void TearDown() override
    {
        Project.reset();
        Disk.reset();
        ProjectTest::TearDown();
    }
    std::string Reloaded()
    {
        Project = std::make_unique<TMosApplication>();
        EXPECT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(Project->GetUnits().size(), 10u);
        return GenerationOf(*Project);
    }

    std::unique_ptr<TExfatDisk> Disk;
};

// Saves leave no folder of theirs behind; a save killed at each of its
// steps opens as the old or the new project whole; one killed after some
// moves with a file of it damaged goes back, also without hard links.
TEST_F(ExfatProjectTest, SavesKilledAtEachStepOrDamagedOpenWholeAndLeaveNothingBehind)
{
    namespace fs = std::filesystem;
    ASSERT_NE(::link((Folder + "/Demo.mpj").c_str(), (Folder + "/linked").c_str()), 0) << "it takes hard links";
    for (int round = 0; round < 20; ++round) {
        DescribeAll(*Project, "round " + std::to_string(round));
        Project->WriteToFile();
    }
    EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    EXPECT_EQ(Reloaded(), "round 19");

    std::string generation = "round 19";
    int steps = 0;
    for (int step = 0;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        const std::string mine = "step " + std::to_string(step);
        DescribeAll(*Project, mine);
        if (KillASaveIfItReachesStep(*Project, step).empty()) {
            steps = step;
            generation = mine;
            break;
        }
        const std::string found = Reloaded();
        EXPECT_TRUE(found == generation || found == mine) << found << "; " << Project->GetLoadNote();
        generation = found;
    }
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();

    const std::map<std::string, std::string> old = ProjectFiles(Folder, "Demo.mpj");
    DescribeAll(*Project, "new");
    ASSERT_NO_FATAL_FAILURE(KillASaveAtStep(*Project, 8, "moved"));
    const std::string stage = StageFolderIn(Folder);
    WriteWhole(stage + "/Unit5.kxc", ReadWhole(stage + "/Unit5.kxc") + "x");
    EXPECT_EQ(Reloaded(), generation) << Project->GetLoadNote();
    const std::string note = Project->GetLoadNote();
    EXPECT_NE(note.find("were put back as they were before it"), std::string::npos) << note;
    EXPECT_TRUE(ProjectFiles(Folder, "Demo.mpj") == old) << "a file differs from the save before";
    EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
}

// A save that drops files keeps them as copies where there are no hard
// links: each is removed or put back only when proven.
TEST_F(ExfatProjectTest, AFileASaveDropsIsKeptAndRemovedOrPutBackOnlyWhenRecoveryProvesIt)
{
    ExpectDroppedFilesKeptAndTouchedOnlyWhenProven();
}

// A save that drops a file, killed at each of its steps where there are no
// hard links, opens whole or says it is not.
TEST_F(ExfatProjectTest, ASaveThatDropsAFileKilledAtEachStepOpensWholeOrSaysItIsNot)
{
    ExpectDroppingSavesKilledAtEachStepWholeOrSaidSo();
}

// On a nearly full disk each save is whole or refused saying that there is
// no room, naming the project's file, and that the project was not saved
// and its files are as they were, which they are;
// and two processes saving at once each save whole or say why.
TEST_F(ExfatProjectTest, SavesOnANearlyFullDiskOrInTwoProcessesAtOnceAreWholeOrSayWhy)
{
    const std::string filler = Path("exfat") + "/filler";
    DescribeAll(*Project, std::string(8000, 'p'));
    Project->WriteToFile();
    std::vector<off_t> rooms;
    for (off_t room = 0; room <= 672 * 1024; room += 96 * 1024)
        rooms.push_back(room);
    const std::string committed = SaveLeavingRooms(*Project, Folder, filler, rooms, 8000);

    const std::string said = SaveAgainAndAgainInProcesses(Folder + "/Demo.mpj", 4);
    std::set<std::string> reported = {committed};
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("saved ", 0) == 0) {
            reported.insert(line.substr(6));
        } else if (line.rfind("seen ", 0) != 0) {
            EXPECT_NE(line.find(SProjectBusy), std::string::npos) << line;
        }
    }
    EXPECT_GT(reported.size(), 1u);
    EXPECT_TRUE(reported.count(Reloaded())) << GenerationOf(*Project);
    EXPECT_EQ(Project->GetLoadNote(), "");
    EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
}

TEST_F(ProjectTest, ResourceFileThatCannotBeMadeStopsTheSave)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    std::filesystem::create_directories(Folder + "/Hello.res"); // a folder in its way
    try {
        project.WriteToFile();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), SResourceFileError);
    }
    EXPECT_FALSE(std::filesystem::exists(Folder + "/Hello.mpj"));
    EXPECT_FALSE(std::filesystem::exists(Folder + "/Hello.kxc"));
}

TEST_F(ProjectTest, SaveSetsTheResourceFileProperty)
{
    std::vector<std::pair<std::string, std::string>> properties;
    SetSystemPropertySetter([&](const std::string& n, const std::string& v) { properties.emplace_back(n, v); });
    NewConsoleApplication("Hello").WriteToFile();
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0].first, "Korvex.res.file");
    EXPECT_EQ(properties[0].second, Folder + "/Hello.res");
}

// ------------------------------------------------------------ units and listeners

TEST_F(ProjectTest, ListenersSeeProjectAndUnitEventsAndMayLeave)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    std::vector<TRecordedEvent> seen;
    TMosApplicationListener first;
    TMosApplicationListener second;
    TMosApplicationListener* firstPtr = &first;
    first.OnProjectEvent = [&](void*, TMosApplication* p, int event, TMosUnit* unit) {
        seen.push_back({event, unit ? unit->GetName() : ""});
        if (event == aeUnitAdded)
            p->RemoveListener(firstPtr);
    };
    int unitEvents = 0;
    second.OnUnitEvent = [&](void*, TMosApplication*, int, TMosProcedure*) { ++unitEvents; };
    project.AddListener(&first);
    project.AddListener(&second);
    project.SetNotify(false);
    project.SetNotify(true);
    project.SetNotify(true);
    project.CreateUnit("Extra", true);
    project.CreateUnit("More", false);
    EXPECT_EQ(seen, (std::vector<TRecordedEvent>{{aeNotifyOff, ""}, {aeNotifyOn, ""}, {aeUnitAdded, "Extra"}}));
    const int before = unitEvents;
    project.FindUnit("Extra")->CreateProcedure("p", "P", false, false, acPublic, nullptr);
    EXPECT_EQ(unitEvents, before + 1);
    project.RemoveListener(&second);
    EXPECT_FALSE(project.HasListeners());
}

TEST_F(ProjectTest, AddUnitOfAStoredClassRegistersNothing)
{
    TMosUnit stored("Saw", "acme.Saw", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&stored, false));
    TMosApplication& project = NewConsoleApplication("Hello");
    int added = 0;
    TMosApplicationListener listener;
    listener.OnProjectEvent = [&](void*, TMosApplication*, int event, TMosUnit*) { added += event == aeUnitAdded; };
    project.AddListener(&listener);
    auto unit = std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, "");
    TMosUnit* saw = unit.get();
    project.AddUnit(std::move(unit));
    EXPECT_TRUE(project.ContainsUnit(saw));
    EXPECT_NE(saw->GetSymbols()->FindByName("this"), nullptr);
    EXPECT_NE(saw->GetSymbols()->FindByName("null"), nullptr);
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(Registry->FindClass("acme.Saw")->IsInMemory());
    project.AddUnit(std::make_unique<TMosUnit>("Fresh", "Fresh", false, ukFlowchart, ""));
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(Registry->FindClass("Fresh")->IsInMemory());
    project.RemoveListener(&listener);
}

TEST_F(ProjectTest, RemoveUnitAsksOnlyForModifiedUnits)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    TMosUnit* extra = project.CreateUnit("Extra", false);
    Answer = mrCancel;
    EXPECT_FALSE(project.RemoveUnit(extra));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Save changes to unit: Extra?");
    EXPECT_TRUE(project.ContainsUnit(extra));
    Answer = mrYes;
    EXPECT_TRUE(project.RemoveUnit(extra));
    EXPECT_TRUE(std::filesystem::exists(Folder + "/Extra.cls"));
    EXPECT_EQ(Registry->FindClass("Extra"), nullptr);
    TMosUnit* quiet = project.CreateUnit("Quiet", false);
    quiet->SetModified(false);
    Boxes.clear();
    EXPECT_TRUE(project.RemoveUnit(quiet));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProjectTest, RenameUnitMovesClassReferencesAndRefusesClashes)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    TMosUnit* tool = project.CreateUnit("Tool", true);
    AddSymbol(*project.GetMainUnit()->GetSymbols(), "myTool", scPrivate, tcClass, "Tool");
    EXPECT_FALSE(project.RenameUnit(tool, "Hello"));
    ASSERT_TRUE(project.RenameUnit(tool, "Hammer"));
    EXPECT_EQ(project.GetMainUnit()->GetSymbols()->FindByName("myTool")->GetTypeName(), "Hammer");
    EXPECT_EQ(tool->GetProcedures()[0]->GetName(), "Hammer");
    EXPECT_EQ(Registry->FindClass("Tool"), nullptr);
    ASSERT_NE(Registry->FindClass("Hammer"), nullptr);
    EXPECT_EQ(Registry->FindClass("Hammer")->GetName(), "Hammer");
    EXPECT_EQ(project.FindUnitByJavaName("Hello_Constants"), project.GetConstantsUnit());
}

// A unit's files are named after it: a rename to a name no project can be
// saved under is refused and the unit keeps its name and class.
TEST_F(ProjectTest, RenameUnitRefusesANameNoProjectCanBeSavedUnder)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    TMosUnit* tool = project.CreateUnit("Tool", true);
    const std::string names[] = {"", "a/b", "..", ".", "c:Tool", std::string(201, 't'), std::string("To\0ol", 5),
                                 "To\x1Bol"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 10));
        EXPECT_FALSE(project.RenameUnit(tool, name));
        EXPECT_EQ(tool->GetName(), "Tool");
        EXPECT_EQ(tool->GetClassName(), "Tool");
        ASSERT_NE(Registry->FindClass("Tool"), nullptr);
    }
    EXPECT_TRUE(project.RenameUnit(tool, std::string(MaxUnitNameLength, 't')));
}

TEST_F(ProjectTest, CreateUnitOfATakenClassNameNeverFreesTheOtherUnit)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    TMosUnit* first = project.CreateUnit("Twin", false);
    TMosUnit* second = project.CreateUnit("Twin", false);
    EXPECT_TRUE(project.ContainsUnit(first));
    EXPECT_EQ(Registry->FindClass("Twin")->GetUnit(), second);
    EXPECT_EQ(first->GetName(), "Twin"); // still alive
}

TEST_F(ProjectTest, AliasesResolveToRegisteredFullNames)
{
    TMosUnit stored("Button", "vardane.awt.Button", false, ukFlowchart, "");
    ASSERT_TRUE(Registry->RegisterUnit(&stored, false));
    TMosApplication& project = NewConsoleApplication("Hello");
    TMosUnit* main = project.GetMainUnit();
    main->SetParentClassName("vardane.Button");
    AddSymbol(*main->GetSymbols(), "ok", scPrivate, tcClass, "vardane.Button");
    AddSymbol(*main->GetSymbols(), "gone", scPrivate, tcClass, "vardane.Nothing");
    project.ResolveClassAliases();
    EXPECT_EQ(main->GetParentClassName(), "vardane.awt.Button");
    EXPECT_EQ(main->GetSymbols()->FindByName("ok")->GetTypeName(), "vardane.awt.Button");
    EXPECT_EQ(main->GetSymbols()->FindByName("gone")->GetTypeName(), "vardane.Nothing");
}

TEST_F(ProjectTest, GenerateJavaSaysWhenGenerationIsMissing)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    TStringList log;
    EXPECT_FALSE(project.GenerateJava(nullptr, nullptr, &log));
    ASSERT_EQ(log.GetCount(), 1);
    EXPECT_EQ(log[0], "Java generation is not available in this build");

    // Units are built side by side, so the calls come in any order.
    std::mutex lock;
    std::vector<std::string> built;
    SetBuildUnitCall([&](VDApplicationBuilder*, TMosUnit* unit, int kind, TStrings*) {
        const std::lock_guard guard(lock);
        built.push_back(unit->GetName() + "/" + std::to_string(kind));
        return true;
    });
    project.CreateUnit("Source", false)->GetFlags().Set(ufJavaSource);
    log.Clear();
    EXPECT_TRUE(project.GenerateJava(nullptr, nullptr, &log));
    std::sort(built.begin(), built.end());
    EXPECT_EQ(built, (std::vector<std::string>{"Hello Constants/1", "Hello/1"}));
    EXPECT_EQ(log[1], "Creating Java Code: Hello");
}

TEST_F(ProjectTest, FillTreeViewSortsByTextAndMarksCode)
{
    Project = std::make_unique<TMosApplication>();
    Project->SetTitle("Empty");
    TTreeNodes view;
    Project->FillTreeView(&view);
    EXPECT_EQ(view.GetCount(), 1);
    TMosApplication& project = NewConsoleApplication("Hello");
    project.FillTreeView(&view);
    TTreeNode* root = view.GetFirstNode();
    ASSERT_EQ(root->GetCount(), 2);
    EXPECT_EQ(root->GetItem(0)->GetText(), "Hello");
    EXPECT_EQ(root->GetItem(0)->GetFirstChild()->GetText(), "*Run"); // flag 8
    EXPECT_EQ(root->GetItem(1)->GetFirstChild()->GetText(), " Initialise Constants");
}

TEST_F(ProjectTest, DebuggerIsOwnedAndReplaced)
{
    struct TRecordingDebug : VDCodeDebugBase {
        explicit TRecordingDebug(int& freed) : Freed(freed) {}
        ~TRecordingDebug() override { ++Freed; }
        int& Freed;
    };
    int freed = 0;
    TMosApplication& project = NewConsoleApplication("Hello");
    project.SetCodeDebug(std::make_unique<TRecordingDebug>(freed));
    project.SetCodeDebug(std::make_unique<TRecordingDebug>(freed));
    EXPECT_EQ(freed, 1);
    Project.reset();
    EXPECT_EQ(freed, 2);
}

TEST_F(ProjectTest, FormUnitNeedsTheFormClass)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    EXPECT_EQ(project.CreateFormUnit("Window"), nullptr);
    EXPECT_EQ(project.CreateFormUnit(""), nullptr);
    auto form = MakeUnit("Form", "vardaneBlackboxes.windowsAndDialogBoxes.Form");
    ASSERT_TRUE(Registry->RegisterUnit(form.get(), false));
    TMosUnit* window = project.AddNewForm();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "VDForm Hello 0");
    EXPECT_NE(window->GetSymbols()->FindByName("width"), nullptr); // inherited
    EXPECT_EQ(window->GetProcedures().back()->GetName(), "Initialize");
}

// Units are made side by side: a unit that raises comes out at its turn,
// after every unit before it was made and logged, its own lines included.
TEST_F(ProjectTest, GenerateJavaRaisesAtTheFailingUnitAfterTheOnesBefore)
{
    TMosApplication& project = NewConsoleApplication("Hello");
    for (int u = 1; u <= 20; ++u)
        project.CreateUnit("Part " + std::to_string(u), false);
    std::mutex lock;
    std::set<std::string> built;
    bool raising = true;
    SetBuildUnitCall([&](VDApplicationBuilder*, TMosUnit* unit, int, TStrings* messages) {
        messages->Add("made " + unit->GetName());
        if (raising && (unit->GetName() == "Part 9" || unit->GetName() == "Part 15"))
            throw std::runtime_error("no template for " + unit->GetName());
        const std::lock_guard guard(lock);
        built.insert(unit->GetName());
        return unit->GetName() != "Part 3";
    });
    TStringList log;
    try {
        project.GenerateJava(nullptr, nullptr, &log);
        ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "no template for Part 9");
    }
    TStringList expected;
    for (const std::string name : {"Hello Constants", "Hello", "Part 1", "Part 2", "Part 3", "Part 4", "Part 5",
                                   "Part 6", "Part 7", "Part 8", "Part 9"}) {
        expected.Add("Creating Java Code: " + name);
        expected.Add("made " + name);
        if (name != "Part 9") {
            EXPECT_EQ(built.count(name), 1u) << name;
        }
    }
    EXPECT_EQ(log.GetText(), expected.GetText());

    raising = false;
    built.clear();
    log.Clear();
    EXPECT_FALSE(project.GenerateJava(nullptr, nullptr, &log)) << "Part 3 failed";
    EXPECT_EQ(built.size(), 22u);
    EXPECT_EQ(log.GetCount(), 44);
}

} // namespace

namespace {

// A file system without a lock service: every byte-range lock is answered
// with ENOLCK.
int NoLocks(int, int, struct flock*)
{
    errno = ENOLCK;
    return -1;
}

// Such a file system while it lives.
class TNoByteLocks {
public:
    TNoByteLocks() { SetByteLockCall(NoLocks); }
    ~TNoByteLocks() { SetByteLockCall({}); }
    TNoByteLocks(const TNoByteLocks&) = delete;
    TNoByteLocks& operator=(const TNoByteLocks&) = delete;
};

} // namespace

namespace {

// One byte through a pipe, as a step of two processes in turn.
void Say(int fd, char what) { ASSERT_EQ(::write(fd, &what, 1), 1); }
char Hear(int fd)
{
    char what = 0;
    return ::read(fd, &what, 1) == 1 ? what : '\0';
}

// The other Korvex: loads the project, says so, and on the word saves its
// edit ('s' saved, 'f' failed), then holds the project open until told.
[[noreturn]] void OtherKorvex(const std::string& path, int hear, int say)
{
    bool ok = false;
    try {
        TMosApplication other;
        ok = other.LoadFromFile(path, nullptr);
        Say(say, 'l');
        Hear(hear);
        other.GetMainUnit()->SetDescription("edited in the child");
        other.GetFlags().Set(apModified);
        ok = ok && other.Save("");
        Say(say, ok ? 's' : 'f');
        Hear(hear);
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(ok ? 0 : 1);
}

} // namespace

// Two processes on one project: each sees that the other has it open, and
// the later save asks before replacing what the other saved meanwhile,
// naming the file; Cancel writes nothing.
TEST_F(ProjectTest, TwoProcessesOnOneProjectNeverSilentlyReplaceEachOthersSave)
{
    const std::string path = Folder + "/Hello.mpj";
    const std::string mainUnit = Folder + "/Hello.kxc";
    NewConsoleApplication("Hello").GetMainUnit()->SetDescription("as first saved");
    Project->WriteToFile();
    Project.reset();
    EXPECT_FALSE(TProjectPresence::OpenElsewhere(path));

    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        OtherKorvex(path, toChild[0], toParent[1]);
    ASSERT_EQ(Hear(toParent[0]), 'l');
    EXPECT_TRUE(TProjectPresence::OpenElsewhere(path));
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    Say(toChild[1], 'g');
    ASSERT_EQ(Hear(toParent[0]), 's');
    const std::string childs = ReadWhole(mainUnit);
    ASSERT_NE(childs.find("edited in the child"), std::string::npos);

    Project->GetMainUnit()->SetDescription("edited in the parent");
    Project->GetFlags().Set(apModified);
    Answer = mrCancel;
    EXPECT_FALSE(Project->Save(""));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtConfirmation);
    EXPECT_NE(Boxes[0].Text.find(mainUnit), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(Boxes[0].Text.find(Folder + "/Hello Constants.kxc"), std::string::npos) << "not changed";
    EXPECT_EQ(ReadWhole(mainUnit), childs);
    EXPECT_TRUE(Project->IsModified());

    Answer = mrYes;
    EXPECT_TRUE(Project->Save(""));
    EXPECT_NE(ReadWhole(mainUnit).find("edited in the parent"), std::string::npos);
    // Saved by this window, the files are what it knows: no question.
    Boxes.clear();
    Project->GetFlags().Set(apModified);
    EXPECT_TRUE(Project->Save(""));
    EXPECT_TRUE(Boxes.empty());

    Say(toChild[1], 'e');
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
    Project.reset();
    EXPECT_FALSE(TProjectPresence::OpenElsewhere(path)) << "held by nobody once both are gone";
}

// A pipe put at a unit file's name since the last save: the save's look
// at what changed names it and never waits on it for a writer.
TEST_F(ProjectTest, APipeAtAUnitFilesNameIsNamedAsChangedAndNeverWaitedOn)
{
    const std::string mainUnit = Folder + "/Hello.kxc";
    NewConsoleApplication("Hello").WriteToFile();
    ASSERT_EQ(::unlink(mainUnit.c_str()), 0);
    ASSERT_EQ(::mkfifo(mainUnit.c_str(), 0600), 0);
    // Opens the pipe's other end should the save wait on it, so that the
    // test ends either way.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool waitedOn = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        if (finished.wait_for(held, std::chrono::seconds(10), [&] { return done; }))
            return;
        waitedOn = true;
        const int fd = ::open(mainUnit.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    Project->GetFlags().Set(apModified);
    Answer = mrCancel;
    const bool saved = Project->Save(Folder);
    {
        const std::lock_guard held(lock);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    EXPECT_FALSE(waitedOn) << "the save waited for a writer on the pipe";
    EXPECT_FALSE(saved);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(mainUnit), std::string::npos) << Boxes[0].Text;
    struct stat st {};
    EXPECT_TRUE(::lstat(mainUnit.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "left as it is";
}

// A unit whose file is in the folder without this project having written
// it (a unit of the same name another program left, or another project
// lists): the save refuses, naming the file, and writes nothing.
TEST_F(ProjectTest, ASaveNeverReplacesAUnitFileThisProjectDidNotWrite)
{
    NewConsoleApplication("Hello").WriteToFile();
    const struct {
        const char* Unit;
        std::string Why;
    } cases[] = {
        {"Stray", "is there already, and it is not this project's: move or rename it, or save the project with "
                  "Save As into another folder"},
        {"Helper", "belongs to the project " + Folder + "/Other.mpj. If " + Folder + "/Other.mpj is a copy of this "
                   "project, move it out of this folder; otherwise save this project with Save As into a folder of "
                   "its own"},
    };
    TMosApplication other;
    other.SetTitle("Other");
    other.SetKind(akConsoleApplication);
    TMosProcedure* run = nullptr;
    other.CreateMainUnit("Other", run);
    other.CreateUnit("Helper", true);
    other.SetProjectPath(Folder + "/Other.mpj");
    other.WriteToFile();
    WriteWhole(Folder + "/Stray.kxc", "someone's");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Unit);
        const std::string file = Folder + "/" + c.Unit + ".kxc";
        const std::string before = ReadWhole(file);
        const std::string projectFile = ReadWhole(Folder + "/Hello.mpj");
        TMosUnit* unit = Project->CreateUnit(c.Unit, true);
        try {
            Project->Save(Folder);
            ADD_FAILURE() << "saved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), "The project cannot be saved: " + file + " " + c.Why + ". Nothing was written.");
        }
        EXPECT_EQ(ReadWhole(file), before);
        EXPECT_EQ(ReadWhole(Folder + "/Hello.mpj"), projectFile);
        Project->RemoveUnit(unit);
    }
    // Its own files it replaces without a word.
    Boxes.clear();
    EXPECT_TRUE(Project->Save(Folder));
    EXPECT_TRUE(Boxes.empty());
}

namespace {

// Whether the next window's process takes byte-range locks.
bool LocksWork = true;

// A window of another process on the project at path: each round it loads
// the project, says 'l', waits for the word, edits every unit and saves,
// answering any question with answer; says 'S' saved without a question,
// 'Y' saved after one, 'A' asked and not saved, 'B' refused as busy, 'R'
// refused otherwise (the message to refusals), 'F' failed.
[[noreturn]] void SavingWindow(const std::string& path, int rounds, int answer, int hear, int say,
                               const std::function<void(TMosApplication&, int round)>& edit)
{
    if (!LocksWork)
        SetByteLockCall(NoLocks);
    int asked = 0;
    SetDialogAnswerer([&](TDialogRequest&) {
        ++asked;
        return answer;
    });
    for (int round = 0; round < rounds; ++round) {
        TMosApplication mine;
        char said = 'F';
        try {
            mine.LoadFromFile(path, nullptr);
            Say(say, 'l');
            if (Hear(hear) != 'g')
                ::_exit(3);
            edit(mine, round);
            asked = 0;
            const bool saved = mine.Save("");
            said = saved ? (asked ? 'Y' : 'S') : (asked ? 'A' : 'F');
        } catch (const Exception& e) {
            said = e.GetMessage().find(SProjectBusy) != std::string::npos ? 'B' : 'R';
        }
        Say(say, said);
    }
    ::_exit(0);
}

struct TWindowProcess {
    pid_t Pid = -1;
    int Hear = -1; // from the child
    int Say = -1; // to the child
};

TWindowProcess StartSavingWindow(const std::string& path, int rounds, int answer,
                                 const std::function<void(TMosApplication&, int round)>& edit, bool locksWork = true)
{
    LocksWork = locksWork;
    int toChild[2], toParent[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(toParent), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        SavingWindow(path, rounds, answer, toChild[0], toParent[1], edit);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    return {child, toParent[0], toChild[1]};
}

// Runs the rounds of two windows pressing Save at the same moment: the
// answers of each round, two letters.
std::vector<std::string> PressSaveTogether(TWindowProcess (&windows)[2], int rounds)
{
    std::vector<std::string> answers;
    for (int round = 0; round < rounds; ++round) {
        for (const TWindowProcess& window : windows)
            if (Hear(window.Hear) != 'l')
                return answers;
        for (const TWindowProcess& window : windows)
            Say(window.Say, 'g');
        std::string both;
        for (const TWindowProcess& window : windows)
            both += Hear(window.Hear);
        answers.push_back(both);
    }
    for (TWindowProcess& window : windows) {
        int status = -1;
        EXPECT_EQ(::waitpid(window.Pid, &status, 0), window.Pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ::close(window.Hear);
        ::close(window.Say);
    }
    return answers;
}

} // namespace

// Two windows on one project: the second saves over the first's new inline
// code after answering Yes, and from then on the file is the project's:
// the next save asks nothing and refuses nothing.
TEST_F(ProjectTest, AFileAWindowAnsweredYesToIsTheProjectsFromThenOn)
{
    NewConsoleApplication("Demo").CreateUnit("X", true);
    Project->WriteToFile(); // no inline code yet
    Project.reset();
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    const std::string path = Folder + "/Demo.mpj";
    const std::string inlineCode = Folder + "/X.ilc";
    TMosApplication first, second;
    ASSERT_TRUE(first.LoadFromFile(path, nullptr));
    ASSERT_TRUE(second.LoadFromFile(path, nullptr));
    DescribeAll(first, "first");
    EXPECT_TRUE(first.Save(""));
    ASSERT_EQ(ReadWhole(inlineCode), "inline code first");
    DescribeAll(second, "second");
    Answer = mrYes;
    EXPECT_TRUE(second.Save(""));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(inlineCode), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(ReadWhole(inlineCode), "inline code second");
    Boxes.clear();
    DescribeAll(second, "again");
    EXPECT_TRUE(second.Save(""));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ReadWhole(inlineCode), "inline code again");
    SetInlineCodeStoreFactory({});
}

// Two windows give the project a new unit of one name: the second window's
// save asks about the first's file of it (the project file on disk lists
// the unit), and after Yes it is the project's.
TEST_F(ProjectTest, ANewUnitBothWindowsAddedIsAskedAboutOnceThenTheProjects)
{
    NewConsoleApplication("Demo").WriteToFile();
    Project.reset();
    const std::string path = Folder + "/Demo.mpj";
    const std::string unitFile = Folder + "/Extra.kxc";
    TMosApplication first, second;
    ASSERT_TRUE(first.LoadFromFile(path, nullptr));
    ASSERT_TRUE(second.LoadFromFile(path, nullptr));
    first.CreateUnit("Extra", true)->SetDescription("first");
    EXPECT_TRUE(first.Save(""));
    second.CreateUnit("Extra", true)->SetDescription("second");
    Answer = mrYes;
    EXPECT_TRUE(second.Save(""));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(unitFile), std::string::npos) << Boxes[0].Text;
    Boxes.clear();
    second.GetFlags().Set(apModified);
    EXPECT_TRUE(second.Save(""));
    EXPECT_TRUE(Boxes.empty());
    TMosApplication reread;
    ASSERT_TRUE(reread.LoadFromFile(path, nullptr));
    ASSERT_NE(reread.FindUnit("Extra"), nullptr);
    EXPECT_EQ(reread.FindUnit("Extra")->GetDescription(), "second");
}

// A unit removed and saved, then added again from its file in the project
// folder, comes back with its form and inline code: its files beside the
// chosen one are its own, and the save replaces them.
TEST_F(ProjectTest, AUnitAddedAgainFromItsFileTakesItsFormAndInlineCodeBack)
{
    TMosApplication& project = NewConsoleApplication("Demo");
    TMosUnit* form = project.CreateUnit("Panel", true);
    form->GetFlags().Set(ufFormUnit);
    project.WriteToFile();
    WriteWhole(Folder + "/Panel.kxm", "the form");
    WriteWhole(Folder + "/Panel.ilc", "its inline code");
    project.RemoveUnit(form);
    EXPECT_TRUE(project.Save(""));
    const std::string unitFile = Folder + "/Panel.kxc";
    auto again = std::make_unique<TMosUnit>("", nullptr, 0.0f);
    ASSERT_NE(again->LoadFromFile(unitFile, nullptr, 0.0f), ulNotUnitFile);
    EXPECT_EQ(project.UnitFilesRefusal("Panel", unitFile), "");
    // Another file of its name that was not chosen is still no one's.
    EXPECT_NE(project.UnitFilesRefusal("Panel", {}), "");
    project.AdoptUnitFile("Panel", unitFile);
    project.AddUnit(std::move(again));
    EXPECT_TRUE(project.Save(""));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ReadWhole(Folder + "/Panel.kxm"), "the form") << "no designer writes it";
}

// A copy of the project file beside it (as a file manager names it): each
// project's save is refused naming the other file and saying what to do.
TEST_F(ProjectTest, ACopyOfTheProjectFileBesideItIsNamedWithWhatToDo)
{
    NewConsoleApplication("Demo").WriteToFile();
    std::filesystem::copy_file(Folder + "/Demo.mpj", Folder + "/Demo copy.mpj");
    Project->GetFlags().Set(apModified);
    try {
        Project->Save("");
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_NE(e.GetMessage().find(Folder + "/Demo copy.mpj"), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("move it out of this folder"), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("Save As into a folder of its own"), std::string::npos) << e.GetMessage();
    }
}

// Two processes load one project and press Save at the same moment, round
// after round: never do both save without a question (one would replace
// the other's save unasked); the later one is asked, or finds the other
// still saving.
TEST_F(ProjectTest, TwoProcessesPressingSaveTogetherNeverBothSaveUnasked)
{
    constexpr int Rounds = 40;
    TMosApplication& project = NewConsoleApplication("Demo");
    for (int i = 0; i < 4; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    project.WriteToFile();
    Project.reset();
    const std::string path = Folder + "/Demo.mpj";
    const auto edit = [](TMosApplication& mine, int round) {
        DescribeAll(mine, std::to_string(::getpid()) + "-" + std::to_string(round));
    };
    // Whether the second process's byte-range locks work (those of a
    // network mount whose lock service one computer lacks fail).
    for (const bool secondLocks : {true, false}) {
        SCOPED_TRACE(secondLocks ? "both take locks" : "the second takes none");
        TWindowProcess windows[2] = {StartSavingWindow(path, Rounds, mrCancel, edit),
                                     StartSavingWindow(path, Rounds, mrCancel, edit, secondLocks)};
        const std::vector<std::string> answers = PressSaveTogether(windows, Rounds);
        ASSERT_EQ(answers.size(), static_cast<std::size_t>(Rounds));
        int unasked = 0;
        for (const std::string& both : answers) {
            unasked += both == "SS";
            EXPECT_EQ(std::count(both.begin(), both.end(), 'S'), 1) << both;
            EXPECT_EQ(both.find_first_of("FRY"), std::string::npos) << both;
        }
        EXPECT_EQ(unasked, 0) << "rounds in which one save replaced the other's unasked";
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        EXPECT_NE(GenerationOf(*Project), "a mix");
        Project.reset();
    }
}

// While this window's question about changed files is open, the other
// process saves again: the answer covers only what it named, so the save
// asks again rather than replace the newer save unasked.
TEST_F(ProjectTest, ASaveOfAnotherProcessWhileTheQuestionIsOpenIsAskedAboutAgain)
{
    const std::string path = Folder + "/Hello.mpj";
    const std::string mainUnit = Folder + "/Hello.kxc";
    NewConsoleApplication("Hello").WriteToFile();
    Project.reset();
    TWindowProcess other[1] = {StartSavingWindow(path, 2, mrYes, [](TMosApplication& mine, int round) {
        mine.GetMainUnit()->SetDescription("child " + std::to_string(round));
        mine.GetFlags().Set(apModified);
    })};
    ASSERT_EQ(Hear(other[0].Hear), 'l');
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    Say(other[0].Say, 'g');
    ASSERT_EQ(Hear(other[0].Hear), 'S');
    Project->GetMainUnit()->SetDescription("parent");
    Project->GetFlags().Set(apModified);
    std::vector<std::string> questions;
    SetDialogAnswerer([&](TDialogRequest& request) {
        questions.push_back(request.Text);
        if (questions.size() == 1) {
            // The other window's next round: it loads and saves again.
            if (Hear(other[0].Hear) != 'l')
                return static_cast<int>(mrCancel);
            Say(other[0].Say, 'g');
            if (Hear(other[0].Hear) != 'S')
                return static_cast<int>(mrCancel);
        }
        return static_cast<int>(mrYes);
    });
    EXPECT_TRUE(Project->Save(""));
    ASSERT_EQ(questions.size(), 2u) << "the save while the question was open was replaced unasked";
    EXPECT_NE(questions[1].find(mainUnit), std::string::npos) << questions[1];
    EXPECT_NE(ReadWhole(mainUnit).find("parent"), std::string::npos);
    int status = -1;
    EXPECT_EQ(::waitpid(other[0].Pid, &status, 0), other[0].Pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(other[0].Hear);
    ::close(other[0].Say);
}

// A save that first completes another window's save that died past its
// commit treats what it put in place as changed: it asks before replacing.
TEST_F(ProjectTest, ASaveThatCompletesAnotherSaveAsksBeforeReplacingIt)
{
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    SaveOldDescribeNew(project);
    const std::string path = Folder + "/Demo.mpj";
    TMosApplication window;
    ASSERT_TRUE(window.LoadFromFile(path, nullptr));
    ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
    DescribeAll(window, "window");
    Answer = mrCancel;
    EXPECT_FALSE(window.Save(""));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(Folder + "/Unit0.kxc"), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(window.TakeSaveNote().rfind(SSaveCompleted, 0), 0u);
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    EXPECT_EQ(GenerationOf(*Project), "new") << "the completed save stays";
    Project.reset();
    Answer = mrYes;
    EXPECT_TRUE(window.Save(""));
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    EXPECT_EQ(GenerationOf(*Project), "window");
}


// Processes that save and open one project again and again at the same
// moment, where each process's byte-range locks work or fail (ENOLCK, as on
// a network mount one computer takes no locks of): no two saves ever run at
// once (each save's steps, logged, never interleave), every open sees one
// generation, no save writes unlocked, and every refusal says what to do;
// the lock folder goes with the last save.
TEST_F(ProjectTest, SavesOfProcessesWhoseLocksWorkOrFailNeverRunTogether)
{
    constexpr int Rounds = 25;
    const std::string path = SavedFirstOfSixUnits();
    const std::vector<std::vector<bool>> rows = {{false, false}, {true, false}, {true, false, false}};
    for (const std::vector<bool>& locksWork : rows) {
        const std::string kinds = std::accumulate(locksWork.begin(), locksWork.end(), std::string(),
                                                  [](const std::string& all, bool works) {
                                                      return all + (works ? "works " : "fails ");
                                                  });
        SCOPED_TRACE(kinds);
        const std::string log = Path("steps.log");
        std::filesystem::remove(log);
        const auto setUp = [&log, &locksWork](int child) {
            if (!locksWork[static_cast<std::size_t>(child)])
                SetByteLockCall(NoLocks);
            const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            SetSaveStepHook([logFd](const char* step) {
                if (std::strcmp(step, "begun") != 0 && std::strcmp(step, "done") != 0)
                    return;
                const std::string line = std::string(step) + " " + std::to_string(::getpid()) + "\n";
                if (::write(logFd, line.data(), line.size()) < 0)
                    ::_exit(4);
            });
        };
        const std::string said =
            SaveAgainAndAgainInProcesses(path, Rounds, setUp, static_cast<int>(locksWork.size()));
        const int failing = static_cast<int>(std::count(locksWork.begin(), locksWork.end(), false));
        int saved = 0, noted = 0, mixed = 0;
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            saved += line.rfind("saved ", 0) == 0;
            noted += line.find("takes no byte-range locks") != std::string::npos;
            mixed += line == "seen a mix";
            // A refusal may begin its advice as a sentence of its own.
            if (line.rfind("refused ", 0) == 0) {
                EXPECT_TRUE(line.find("try again") != std::string::npos ||
                            line.find("Try again") != std::string::npos)
                    << line;
            }
        }
        EXPECT_EQ(mixed, 0);
        EXPECT_GT(saved, 0);
        EXPECT_LE(noted, failing) << "said once for the project in each process whose locks fail";
        // Every save began and ended before the next began.
        std::istringstream steps(ReadWhole(log));
        std::string running;
        int begun = 0;
        for (std::string step, pid; steps >> step >> pid;) {
            if (step == "begun") {
                EXPECT_EQ(running, "") << "two saves at once: " << running << " and " << pid;
                running = pid;
                ++begun;
            } else {
                EXPECT_EQ(running, pid);
                running.clear();
            }
        }
        EXPECT_EQ(begun, saved) << "a save reported saved without being logged under the lock";
        EXPECT_FALSE(std::filesystem::exists(TLockFolder::PathIn(Folder)));
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        EXPECT_NE(GenerationOf(*Project), "a mix");
        EXPECT_EQ(Project->GetLoadNote(), "");
        Project.reset();
    }
}

// The note that the folder takes no byte-range locks comes once for each
// project, not once in the process.
TEST_F(ProjectTest, TheNoteThatAFolderTakesNoLocksComesOnceForEachProject)
{
    const TNoByteLocks noLocks;
    const std::string root = Folder;
    for (const char* name : {"One", "Two"}) {
        SCOPED_TRACE(name);
        Folder = root + "/" + name;
        std::filesystem::create_directories(Folder);
        TMosApplication& project = NewConsoleApplication(name);
        project.WriteToFile();
        EXPECT_NE(project.TakeSaveNote().find("takes no byte-range locks"), std::string::npos);
        project.WriteToFile();
        EXPECT_EQ(project.TakeSaveNote(), "");
    }
}

// A save of a process whose locks fail, stopped before and past its commit:
// a process whose locks work neither takes it back nor completes it, on an
// open or a save, but is refused saying that another Korvex is saving the
// project; let go on, that save succeeds whole.
TEST_F(ProjectTest, ARunningSaveOfAProcessWhoseLocksFailIsNeverTakenBack)
{
    const TLockPatience patience(std::chrono::milliseconds(100));
    const std::string path = Folder + "/Demo.mpj";
    for (const int step : {4, 5}) {
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        const TStoppedSave save = SaveStoppedAtStep(project, step, [] { SetByteLockCall(NoLocks); });
        SCOPED_TRACE(save.Step);
        int status = 0;
        ASSERT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
        const std::map<std::string, std::string> held = TreeState(Folder);
        for (const bool open : {true, false}) {
            try {
                if (open)
                    TMosApplication().LoadFromFile(path, nullptr);
                else
                    project.WriteToFile();
                ADD_FAILURE() << (open ? "the open" : "the save") << " was not refused";
            } catch (const Exception& e) {
                EXPECT_NE(e.GetMessage().find(SProjectBusy), std::string::npos) << e.GetMessage();
                EXPECT_NE(e.GetMessage().find(TLockFolder::PathIn(Folder)), std::string::npos) << e.GetMessage();
            }
            EXPECT_EQ(TreeState(Folder), held);
        }
        ASSERT_NO_FATAL_FAILURE(LetGoOnAndOpen(save, path, Project));
    }
}

// A save that another Korvex took over past its commit and completed (its
// locks failing, so no token is locked, and its lock folder moved away as
// a take-over that misjudged its holder gone does) fails saying so and
// naming the project, never as a file that could not be made.
TEST_F(ProjectTest, ASaveAnotherKorvexTookOverSaysSoNamingTheProject)
{
    const std::string path = Folder + "/Demo.mpj";
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    SaveOldDescribeNew(project);
    int told[2], said[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        ::close(said[0]);
        SetByteLockCall(NoLocks);
        SetSaveStepHook(StopAtStepHook(5, told[1]));
        std::string message = "saved";
        try {
            project.WriteToFile();
        } catch (const Exception& e) {
            message = e.GetMessage();
        }
        ::_exit(::write(said[1], message.data(), message.size()) == static_cast<ssize_t>(message.size()) ? 0 : 2);
    }
    ::close(told[1]);
    ::close(said[1]);
    const std::string step = ReadAll(told[0]);
    ::close(told[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WUNTRACED), child);
    if (step == "committed") {
        std::filesystem::rename(TLockFolder::PathIn(Folder), Path("taken"));
        TMosApplication other;
        EXPECT_TRUE(other.LoadFromFile(path, nullptr));
        EXPECT_EQ(other.GetLoadNote().rfind(SSaveCompleted, 0), 0u) << other.GetLoadNote();
    }
    ::kill(child, SIGCONT);
    const std::string message = ReadAll(said[0]);
    ::close(said[0]);
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(step, "committed");
    EXPECT_NE(message.find("Another Korvex took this save of \"" + path + "\" over and completed it"),
              std::string::npos)
        << message;
    for (const std::string& unsaid : {std::string("Cannot create"), std::string(std::strerror(ENOENT))})
        EXPECT_EQ(message.find(unsaid), std::string::npos) << unsaid << ": " << message;
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
    EXPECT_EQ(GenerationOf(*Project), "new");
    EXPECT_EQ(Project->GetLoadNote(), "");
}

namespace {

// A number no process has: the system gives numbers below pid_max.
pid_t FreeProcessNumber()
{
    long max = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> max;
    return static_cast<pid_t>(max > 0 ? max : 4194304);
}

// An owner file's text for process pid of this computer, as the lock
// records it, changed by change.
std::string OwnerRecord(pid_t pid, const std::function<void(TLockFolder::TOwner&)>& change = {})
{
    TLockFolder::TOwner owner = TLockFolder::OwnerOf(pid);
    if (change)
        change(owner);
    return TLockFolder::RecordOf(owner);
}

// A child process that has ended but is not reaped while this lives (a
// zombie: its number stays its own), and the owner record written while
// it ran.
class TZombie {
public:
    TZombie()
    {
        int go[2];
        if (::pipe(go) != 0)
            return;
        Pid = ::fork();
        if (Pid == 0) {
            ::close(go[1]);
            char c;
            ::_exit(static_cast<int>(::read(go[0], &c, 1)));
        }
        ::close(go[0]);
        Record = OwnerRecord(Pid);
        ::close(go[1]);
        siginfo_t info {};
        ::waitid(P_PID, static_cast<id_t>(Pid), &info, WEXITED | WNOWAIT);
    }
    ~TZombie()
    {
        if (Pid > 0)
            ::waitpid(Pid, nullptr, 0);
    }
    TZombie(const TZombie&) = delete;
    TZombie& operator=(const TZombie&) = delete;

    pid_t Pid = -1;
    std::string Record;
};

// A child process that holds the lock folder at path until it is killed.
pid_t HoldLockFolderInAChild(const std::string& path, const std::string& work = "saving elsewhere")
{
    return HoldInAChild([&] {
        // The child's own, held until the child is killed.
        static TLockFolder folder;
        return folder.Take(path, work, std::chrono::steady_clock::now()) == TLockFolder::lfTaken;
    });
}

// The entries of folder whose names begin with the lock folder's.
std::vector<std::string> LockFolderLeftovers(const std::string& folder)
{
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".korvex-lock", 0) == 0)
            left.push_back(entry.path().filename().string());
    return left;
}

} // namespace

// A lock folder removed by hand while its holder ran, and made again by
// another process: the first holder's release leaves the other's alone, so
// a third save is refused while it holds it; once that one is gone, its
// lock folder is taken over.
TEST_F(ProjectTest, ALockFolderIsReleasedOnlyByTheProcessThatHoldsIt)
{
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    auto first = std::make_unique<TLockFolder>();
    ASSERT_EQ(first->Take(lockFolder, "saving here", std::chrono::steady_clock::now()), TLockFolder::lfTaken);
    std::filesystem::remove_all(lockFolder);
    const pid_t other = HoldLockFolderInAChild(lockFolder);
    ASSERT_GT(other, 0);
    const std::string theirs = ReadWhole(lockFolder + "/owner");
    first.reset();
    EXPECT_EQ(ReadWhole(lockFolder + "/owner"), theirs) << "released a lock folder it did not hold";
    project.GetFlags().Set(apModified);
    EXPECT_THROW(project.WriteToFile(), Exception) << "saved while another process held the lock folder";
    ::kill(other, SIGKILL);
    ASSERT_EQ(::waitpid(other, nullptr, 0), other);
    project.WriteToFile();
    EXPECT_FALSE(std::filesystem::exists(lockFolder));
}

// A lock folder left behind: one whose holder is proven gone (its process
// of this host ended, or the number now belongs to a process that started
// at another time or boot) is removed by the open that finds it and taken
// over by a save, as is an empty folder at its name (no lock folder is ever
// empty). A host name alone never makes an owner this computer's: one
// without a machine id of another boot may be another computer's. Any
// other never keeps the project from opening (a note names it), and the
// save is refused naming the lock folder, its owner as recorded, since
// when, and when it is safe to remove it, leaving it as it is.
TEST_F(ProjectTest, ALockFolderLeftBehindIsTakenOverOnlyWhenItsHolderIsProvenGone)
{
    namespace fs = std::filesystem;
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string gone = std::to_string(FreeProcessNumber());
    const std::string host = TLockFolder::OwnerOf(::getpid()).Host;
    const pid_t parent = ::getppid();
    const std::string live = std::to_string(parent);
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    const TZombie zombie;
    ASSERT_GT(zombie.Pid, 0);
    const struct {
        const char* Case;
        std::string Owner; // "(none)": no owner file, another file; "(folder)": one that cannot be read
        std::string Said; // empty: taken over
    } rows[] = {
        {"gone", OwnerRecord(FreeProcessNumber()), ""},
        {"gone, recorded before start times and machine ids", host + " " + gone + " t\n",
         "by process " + gone + " of a computer named " + host + " that Korvex cannot tell from this one"},
        {"number used again", OwnerRecord(parent, [](auto& owner) { owner.Started = 1; }), ""},
        {"an earlier boot", OwnerRecord(parent, [](auto& owner) { owner.Boot = "0-0"; }), ""},
        {"this process's own number, started at another time",
         OwnerRecord(::getpid(), [](auto& owner) { owner.Started = 1; }), ""},
        {"a zombie", zombie.Record, ""},
        {"another computer of this one's name, another boot",
         OwnerRecord(parent, [](auto& owner) { owner.Machine = "0123456789abcdef0123456789abcdef", owner.Boot = "0-0"; }),
         "by process " + live + " of another computer named " + host},
        {"another process-number space of this computer",
         OwnerRecord(parent, [](auto& owner) { owner.PidSpace = "pid:[1]", owner.Started = 1; }),
         "by process " + live + " of this computer (in another process-number space"},
        {"this computer's name without a machine id, another boot",
         OwnerRecord(parent, [](auto& owner) { owner.Machine.clear(), owner.Boot = "0-0"; }),
         "by process " + live + " of a computer named " + host + " that Korvex cannot tell from this one"},
        {"live, start not recorded", OwnerRecord(parent, [](auto& owner) { owner.Started = 0; }),
         "by process " + live + " of this computer"},
        {"process 1", OwnerRecord(1, [](auto& owner) { owner.Started = 0; }), "by process 1 of this computer"},
        {"another host", "elsewhere.example 77 t\nwork saving " + path + "\n",
         "by process 77 of the computer elsewhere.example, saving " + path},
        {"an empty folder", "(empty)", ""},
        {"no owner file", "(none)", "it holds no owner file"},
        {"empty", "", "holds no record Korvex wrote"},
        {"garbage", "\x01\x02 zz\n", "holds no record Korvex wrote"},
        {"unreadable", "(folder)", "cannot be read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        fs::create_directory(lockFolder);
        if (row.Owner == "(folder)")
            fs::create_directory(lockFolder + "/owner");
        else if (row.Owner == "(none)")
            WriteWhole(lockFolder + "/notes", "");
        else if (row.Owner != "(empty)")
            WriteWhole(lockFolder + "/owner", row.Owner);
        const std::map<std::string, std::string> left = TreeState(lockFolder);
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr)) << "kept from opening";
        if (row.Said.empty()) {
            EXPECT_EQ(Project->GetLoadNote(), "");
            if (row.Owner != "(empty)") {
                EXPECT_FALSE(fs::exists(lockFolder)) << "left by the open";
            }
        } else {
            EXPECT_NE(Project->GetLoadNote().find(lockFolder), std::string::npos) << Project->GetLoadNote();
            EXPECT_NE(Project->GetLoadNote().find(row.Said), std::string::npos) << Project->GetLoadNote();
        }
        Project->GetFlags().Set(apModified);
        try {
            Project->WriteToFile();
            EXPECT_TRUE(row.Said.empty());
            EXPECT_FALSE(fs::exists(lockFolder));
        } catch (const Exception& e) {
            const std::string& said = e.GetMessage();
            EXPECT_FALSE(row.Said.empty()) << said;
            EXPECT_NE(said.find("the lock folder " + lockFolder + ", held since 20"), std::string::npos) << said;
            EXPECT_NE(said.find(row.Said), std::string::npos) << said;
            EXPECT_NE(said.find("It is safe to remove " + lockFolder + " once"), std::string::npos) << said;
            EXPECT_EQ(TreeState(lockFolder), left);
        }
        fs::remove_all(lockFolder);
    }
}

// Folders made aside by a process that is gone (made and never renamed
// into place, or moved aside by a release or a take-over and never
// removed, with or without a claim in them) are removed by the next open
// and by the next save; those of a live process stay.
TEST_F(ProjectTest, FoldersMadeAsideByAProcessThatIsGoneAreRemovedByTheNextOpenOrSave)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string gone = OwnerRecord(FreeProcessNumber());
    const std::string live = OwnerRecord(::getpid());
    const std::string base = TLockFolder::PathIn(Folder);
    const struct {
        const char* Name;
        std::string Owner;
        std::string Claimer; // of "claim-1"; none when empty
        bool Removed;
    } rows[] = {
        {".new-a", gone, "", true},
        {".stale-b", gone, "", true},
        {".stale-c", gone, gone, true},
        {".gone-d", gone, gone, true},
        {".gone-e", live, gone, true},
        {".new-f", live, "", false},
        {".stale-g", gone, live, false},
        {".gone-h", live, "", false},
    };
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "a save" : "an open");
        for (const auto& row : rows) {
            fs::create_directories(base + row.Name);
            WriteWhole(base + row.Name + "/owner", row.Owner);
            if (!row.Claimer.empty()) {
                fs::create_directories(base + row.Name + "/claim-1");
                WriteWhole(base + row.Name + "/claim-1/owner", row.Claimer);
            }
        }
        if (save) {
            project.GetFlags().Set(apModified);
            project.WriteToFile();
        } else {
            ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
        }
        for (const auto& row : rows)
            EXPECT_EQ(fs::exists(base + row.Name), !row.Removed) << row.Name;
        for (const auto& row : rows)
            fs::remove_all(base + row.Name);
    }
}

// Something that is no folder at the lock folder's name (a plain file, a
// link, a pipe) is nobody's save: a project with an interrupted save opens
// and that save is completed, the note naming it, what it is and that it
// can be removed; a save of a process whose locks fail is refused saying
// the same, and saves once it is removed.
TEST_F(ProjectTest, SomethingThatIsNoFolderAtTheLockFoldersNameIsNeverTakenForASave)
{
    namespace fs = std::filesystem;
    const TLockPatience patience(std::chrono::milliseconds(100));
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    fs::create_directories(Path("elsewhere"));
    const struct {
        const char* Kind;
        std::function<void()> Make;
    } rows[] = {
        {"a plain file", [&] { WriteWhole(lockFolder, "x"); }},
        {"a link", [&] { fs::create_directory_symlink(Path("elsewhere"), lockFolder); }},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(lockFolder.c_str(), 0644), 0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Kind);
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
        fs::remove_all(lockFolder);
        row.Make();
        const std::string said = lockFolder + " is " + row.Kind;
        Project = std::make_unique<TMosApplication>();
        try {
            ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        } catch (const Exception& e) {
            FAIL() << e.GetMessage();
        }
        const std::string note = Project->GetLoadNote();
        EXPECT_NE(note.find(said), std::string::npos) << note;
        EXPECT_NE(note.find("can be removed"), std::string::npos) << note;
        EXPECT_NE(note.find(SSaveCompleted), std::string::npos) << note;
        EXPECT_EQ(note.find(SProjectBusy), std::string::npos) << note;
        EXPECT_EQ(GenerationOf(*Project), "new");
        const TNoByteLocks noLocks;
        Project->GetFlags().Set(apModified);
        try {
            Project->WriteToFile();
            ADD_FAILURE() << "saved without a lock";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(said), std::string::npos) << e.GetMessage();
            EXPECT_NE(e.GetMessage().find("remove it"), std::string::npos) << e.GetMessage();
        }
        fs::remove(lockFolder);
        EXPECT_NO_THROW(Project->WriteToFile());
        EXPECT_TRUE(LockFolderLeftovers(Folder).empty());
        Project.reset();
    }
}

// A lock folder whose holder made it under umask 077 is as open as the
// project folder: another user who may write that folder reads who holds it
// while the holder lives, and once it is gone takes it over and saves,
// leaving nothing of it behind.
TEST_F(ProjectTest, ALockFolderMadeUnderARestrictiveUmaskIsJudgedAndTakenOverByAnotherUser)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    fs::permissions(Folder, fs::perms::all);
    for (const auto& entry : fs::directory_iterator(Folder))
        fs::permissions(entry.path(), fs::perms::all);
    const pid_t holder = HoldInAChild([&] {
        ::umask(077);
        static TLockFolder folder;
        return folder.Take(lockFolder, "saving " + path, std::chrono::steady_clock::now()) == TLockFolder::lfTaken;
    });
    ASSERT_GT(holder, 0);
    const auto saveAsAnotherUser = [&] {
        return SaidAsAnotherUser(Folder, [&] {
            try {
                project.GetFlags().Set(apModified);
                project.WriteToFile();
                return std::string("saved");
            } catch (const Exception& e) {
                return e.GetMessage();
            }
        });
    };
    const std::string whileItLives = saveAsAnotherUser();
    EXPECT_NE(whileItLives.find("by process " + std::to_string(holder) + " of this computer, saving " + path),
              std::string::npos)
        << whileItLives;
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(saveAsAnotherUser(), "saved");
    EXPECT_TRUE(LockFolderLeftovers(Folder).empty()) << LockFolderLeftovers(Folder).front();
}

namespace {

// A child process, forked with a new pipe: *said is the child's end to
// write (in the child, where it gives 0) or the parent's to read; -1 when
// none could be made.
pid_t ForkSaying(int* said)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    const pid_t child = ::fork();
    ::close(ends[child == 0 ? 0 : 1]);
    *said = ends[child == 0 ? 1 : 0];
    return child;
}

// What a child process of the sweep below does: takes the lock folder and
// releases it (taking over one left behind when there is one), or opens
// the project (its mark made and removed).
enum class TLockFolderWork { Take, Open };

// A child process that does work on the lock folder at lockFolder (of the
// project at path), its byte-range locks failing with locksFail; it stops
// itself (SIGSTOP) at its step'th step (model/save/lockfolder.h) and says that
// step's name into *told, or says nothing where its work ended before.
pid_t StopAtLockFolderStep(const std::string& lockFolder, const std::string& path, TLockFolderWork work,
                           bool locksFail, int step, int* told)
{
    const pid_t child = ForkSaying(told);
    if (child != 0)
        return child;
    if (locksFail)
        SetByteLockCall(NoLocks);
    SetLockFolderStepHook(StopAtStepHook(step, *told));
    if (work == TLockFolderWork::Open) {
        {
            const TProjectLock lock(path, TProjectLock::luOpen);
        }
        ::_exit(0);
    }
    TLockFolder folder;
    if (folder.Take(lockFolder, "saving " + path, std::chrono::steady_clock::now() + std::chrono::seconds(5)) !=
        TLockFolder::lfTaken)
        ::_exit(2);
    folder.Release();
    ::_exit(0);
}

// The process number an owner file names; 0 where there is none.
long OwnerPid(const std::string& ownerFile)
{
    std::istringstream first(ReadWhole(ownerFile));
    std::string host;
    long pid = 0;
    first >> host >> pid;
    return pid;
}

// Whether the lock folder stands at its name held or claimed by process pid.
bool HeldOrClaimedBy(const std::string& lockFolder, pid_t pid)
{
    namespace fs = std::filesystem;
    if (!fs::is_directory(fs::symlink_status(lockFolder)))
        return false;
    if (OwnerPid(lockFolder + "/owner") == pid)
        return true;
    for (const auto& entry : fs::directory_iterator(lockFolder)) {
        const std::string name = entry.path().filename().string();
        const bool claim = name.rfind("claim-", 0) == 0 && name.find_first_not_of("0123456789", 6) == std::string::npos;
        if (claim && OwnerPid(entry.path().string() + "/owner") == pid)
            return true;
    }
    return false;
}

} // namespace

// A take and release, a take-over of a lock folder left behind, and an
// open, of a process whose locks work or fail, each stopped at each of its
// steps: while the process holds or claims the lock folder every other save
// is kept out and the folder stays where it is, and otherwise a save goes
// through; killed there, the next open removes every folder it left aside
// and the next save the rest.
TEST_F(ProjectTest, ATakeReleaseTakeOverOrOpenStoppedOrKilledAtEachStepKeepsSavesApartAndLeavesNothingBehind)
{
    namespace fs = std::filesystem;
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    const struct {
        const char* Case;
        TLockFolderWork Work;
        bool LeftBehind; // a lock folder whose holder is gone stands there first
    } rows[] = {
        {"a take and release", TLockFolderWork::Take, false},
        {"a take-over and release", TLockFolderWork::Take, true},
        {"an open", TLockFolderWork::Open, false},
    };
    for (const auto& row : rows) {
        for (const bool locksFail : {false, true}) {
            for (int step = 0;; ++step) {
                SCOPED_TRACE(std::string(row.Case) + (locksFail ? ", no byte-range locks, step " : ", step ") +
                             std::to_string(step));
                ASSERT_LT(step, 40) << "steps without end";
                if (row.LeftBehind) {
                    fs::create_directory(lockFolder);
                    WriteWhole(lockFolder + "/owner", OwnerRecord(FreeProcessNumber()));
                }
                int told = -1;
                TChildProcess child(StopAtLockFolderStep(lockFolder, path, row.Work, locksFail, step, &told));
                ASSERT_GT(child.Get(), 0);
                const std::string seen = ReadAll(told);
                ::close(told);
                if (seen.empty()) {
                    child.Reap();
                    fs::remove_all(lockFolder);
                    break; // past its last step
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child.Get(), &status, WUNTRACED), child.Get());
                SCOPED_TRACE(seen);
                const bool held = HeldOrClaimedBy(lockFolder, child.Get());
                const std::map<std::string, std::string> before = TreeState(Folder);
                project.GetFlags().Set(apModified);
                if (held) {
                    EXPECT_THROW(project.WriteToFile(), Exception) << "saved while it lived";
                    EXPECT_EQ(TreeState(Folder), before);
                } else if (row.Work == TLockFolderWork::Take) {
                    EXPECT_NO_THROW(project.WriteToFile());
                }
                child.End();
                ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
                for (const std::string& left : LockFolderLeftovers(Folder))
                    EXPECT_EQ(left, ".korvex-lock") << "left aside after an open";
                project.GetFlags().Set(apModified);
                EXPECT_NO_THROW(project.WriteToFile());
                EXPECT_TRUE(LockFolderLeftovers(Folder).empty()) << LockFolderLeftovers(Folder).front();
                for (const std::string& left : LockFolderLeftovers(Folder))
                    fs::remove_all(Folder + "/" + left);
            }
        }
    }
}

namespace {

// A child process that loads the project and saves it again and again,
// each save's generation "round <n>", after setUp; it says into *said, a
// line each, "begin" as each save begins and "saved" once it is made.
pid_t SaveInALoop(const std::string& path, const std::function<void()>& setUp, int* said)
{
    const pid_t child = ForkSaying(said);
    if (child != 0)
        return child;
    setUp();
    const auto say = [fd = *said](const std::string& line) {
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            ::_exit(2);
    };
    for (int round = 0;; ++round) {
        try {
            TMosApplication mine;
            mine.LoadFromFile(path, nullptr);
            DescribeAll(mine, "round " + std::to_string(round));
            say("begin\n");
            mine.WriteToFile();
            say("saved\n");
        } catch (const Exception&) {
        }
    }
}

// Past every line said gave so far, waits for the next line that is line
// (a minute at most); false when none came.
bool NextLine(int said, const std::string& line)
{
    struct pollfd ready {said, POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 0) == 1 && ::read(said, &c, 1) == 1) {
    }
    std::string read;
    while (::poll(&ready, 1, 60000) == 1 && ::read(said, &c, 1) == 1) {
        if (c != '\n') {
            read += c;
            continue;
        }
        if (read == line)
            return true;
        read.clear();
    }
    return false;
}

// Twenty opens of the project as spelled while the loop that said speaks
// for saves it, every other one as a save begins: how many were refused
// (-1 when the loop stopped saving). Each read is one whole generation.
int RefusedOfTwentyOpens(int said, const std::string& spelled)
{
    int refused = 0;
    for (int open = 0; open < 20; ++open) {
        if (!NextLine(said, open % 2 ? "saved" : "begin")) {
            ADD_FAILURE() << "the save loop saves nothing";
            return -1;
        }
        try {
            TMosApplication opened;
            opened.LoadFromFile(spelled, nullptr);
            EXPECT_NE(GenerationOf(opened), "a mix");
        } catch (const Exception& e) {
            ++refused;
            std::cout << e.GetMessage() << "\n";
        }
    }
    return refused;
}

} // namespace

// Opens while another process saves the project again and again, whether
// the byte-range locks of either work or fail (ENOLCK: the lock folder
// alone): none is refused, each reads one whole generation. Every other
// open begins as a save begins, so that it waits for it; the others as a
// save ends, so that the loop's next save begins while it reads.
TEST_F(ProjectTest, OpensDuringAnotherProcesssSaveLoopAreNeverRefusedWhateverLocksEitherTakes)
{
    const std::string path = SavedFirstOfSixUnits();
    const struct {
        const char* Case;
        bool SaverLocks;
        bool OpenerLocks;
    } rows[] = {
        {"both take byte-range locks", true, true},
        {"neither takes byte-range locks", false, false},
        {"the saver's fail", false, true},
        {"the opener's fail", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        int said = -1;
        TChildProcess saver(SaveInALoop(path, [&] { SetByteLockCall(row.SaverLocks ? TByteLockCall() : NoLocks); },
                                        &said));
        ASSERT_GT(saver.Get(), 0);
        std::optional<TNoByteLocks> noLocks;
        if (!row.OpenerLocks)
            noLocks.emplace();
        const int refused = RefusedOfTwentyOpens(said, path);
        saver.End();
        ::close(said);
        EXPECT_EQ(refused, 0) << "of 20";
        noLocks.reset();
        // What the killed save left is recovered.
        ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
    }
}

// An open holds no lock a save of another project of the folder needs
// (that save goes through while the open holds its lock), and one that
// must wait for a save of its project says so.
TEST_F(ProjectTest, AnOpenWaitsOnlyForASaveOfItsOwnProjectAndSaysSo)
{
    const std::string path = SavedFirstOfSixUnits();
    {
        SCOPED_TRACE("an open holding its lock");
        const TLockPatience patience(std::chrono::milliseconds(100));
        const pid_t opener = HoldInAChild([&] {
            static std::unique_ptr<TProjectLock> lock;
            lock = std::make_unique<TProjectLock>(path, TProjectLock::luOpen);
            return true;
        });
        ASSERT_GT(opener, 0);
        NewConsoleApplication("Other");
        EXPECT_NO_THROW(Project->WriteToFile()) << "a save of another project of the folder kept out";
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        Project->GetFlags().Set(apModified);
        EXPECT_THROW(Project->WriteToFile(), Exception) << "saved while an open read it";
        ::kill(opener, SIGKILL);
        ASSERT_EQ(::waitpid(opener, nullptr, 0), opener);
    }
    // Where the locks of both fail, the open waits on the lock folder alone.
    for (const bool locksFail : {false, true}) {
        SCOPED_TRACE(locksFail ? "waiting for a save, no byte-range locks" : "waiting for a save");
        const TLockPatience patience(std::chrono::milliseconds(200));
        Project = std::make_unique<TMosApplication>();
        ASSERT_TRUE(Project->LoadFromFile(path, nullptr));
        DescribeAll(*Project, "new");
        const TStoppedSave save = SaveStoppedAtStep(*Project, 1, [locksFail] {
            if (locksFail)
                SetByteLockCall(NoLocks);
        });
        int status = 0;
        ASSERT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
        std::vector<std::string> told;
        TProjectLock::SetWaitNotice([&told](const std::string& text) { told.push_back(text); });
        {
            std::optional<TNoByteLocks> noLocks;
            if (locksFail)
                noLocks.emplace();
            EXPECT_THROW(TMosApplication().LoadFromFile(path, nullptr), Exception);
        }
        TProjectLock::SetWaitNotice({});
        EXPECT_EQ(told, std::vector<std::string>{"Waiting for another Korvex to finish saving " + path + " ..."});
        ASSERT_NO_FATAL_FAILURE(LetGoOnAndOpen(save, path, Project));
    }
}

// A project with an interrupted save, in a place this user cannot write (a
// copy in a folder of mode 555 with files of mode 444, opened by another
// user; a read-only mount), opens as it is on disk with a note that the
// save was found, that the files on disk are the save before it, and that
// it needs a writable folder to be completed, never saying
// that another Korvex is saving it.
TEST_F(ProjectTest, AProjectWithAnInterruptedSaveOpensFromAPlaceItsUserCannotWrite)
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user and to mount";
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    SaveOldDescribeNew(project);
    ASSERT_NO_FATAL_FAILURE(KillASaveRightPastItsCommit(project));
    Project.reset();
    ASSERT_TRUE(fs::exists(TLockFolder::PathIn(Folder))) << "the killed save left no lock folder";
    const std::string copy = Path("copy");
    fs::copy(Folder, copy, fs::copy_options::recursive);
    const auto opened = [](const std::string& path) {
        TMosApplication other;
        try {
            other.LoadFromFile(path, nullptr);
            return GenerationOf(other) + "\n" + other.GetLoadNote();
        } catch (const Exception& e) {
            return "refused: " + e.GetMessage();
        }
    };
    const auto expectReadAsItIs = [&](const std::string& said, const std::string& folder, const char* why) {
        EXPECT_EQ(said.rfind("old\n", 0), 0u) << said;
        EXPECT_NE(said.find(SSaveNotCompleted), std::string::npos) << said;
        EXPECT_NE(said.find("The project is as it was before that save."), std::string::npos) << said;
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_NE(said.find("open the project where its folder can be written"), std::string::npos) << said;
        EXPECT_EQ(said.find(SProjectBusy), std::string::npos) << said;
        EXPECT_NE(said.find(folder), std::string::npos) << said;
    };
    {
        SCOPED_TRACE("a folder of mode 555 opened by another user");
        if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
            GTEST_SKIP() << why;
        for (const auto& entry : fs::recursive_directory_iterator(copy))
            if (entry.is_regular_file())
                fs::permissions(entry.path(), fs::perms(0444));
        fs::permissions(copy, fs::perms(0555));
        const std::map<std::string, std::string> before = TreeState(copy);
        expectReadAsItIs(SaidAsAnotherUser(copy, [&] { return opened(copy + "/Demo.mpj"); }), copy,
                         "cannot be written by this user");
        EXPECT_EQ(TreeState(copy), before);
        fs::permissions(copy, fs::perms(0755));
    }
    {
        SCOPED_TRACE("a read-only mount");
        const std::string view = Path("readonly");
        fs::create_directories(view);
        if (::mount(copy.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
        const bool readOnly = ::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        const std::string said = readOnly ? opened(view + "/Demo.mpj") : "";
        ::umount2(view.c_str(), MNT_DETACH);
        ASSERT_TRUE(readOnly);
        expectReadAsItIs(said, view, "is on a file system mounted read-only");
    }
}

// Two projects of one folder each give a new unit one name and save at the
// same moment, round after round: one save succeeds, the other is refused
// naming the file.
TEST_F(ProjectTest, TwoProjectsOfOneFolderSavingOneNewUnitNameAtOnceOneIsRefused)
{
    constexpr int Rounds = 10;
    for (const char* name : {"One", "Two"})
        NewConsoleApplication(name).WriteToFile();
    Project.reset();
    const auto edit = [](TMosApplication& mine, int round) {
        mine.CreateUnit("Shared" + std::to_string(round), true);
    };
    TWindowProcess windows[2] = {StartSavingWindow(Folder + "/One.mpj", Rounds, mrCancel, edit),
                                 StartSavingWindow(Folder + "/Two.mpj", Rounds, mrCancel, edit)};
    const std::vector<std::string> answers = PressSaveTogether(windows, Rounds);
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(Rounds));
    for (const std::string& both : answers)
        EXPECT_TRUE(both == "SR" || both == "RS") << both;
    // Each unit file is listed by the one project that saved it.
    const TFolderClaims claims = OtherProjectsClaims(Folder, "", ProjectNamesOf);
    for (int round = 0; round < Rounds; ++round)
        EXPECT_EQ(claims.count("Shared" + std::to_string(round) + ".kxc"), 1u) << round;
}

// A lock file another user made, that this user may only read or may not
// touch at all: the save is refused saying whose it is and its mode, and
// what to do; never an error number's text.
TEST_F(ProjectTest, ALockFileThisUserMayNotWriteIsNamedInWords)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFile = TProjectLock::PathFor(path);
    fs::permissions(Folder, fs::perms::all);
    for (const auto& entry : fs::directory_iterator(Folder))
        if (entry.path() != lockFile)
            fs::permissions(entry.path(), fs::perms::all);
    const struct {
        fs::perms Mode;
        const char* Said;
    } rows[] = {
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
         "belongs to root and has the mode 0644 (rw-r--r--), so this user may only read it"},
        {fs::perms::owner_read | fs::perms::owner_write,
         "belongs to root and has the mode 0600 (rw-------), so this user may neither read nor write it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Said);
        fs::permissions(lockFile, row.Mode);
        const std::string said = SaidAsAnotherUser(Folder, [&] {
            try {
                project.WriteToFile();
                return std::string("saved");
            } catch (const Exception& e) {
                return e.GetMessage();
            }
        });
        EXPECT_NE(said.find(lockFile + " " + row.Said), std::string::npos) << said;
        EXPECT_NE(said.find("Save As into another folder"), std::string::npos) << said;
        EXPECT_EQ(said.find("Bad file descriptor"), std::string::npos) << said;
    }
}

namespace {

// The process's working folder while it lives, put back however the test
// leaves.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::string& folder) : Before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~TWorkingFolder() { std::filesystem::current_path(Before); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    std::filesystem::path Before;
};

} // namespace

// Opens that spell the project's path otherwise than the saver (relative
// to the working folder, through a linked folder, or with "x/.."), while
// another process saves it again and again with its byte-range locks
// failing: none is refused and each reads one whole generation.
TEST_F(ProjectTest, OpensSpellingTheProjectsPathOtherwiseThanItsSaverAreNeverRefused)
{
    namespace fs = std::filesystem;
    const std::string path = SavedFirstOfSixUnits();
    fs::create_directory_symlink(Folder, Path("linked"));
    fs::create_directories(Path("x"));
    const struct {
        const char* Case;
        std::string Spelled;
        bool OpenerLocks;
    } rows[] = {
        {"relative", "project/Demo.mpj", false},
        {"relative, the opener's locks working", "project/Demo.mpj", true},
        {"a linked folder", "linked/Demo.mpj", false},
        {"x/..", "x/../project/Demo.mpj", false},
    };
    const TWorkingFolder working(Path(""));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        int said = -1;
        TChildProcess saver(SaveInALoop(path, [] { SetByteLockCall(NoLocks); }, &said));
        ASSERT_GT(saver.Get(), 0);
        std::optional<TNoByteLocks> noLocks;
        if (!row.OpenerLocks)
            noLocks.emplace();
        const int refused = RefusedOfTwentyOpens(said, row.Spelled);
        saver.End();
        ::close(said);
        EXPECT_EQ(refused, 0) << "of 20";
        noLocks.reset();
        ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
    }
}

// Within one process, a lock folder taken through one spelling of its
// folder is the one held through another: taken again, not waited for.
TEST_F(ProjectTest, ALockFolderHeldThroughOneSpellingOfItsFolderIsHeldThroughAnother)
{
    std::filesystem::create_directory_symlink(Folder, Path("linked"));
    TLockFolder first, second;
    const auto now = std::chrono::steady_clock::now();
    ASSERT_EQ(first.Take(TLockFolder::PathIn(Folder), "saving here", now), TLockFolder::lfTaken);
    EXPECT_EQ(second.Take(TLockFolder::PathIn(Path("linked")), "saving here", now), TLockFolder::lfTaken);
    second.Release();
    EXPECT_TRUE(std::filesystem::exists(TLockFolder::PathIn(Folder))) << "let go while the first still held it";
    first.Release();
    EXPECT_TRUE(LockFolderLeftovers(Folder).empty()) << LockFolderLeftovers(Folder).front();
}

// An open's mark ".korvex-lock.open-<x>" of the project: a save gives way
// to one whose maker is a live open of it (a real mark of another process),
// and then is refused saying that an open reads it, naming the mark, its
// maker and when it is safe to remove; it never waits for one whose maker
// cannot be proven alive (an unrelated live process or process 1 without a
// recorded start, a "since" ahead of this computer's clock) or that has
// stood past the bound an open takes, which stay; a mark whose maker is
// gone is removed.
TEST_F(ProjectTest, AnOpensMarkHoldsASaveOnlyWhileItsMakerIsAProvenOpenAndForABoundedTime)
{
    namespace fs = std::filesystem;
    const TLockPatience patience(std::chrono::milliseconds(100));
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    const std::string host = TLockFolder::OwnerOf(::getpid()).Host;
    const pid_t parent = ::getppid();
    const std::string live = std::to_string(parent);
    const std::time_t now = std::time(nullptr);
    const auto opening = [&](TLockFolder::TOwner& owner) { owner.Work = "opening " + path; };
    const pid_t opener = HoldInAChild([&] {
        static std::optional<TOpenMark> mark;
        mark.emplace(lockFolder, path);
        return true;
    });
    ASSERT_GT(opener, 0);
    TChildProcess openerProcess(opener);
    std::string realMark;
    for (const std::string& left : LockFolderLeftovers(Folder))
        realMark = left;
    ASSERT_EQ(realMark.rfind(".korvex-lock.open-", 0), 0u) << realMark;
    const struct {
        const char* Case;
        std::string Owner; // empty: the real mark of the child
        const char* State; // "held", "saved" (the mark stays), "removed"
    } rows[] = {
        {"a live open of it", "", "held"},
        {"a live unrelated process, start not recorded", host + " " + live + " t\nwork opening " + path + "\n",
         "saved"},
        {"process 1", host + " 1 t\nwork opening " + path + "\n", "saved"},
        {"a since ahead of this clock",
         OwnerRecord(parent, [&](auto& owner) { opening(owner), owner.Since = now + 3600; }), "saved"},
        {"a live maker past the bound",
         OwnerRecord(parent, [&](auto& owner) { opening(owner), owner.Since = now - 3600; }), "saved"},
        {"a gone maker", OwnerRecord(FreeProcessNumber(), opening), "removed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        std::string mark = Folder + "/" + realMark;
        if (!row.Owner.empty()) {
            openerProcess.End();
            mark = lockFolder + ".open-planted";
            fs::create_directory(mark);
            WriteWhole(mark + "/owner", row.Owner);
        }
        project.GetFlags().Set(apModified);
        std::string said = "saved";
        try {
            project.WriteToFile();
        } catch (const Exception& e) {
            said = e.GetMessage();
        }
        if (std::string(row.State) == "held") {
            EXPECT_NE(said.find("opening it to read"), std::string::npos) << said;
            EXPECT_NE(said.find(mark), std::string::npos) << said;
            EXPECT_NE(said.find("by process " + std::to_string(opener) + " of this computer, opening " + path),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("It is safe to remove " + mark + " once"), std::string::npos) << said;
            EXPECT_EQ(said.find(SProjectBusy), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "saved");
        }
        EXPECT_EQ(fs::exists(mark), std::string(row.State) != "removed") << mark;
        fs::remove_all(mark);
    }
}

// What a save or an open finds beside the lock folder at the names of its
// own leftovers, but did not make (empty folders, old ones never named, a
// file "owner" that holds no record of the lock), stays as it is; what it
// made itself and whose maker is gone goes, also a folder killed while it
// was made or removed, proven by the owner file beside it.
TEST_F(ProjectTest, LeftoversNamedLikeTheLocksButNotProvenItsOwnStay)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string base = TLockFolder::PathIn(Folder);
    const std::string gone = OwnerRecord(FreeProcessNumber());
    const struct {
        const char* Name;
        std::string Owner; // "(none)": no owner file; "(no folder)": not even the folder
        std::string Beside; // the file "<name>.owner" beside it; none when empty
        bool Removed;
    } rows[] = {
        {".gone-empty", "(none)", "", false},
        {".stale-empty", "(none)", "", false},
        {".new-old", "(none)", "", false},
        {".open-old", "(none)", "", false},
        {".new-notes", "my notes\n", "", false},
        {".open-notes", "my notes\n", "", false},
        {".gone-notes", "my notes\n", "", false},
        {".stale-notes", "", "", false},
        {".open-notes-beside", "(none)", "my notes\n", false},
        {".gone-notes-only", "(no folder)", "my notes\n", false},
        {".gone-ours", gone, "", true},
        // Killed while it was made or removed: its owner file beside it.
        {".new-killed", "(none)", gone, true},
        {".stale-killed", "(no folder)", gone, true},
        {".gone-its-maker-lives", "(none)", OwnerRecord(::getpid()), false},
    };
    const auto plant = [&] {
        for (const auto& row : rows) {
            if (!row.Beside.empty())
                WriteWhole(base + row.Name + ".owner", row.Beside);
            if (row.Owner == "(no folder)")
                continue;
            fs::create_directories(base + row.Name);
            if (row.Owner != "(none)")
                WriteWhole(base + row.Name + "/owner", row.Owner);
            fs::last_write_time(base + row.Name, fs::file_time_type::clock::now() - std::chrono::hours(2));
        }
    };
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "a save" : "an open");
        plant();
        std::map<std::string, std::map<std::string, std::string>> before;
        for (const auto& row : rows)
            if (row.Owner != "(no folder)")
                before[row.Name] = TreeState(base + row.Name);
        if (save) {
            project.GetFlags().Set(apModified);
            project.WriteToFile();
        } else {
            ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
        }
        for (const auto& row : rows) {
            if (row.Owner != "(no folder)") {
                EXPECT_EQ(fs::exists(base + row.Name), !row.Removed) << row.Name;
                if (!row.Removed && fs::exists(base + row.Name)) {
                    EXPECT_EQ(TreeState(base + row.Name), before[row.Name]) << row.Name;
                }
            }
            if (!row.Beside.empty()) {
                EXPECT_EQ(fs::exists(base + row.Name + ".owner"), !row.Removed) << row.Name;
                if (!row.Removed && fs::exists(base + row.Name + ".owner")) {
                    EXPECT_EQ(ReadWhole(base + row.Name + ".owner"), row.Beside) << row.Name;
                }
            }
        }
        for (const auto& row : rows) {
            fs::remove_all(base + row.Name);
            fs::remove(base + row.Name + ".owner");
        }
    }
}

// Another user's empty folders at those names in a folder open to everyone
// stay when this user saves there.
TEST_F(ProjectTest, AnotherUsersFoldersNamedLikeTheLocksLeftoversStayInAFolderOpenToAll)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNotAsAnotherUser(); !why.empty())
        GTEST_SKIP() << why;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string base = TLockFolder::PathIn(Folder);
    fs::permissions(Folder, fs::perms::all);
    for (const auto& entry : fs::directory_iterator(Folder))
        fs::permissions(entry.path(), fs::perms::all);
    for (const char* name : {".gone-mine", ".stale-mine"})
        fs::create_directory(base + name);
    const std::string said = SaidAsAnotherUser(Folder, [&] {
        try {
            project.GetFlags().Set(apModified);
            project.WriteToFile();
            return std::string("saved");
        } catch (const Exception& e) {
            return e.GetMessage();
        }
    });
    EXPECT_EQ(said, "saved");
    for (const char* name : {".gone-mine", ".stale-mine"})
        EXPECT_TRUE(fs::is_directory(base + name)) << name;
}

// A lock folder whose holder is proven gone is removed by the open that
// finds it, not only by the next save; one whose holder lives stays.
TEST_F(ProjectTest, AnOpenRemovesTheLockFolderOfAHolderProvenGone)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    for (const bool locksFail : {false, true}) {
        SCOPED_TRACE(locksFail ? "no byte-range locks" : "byte-range locks");
        std::optional<TNoByteLocks> noLocks;
        if (locksFail)
            noLocks.emplace();
        TChildProcess holder(HoldLockFolderInAChild(lockFolder));
        ASSERT_GT(holder.Get(), 0);
        ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
        EXPECT_TRUE(fs::exists(lockFolder)) << "removed while its holder lived";
        holder.End();
        ASSERT_TRUE(TMosApplication().LoadFromFile(path, nullptr));
        EXPECT_TRUE(LockFolderLeftovers(Folder).empty()) << LockFolderLeftovers(Folder).front();
    }
}

// A save killed before its commit is undone by the next open, which removes
// from its folder only that save's own token, never another file of a
// token's name (one the user put there), which stays and is named.
TEST_F(ProjectTest, ARecoveryRemovesOnlyItsSavesOwnTokenFromItsFolder)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    SaveOldDescribeNew(project);
    std::string step;
    for (int at = 0; at < 12 && step != "written"; ++at) {
        step = KillASaveIfItReachesStep(project, at);
        if (step != "written" && !step.empty()) {
            ASSERT_TRUE(TMosApplication().LoadFromFile(Folder + "/Demo.mpj", nullptr));
        }
    }
    ASSERT_EQ(step, "written");
    std::string stage;
    for (const auto& entry : fs::directory_iterator(Folder))
        if (entry.path().filename().string().rfind(".korvex-save-", 0) == 0)
            stage = entry.path().string();
    ASSERT_FALSE(stage.empty());
    const std::string name = ".token.0123456789abcdef0123456789abcdef";
    WriteWhole(stage + "/" + name, "the user's");
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    EXPECT_EQ(GenerationOf(*Project), "old");
    // Kept with the folder, which leaves the project with it.
    const std::string aside = Folder + "/Demo.mpj (interrupted save)";
    ASSERT_TRUE(fs::exists(aside + "/" + name)) << Project->GetLoadNote();
    EXPECT_EQ(ReadWhole(aside + "/" + name), "the user's");
    EXPECT_NE(Project->GetLoadNote().find(aside), std::string::npos) << Project->GetLoadNote();
}

// The save's folder killed before or past its commit, or empty when the
// save got to neither.
std::string FolderOfAKilledSave(TMosApplication& project, const std::string& path, bool pastCommit)
{
    namespace fs = std::filesystem;
    if (pastCommit) {
        KillASaveRightPastItsCommit(project);
    } else {
        std::string step;
        for (int at = 0; at < 12 && step != "written"; ++at) {
            step = KillASaveIfItReachesStep(project, at);
            if (step != "written" && !step.empty())
                TMosApplication().LoadFromFile(path, nullptr);
        }
        if (step != "written")
            return {};
    }
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename().string().rfind(".korvex-save-", 0) == 0)
            return entry.path().string();
    return {};
}

// What the folder of an interrupted save holds that is not that save's own
// (a folder or a link at its token's name, a user's file) is kept: the next
// open clears the save's own files, then sets the folder aside with what is
// left, out of the project, and says where. The save's folder is never left
// behind at its name for every later open.
TEST_F(ProjectTest, WhatASavesFolderHoldsBesidesItsOwnIsSetAsideWithTheFolder)
{
    namespace fs = std::filesystem;
    TMosApplication& project = NewConsoleApplication("Demo");
    project.CreateUnit("Unit0", true);
    const std::string tokenName = ".token.0123456789abcdef0123456789abcdef";
    const auto folderWithAFile = [](const std::string& at) {
        fs::create_directory(at);
        WriteWhole(at + "/notes", "the user's");
    };
    const auto linkElsewhere = [](const std::string& at) { fs::create_symlink("/nonexistent/elsewhere", at); };
    const auto usersFile = [](const std::string& at) { WriteWhole(at, "the user's"); };
    const auto folderKept = [](const std::string& at) { return ReadWhole(at + "/notes") == "the user's"; };
    const auto linkKept = [](const std::string& at) {
        return fs::is_symlink(at) && fs::read_symlink(at) == "/nonexistent/elsewhere";
    };
    const auto fileKept = [](const std::string& at) { return ReadWhole(at) == "the user's"; };
    const struct {
        const char* Case;
        bool PastCommit;
        std::string Name;
        std::function<void(const std::string&)> Plant;
        std::function<bool(const std::string&)> Kept;
    } rows[] = {
        {"a folder at a token's name, before the commit", false, tokenName, folderWithAFile, folderKept},
        {"a folder at a token's name, past the commit", true, tokenName, folderWithAFile, folderKept},
        {"a link at a token's name, before the commit", false, tokenName, linkElsewhere, linkKept},
        {"a user's file, past the commit", true, "notes.txt", usersFile, fileKept},
    };
    const std::string aside = Folder + "/Demo.mpj (interrupted save)";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        SaveOldDescribeNew(project);
        const std::string stage = FolderOfAKilledSave(project, Folder + "/Demo.mpj", row.PastCommit);
        ASSERT_FALSE(stage.empty());
        row.Plant(stage + "/" + row.Name);
        TMosApplication opened;
        ASSERT_TRUE(opened.LoadFromFile(Folder + "/Demo.mpj", nullptr));
        const std::string note = opened.GetLoadNote();
        EXPECT_EQ(GenerationOf(opened), row.PastCommit ? "new" : "old");
        EXPECT_FALSE(fs::exists(stage)) << note;
        EXPECT_TRUE(row.Kept(aside + "/" + row.Name)) << note;
        EXPECT_NE(note.find(aside), std::string::npos) << note;
        std::set<std::string> held;
        for (const auto& entry : fs::directory_iterator(aside))
            held.insert(entry.path().filename().string());
        EXPECT_EQ(held, std::set<std::string>{row.Name}) << "the save's own files went with it";
        TMosApplication again;
        ASSERT_TRUE(again.LoadFromFile(Folder + "/Demo.mpj", nullptr));
        EXPECT_EQ(again.GetLoadNote(), "");
        fs::remove_all(aside);
    }
}

namespace {

// The machine id the lock judges with while it lives, put back however the
// test leaves.
class TLockMachineId {
public:
    explicit TLockMachineId(std::string id) : Before(SetMarkMachineId(std::move(id))) {}
    ~TLockMachineId() { SetMarkMachineId(Before); }
    TLockMachineId(const TLockMachineId&) = delete;
    TLockMachineId& operator=(const TLockMachineId&) = delete;

private:
    std::optional<std::string> Before;
};

} // namespace

// On a computer without a machine id, owner files record none: a holder of
// this boot is still judged (taken over once its process is gone), and one
// of another boot, which may be another computer of this host name, is
// never taken over.
TEST_F(ProjectTest, OnAComputerWithoutAMachineIdOnlyTheBootProvesAHolderThisComputers)
{
    namespace fs = std::filesystem;
    const TLockPatience patience(std::chrono::milliseconds(100));
    const TLockMachineId none("");
    TMosApplication& project = NewConsoleApplication("Demo");
    project.WriteToFile();
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    const pid_t parent = ::getppid();
    const std::string live = std::to_string(parent);
    const std::string host = TLockFolder::OwnerOf(::getpid()).Host;
    const struct {
        const char* Case;
        std::string Owner;
        std::string Said; // empty: taken over
    } rows[] = {
        {"gone, this boot", OwnerRecord(FreeProcessNumber()), ""},
        {"live, this boot", OwnerRecord(parent), "held since 20"},
        {"another boot", OwnerRecord(parent, [](auto& owner) { owner.Boot = "0-0"; }),
         "by process " + live + " of a computer named " + host + " that Korvex cannot tell from this one"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        ASSERT_EQ(row.Owner.find("\nmachine "), std::string::npos) << row.Owner;
        fs::create_directory(lockFolder);
        WriteWhole(lockFolder + "/owner", row.Owner);
        project.GetFlags().Set(apModified);
        std::string said = "saved";
        try {
            project.WriteToFile();
        } catch (const Exception& e) {
            said = e.GetMessage();
        }
        if (row.Said.empty()) {
            EXPECT_EQ(said, "saved");
            EXPECT_FALSE(fs::exists(lockFolder));
        } else {
            EXPECT_NE(said.find(lockFolder), std::string::npos) << said;
            EXPECT_NE(said.find(row.Said), std::string::npos) << said;
            EXPECT_EQ(ReadWhole(lockFolder + "/owner"), row.Owner);
        }
        fs::remove_all(lockFolder);
    }
}

namespace {

// korvex_lock_holder run as in a container on this kernel: process-number
// and mount namespaces of its own, /proc mounted for its space or the
// host's kept, no machine id (an empty file bound over it), and byte-range
// locks failing; it shares this computer's boot. Told to let go when it
// goes.
class TContainedLockHolder : public TPipedProgram {
public:
    TContainedLockHolder(const std::string& role, const std::string& project, bool ownProc, const std::string& empty)
        : TPipedProgram(WithoutMachineId({KORVEX_LOCK_HOLDER, role, project}, empty, true, ownProc))
    {
    }
    // Lets go of what it holds and ends.
    void LetGo()
    {
        CloseInput();
        Wait();
    }
};

// The names of the open's marks beside the lock folder in folder.
std::set<std::string> OpenMarksIn(const std::string& folder)
{
    std::set<std::string> marks;
    for (const std::string& name : LockFolderLeftovers(folder))
        if (name.rfind(".korvex-lock.open-", 0) == 0)
            marks.insert(name);
    return marks;
}

} // namespace

// Containers on one kernel share its boot; without a machine id on either
// side and with byte-range locks failing, only the process-number space
// recorded tells whether a process number names the holder: a holder or an
// open's maker of another space, or of one that cannot be told (its /proc
// the host's), is never judged gone. A save mid-way is never taken over,
// a live open's mark never removed, either way between host and container.
TEST_F(ProjectTest, ALiveHolderInAnotherProcessNumberSpaceIsNeverTakenOver)
{
    namespace fs = std::filesystem;
    if (const std::string why = WhyNoContainers(); !why.empty())
        GTEST_SKIP() << why;
    const TLockPatience patience(std::chrono::milliseconds(300));
    const TLockMachineId none("");
    const TNoByteLocks noLocks;
    const std::string empty = Path("empty");
    WriteWhole(empty, "");
    const std::string path = Folder + "/Demo.mpj";
    const std::string lockFolder = TLockFolder::PathIn(Folder);
    for (const bool ownProc : {true, false}) {
        SCOPED_TRACE(ownProc ? "the container's own /proc" : "the host's /proc in the container");
        TMosApplication& project = NewConsoleApplication("Demo");
        project.CreateUnit("Unit0", true);
        SaveOldDescribeNew(project);
        {
            SCOPED_TRACE("a save in the container, one on the host");
            TContainedLockHolder holder("save", path, ownProc, empty);
            ASSERT_EQ(holder.Line(), "held");
            const std::string owner = ReadWhole(lockFolder + "/owner");
            try {
                project.WriteToFile();
                ADD_FAILURE() << "saved while the container's save held the project";
            } catch (const Exception& e) {
                EXPECT_NE(e.GetMessage().find(lockFolder), std::string::npos) << e.GetMessage();
                // Its number is the container's: no process of that number here is the holder.
                EXPECT_NE(e.GetMessage().find("as its own process-number space numbers it"), std::string::npos)
                    << e.GetMessage();
            }
            TMosApplication opened;
            EXPECT_TRUE(opened.LoadFromFile(path, nullptr));
            EXPECT_EQ(ReadWhole(lockFolder + "/owner"), owner) << "the holder's lock folder was taken";
            holder.LetGo();
            project.WriteToFile();
            EXPECT_FALSE(fs::exists(lockFolder));
        }
        {
            SCOPED_TRACE("a save on the host stopped mid-way, one in the container");
            DescribeAll(project, "new");
            const int written = StepIndex(StepsOfASave(project, Folder), "written", -1);
            const TStoppedSave save = SaveStoppedAtStep(project, written);
            int status = 0;
            ASSERT_EQ(::waitpid(save.Child, &status, WUNTRACED), save.Child);
            ASSERT_EQ(save.Step, "written");
            const std::map<std::string, std::string> held = TreeState(Folder);
            TContainedLockHolder taker("take", path, ownProc, empty);
            const std::string said = taker.Line();
            EXPECT_EQ(said.rfind("refused ", 0), 0u) << said;
            EXPECT_NE(said.find(lockFolder), std::string::npos) << said;
            taker.LetGo();
            EXPECT_EQ(TreeState(Folder), held);
            std::unique_ptr<TMosApplication> opened;
            ASSERT_NO_FATAL_FAILURE(LetGoOnAndOpen(save, path, opened));
        }
        {
            SCOPED_TRACE("an open's mark in the container, a save on the host");
            TContainedLockHolder opener("mark", path, ownProc, empty);
            ASSERT_EQ(opener.Line(), "held");
            const std::set<std::string> marks = OpenMarksIn(Folder);
            ASSERT_EQ(marks.size(), 1u);
            DescribeAll(project, "again");
            project.WriteToFile();
            EXPECT_EQ(OpenMarksIn(Folder), marks) << "a live open's mark was removed";
            opener.LetGo();
            EXPECT_TRUE(OpenMarksIn(Folder).empty());
        }
        {
            SCOPED_TRACE("an open's mark on the host, a save in the container");
            const TOpenMark mark(lockFolder, path);
            const std::set<std::string> marks = OpenMarksIn(Folder);
            ASSERT_EQ(marks.size(), 1u);
            TContainedLockHolder taker("take", path, ownProc, empty);
            EXPECT_EQ(taker.Line(), "taken") << "a save goes on past a mark whose maker it cannot judge";
            taker.LetGo();
            EXPECT_EQ(OpenMarksIn(Folder), marks) << "a live open's mark was removed";
        }
        Project.reset();
    }
}

// Window B's save is midway through its moves (half its files in place)
// when window A presses Save: A looks at what changed only between saves,
// so it asks once, naming every file B saved, and Yes saves.
TEST_F(ProjectTest, ASaveAsksOnceAboutAnotherWindowsSaveThatWasMidwayWhenItBegan)
{
    const TNoByteLocks noLocks; // the lock folder alone: A can wait there while B is stopped
    TMosApplication& project = NewConsoleApplication("Demo");
    for (int i = 0; i < 3; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    DescribeAll(project, "first");
    project.WriteToFile();
    DescribeAll(project, "b");
    const std::vector<std::string> steps = StepsOfASave(project, Folder);
    const auto moves = std::count(steps.begin(), steps.end(), "moved");
    ASSERT_GE(moves, 4);
    TStoppedSave b = SaveStoppedAtStep(project, StepIndex(steps, "moved", static_cast<int>(moves / 2)));
    int status = 0;
    ASSERT_EQ(::waitpid(b.Child, &status, WUNTRACED), b.Child);
    ASSERT_EQ(b.Step, "moved");
    // B goes on as soon as A asks or waits for the lock.
    const auto letBFinish = [&b] {
        if (b.Child <= 0)
            return;
        ::kill(b.Child, SIGCONT);
        EXPECT_TRUE(ReapKilledSave(b.Child));
        b.Child = -1;
    };
    SetLockFolderStepHook([&](const char*) { letBFinish(); });
    SetDialogAnswerer([&](TDialogRequest& request) {
        Boxes.push_back(request);
        letBFinish();
        return mrYes;
    });
    DescribeAll(project, "a");
    const bool saved = project.Save(Folder);
    SetLockFolderStepHook({});
    letBFinish();
    EXPECT_TRUE(saved);
    ASSERT_EQ(Boxes.size(), 1u) << Boxes.back().Text;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(Boxes[0].Text.find(Folder + "/Unit" + std::to_string(i) + ".kxc"), std::string::npos)
            << Boxes[0].Text;
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    EXPECT_EQ(GenerationOf(*Project), "a");
}

namespace {

// One line into the log two windows share, whole.
void LogLine(int fd, const std::string& line)
{
    const std::string whole = line + "\n";
    if (::write(fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()))
        ::_exit(5);
}

// Window which's Saves, rounds of them, each begun with the other
// window's (a byte each way through the pipes), every question answered
// Yes. It logs each Save's start and end, each question, each release of
// the lock folder (past what it looked at under the lock) and each save it
// begins.
void SaveInRounds(TMosApplication& window, char which, int rounds, int log, int go, int ready)
{
    const std::string me(1, which);
    SetLockFolderStepHook([&](const char* step) {
        if (std::strcmp(step, "aside") == 0)
            LogLine(log, "released " + me);
    });
    SetSaveStepHook([&](const char* step) {
        if (std::strcmp(step, "begun") == 0)
            LogLine(log, "begun " + me);
    });
    SetDialogAnswerer([&](TDialogRequest& request) {
        std::string text = request.Text;
        std::replace(text.begin(), text.end(), '\n', '|');
        LogLine(log, "ask " + me + " " + text);
        return mrYes;
    });
    for (int round = 0; round < rounds; ++round) {
        char c = 0;
        if (::write(ready, &c, 1) != 1 || ::read(go, &c, 1) != 1)
            return;
        DescribeAll(window, me + std::to_string(round));
        LogLine(log, "start " + me);
        try {
            LogLine(log, window.Save("") ? "saved " + me : "cancelled " + me);
        } catch (const Exception&) {
            LogLine(log, "refused " + me);
        }
    }
}

} // namespace

// Two windows of one project press Save together, round after round, and
// answer Yes to every question: a Save asks again only where the other
// window began a save since this one looked before its last question, and
// every Save saves.
TEST_F(ProjectTest, TwoWindowsSavingTogetherAskOnceUnlessTheOtherSavedSince)
{
    const int rounds = std::getenv("KORVEX_SOAK") ? 400 : 40;
    TMosApplication& project = NewConsoleApplication("Demo");
    for (int i = 0; i < 3; ++i)
        project.CreateUnit("Unit" + std::to_string(i), true);
    DescribeAll(project, "first");
    project.WriteToFile();
    const std::string logPath = Path("windows.log");
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(log, 0);
    int toB[2], fromB[2], toA[2], fromA[2];
    ASSERT_EQ(::pipe(toB), 0);
    ASSERT_EQ(::pipe(fromB), 0);
    ASSERT_EQ(::pipe(toA), 0);
    ASSERT_EQ(::pipe(fromA), 0);
    const pid_t b = ::fork();
    if (b == 0) {
        SaveInRounds(project, 'B', rounds, log, toB[0], fromB[1]);
        ::_exit(0);
    }
    TChildProcess windowB(b);
    std::thread a([&] { SaveInRounds(project, 'A', rounds, log, toA[0], fromA[1]); });
    // Each round begins once both windows are ready, at once.
    for (int round = 0; round < rounds; ++round) {
        char c = 0;
        if (::read(fromA[0], &c, 1) != 1 || ::read(fromB[0], &c, 1) != 1)
            break;
        const char go[1] = {'g'};
        if (::write(toA[1], go, 1) != 1 || ::write(toB[1], go, 1) != 1)
            break;
    }
    for (int fd : {toA[1], toB[1]})
        ::close(fd);
    a.join();
    windowB.Reap();
    for (int fd : {toA[0], toB[0], fromA[0], fromA[1], fromB[0], fromB[1], log})
        ::close(fd);
    SetLockFolderStepHook({});
    SetSaveStepHook({});

    // A question looks under the lock and lets it go before it is asked:
    // a second question of one Save is due only to a save of the other
    // window begun between the releases before the two questions.
    std::map<char, int> asked; // questions in the window's Save so far
    std::map<char, std::size_t> released, releasedBeforeAsking; // line numbers
    std::map<char, std::size_t> lastBegun; // line number of the window's last save begun
    std::map<char, std::size_t> otherBegunByRelease; // the other's last save begun before the release
    int saves = 0, questions = 0;
    std::istringstream lines(ReadWhole(logPath));
    std::size_t at = 1;
    for (std::string line; std::getline(lines, line); ++at) {
        const std::string kind = line.substr(0, line.find(' '));
        const char who = line[kind.size() + 1];
        const char other = who == 'A' ? 'B' : 'A';
        if (kind == "start") {
            asked[who] = 0;
        } else if (kind == "released") {
            released[who] = at;
            otherBegunByRelease[who] = lastBegun[other];
        } else if (kind == "begun") {
            lastBegun[who] = at;
        } else if (kind == "ask") {
            ++questions;
            if (asked[who]++ > 0) {
                EXPECT_GT(otherBegunByRelease[who], releasedBeforeAsking[who])
                    << "asked again with nothing saved since it looked: line " << at << ": " << line;
            }
            releasedBeforeAsking[who] = released[who];
        } else if (kind == "saved") {
            ++saves;
        }
    }
    EXPECT_EQ(saves, 2 * rounds);
    std::cout << "saves: " << saves << ", questions: " << questions << "\n";
    Project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Demo.mpj", nullptr));
    EXPECT_EQ(Project->GetLoadNote(), "");
}

namespace {

// Writes a form file as the window designer does: whole under
// "<its name>.<digits>.tmp" beside it, then renamed to its name; a save
// stopped or killed between (the step "form aside") leaves that temporary.
class TFormsWrittenAside : public TDescriptionForms {
public:
    void SaveCurrentForm(CPanelcraft* designer, const std::string& formFile, const std::string& name) override
    {
        std::string bytes;
        GetFormFileBytes(designer, name, &bytes);
        const std::string temporary = formFile + "." + std::to_string(4000000000000000000ULL + ++Written) + ".tmp";
        WriteWhole(temporary, bytes);
        SaveSteps::Pass(SaveSteps::TKind::Save, "form aside");
        std::filesystem::rename(temporary, formFile);
    }

private:
    unsigned long long Written = 0;
};

} // namespace

// A save killed at each of its steps, on this disk and on an exFAT stick:
// the note read back names only the user's files (the save's own files in
// its folder, by its record, are counted), and what the save left in its
// folder, the form designer's temporary too, is the save's: no folder is
// set aside as holding what is not.
TEST_F(ProjectTest, ASaveKilledAtEachStepIsNotedNamingOnlyTheUsersFiles)
{
    ExpectKilledSavesNoteOnlyTheUsersFiles();
}

TEST_F(ExfatProjectTest, ASaveKilledAtEachStepIsNotedNamingOnlyTheUsersFiles)
{
    Project.reset();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    ExpectKilledSavesNoteOnlyTheUsersFiles();
}

void ProjectTest::ExpectKilledSavesNoteOnlyTheUsersFiles()
{
    namespace fs = std::filesystem;
    SetInlineCodeStoreFactory([](TMosUnit* unit) { return std::make_unique<TDescriptionStore>(unit); });
    SetFormCacheFactory([] { return std::make_unique<TUnitForms>(); });
    static TFormsWrittenAside forms; // outlives the project, which the fixture frees
    SetFormDesignerService(&forms);
    TMosApplication& project = NewConsoleApplication("Greeter");
    project.CreateUnit("Unit0", true);
    TMosUnit* form = project.CreateUnit("FrmGreeter", true);
    form->GetFlags().Set(ufFormUnit);
    project.GetFormCache()->SetDesigner(form, TUnitForms::AsDesigner(form));
    DescribeAll(project, "first");
    project.WriteToFile();
    DescribeAll(project, "steps");
    const std::vector<std::string> steps = StepsOfASave(project, Folder);
    ASSERT_NE(std::find(steps.begin(), steps.end(), "form aside"), steps.end());
    const std::regex insideASavesFolder(R"(\.korvex-save-[0-9a-f]+/)");
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE("killed at " + steps[step] + " (step " + std::to_string(step) + ")");
        DescribeAll(project, "step " + std::to_string(step));
        ASSERT_EQ(KillASaveIfItReachesStep(project, static_cast<int>(step)), steps[step]);
        TMosApplication opened;
        ASSERT_TRUE(opened.LoadFromFile(Folder + "/Greeter.mpj", nullptr));
        const std::string note = opened.GetLoadNote();
        EXPECT_FALSE(std::regex_search(note, insideASavesFolder)) << note;
        EXPECT_EQ(note.find("is not that save's"), std::string::npos) << note;
        for (const auto& entry : fs::directory_iterator(Folder))
            EXPECT_EQ(entry.path().filename().string().find("(interrupted save"), std::string::npos)
                << entry.path() << "\n" << note;
        EXPECT_TRUE(SaveLeftovers(Folder).empty()) << SaveLeftovers(Folder).front();
    }
    SetInlineCodeStoreFactory({});
}

// What a window knows of its project's files survives as text, whatever the
// names hold; text that is no such state gives what it holds up to the
// fault and never a file it does not name.
TEST_F(ProjectTest, TheDiskStateSurvivesAsTextAndBadTextGivesOnlyWhatItHolds)
{
    const std::vector<std::string> files = {Folder + "/Plain.mpj", Folder + "/with space.kxc",
                                            Folder + "/line\nbreak.kxc", Folder + "/absent.kxc"};
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        WriteText(files[i], "bytes " + std::to_string(i));
    TProjectDiskState known;
    known.Remember(files);
    const TProjectDiskState back = TProjectDiskState::FromText(known.ToText());
    EXPECT_EQ(back.ToText(), known.ToText());
    EXPECT_TRUE(back.Changed().empty());
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        EXPECT_TRUE(back.WasOwn(files[i])) << files[i];
    EXPECT_FALSE(back.WasOwn(files.back()));
    WriteText(files[1], "changed");
    EXPECT_EQ(back.Changed(), std::vector<std::string>{files[1]});

    const std::string text = known.ToText();
    for (const std::string& bad : {text.substr(0, text.size() / 2), std::string("1 2 3"), std::string("junk\n"),
                                   std::string("1 0 0 0 0 0 - 99999999:x\n")}) {
        const TProjectDiskState partial = TProjectDiskState::FromText(bad);
        EXPECT_FALSE(partial.WasOwn(Folder + "/x")) << bad;
        EXPECT_EQ(text.rfind(partial.ToText(), 0), 0u) << "only what came before the fault: " << bad;
    }
}
