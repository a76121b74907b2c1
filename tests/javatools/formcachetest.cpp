// The form cache: its order, its ownership of the designers, and a
// window-application project that saves, loads, loses a form unit and
// closes with its designers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "javatools/vdformcache.h"
#include "javatoolstest.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/projectseams.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogs.h"
#include "recordingdesigner.h"

namespace {


std::unique_ptr<TMosUnit> MakeForm(const std::string& name)
{
    auto unit = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, FormClass);
    unit->GetFlags().Set(ufFormUnit);
    return unit;
}

class FormCacheTest : public ::testing::Test {
protected:
    CPanelcraft* Designer(TMosUnit* unit) { return new TRecordingDesigner(unit, unit->GetName(), Log); }

    std::vector<std::string> Log;
};

TEST_F(FormCacheTest, EntriesStayInTheOrderTheyWereMade)
{
    for (const bool reversed : {false, true}) {
        auto first = MakeForm("First");
        auto second = MakeForm("Second");
        TMosUnit* made[] = {first.get(), second.get()};
        if (reversed)
            std::swap(made[0], made[1]); // one of the two orders runs against the addresses
        VDFormCache cache;
        for (TMosUnit* unit : made)
            cache.SetDesigner(unit, Designer(unit));
        cache.SetDesigner(made[0], cache.GetDesigner(made[0])); // given again: keeps its place

        ASSERT_EQ(cache.GetCount(), 2);
        EXPECT_EQ(cache.GetUnitAt(0), made[0]);
        EXPECT_EQ(cache.GetUnitAt(1), made[1]);
        EXPECT_EQ(cache.GetUnitAt(2), nullptr);
        EXPECT_EQ(cache.GetUnitAt(-1), nullptr);
        EXPECT_EQ(cache.GetDesigner(made[1])->GetFormName(), made[1]->GetName());
    }
}

TEST_F(FormCacheTest, UnitWithoutDesignerHasNone)
{
    auto form = MakeForm("Window");
    auto plain = std::make_unique<TMosUnit>("Helper", "Helper", false, ukFlowchart, "");
    VDFormCache cache;
    cache.SetDesigner(form.get(), Designer(form.get()));
    EXPECT_EQ(cache.GetDesigner(plain.get()), nullptr);
    EXPECT_EQ(cache.GetDesigner(nullptr), nullptr);
    cache.RemoveDesigner(plain.get()); // nothing to drop
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST_F(FormCacheTest, DestructionFreesEachDesignerOnceLastEntryFirst)
{
    auto a = MakeForm("A");
    auto b = MakeForm("B");
    auto c = MakeForm("C");
    {
        VDFormCache cache;
        for (TMosUnit* unit : {a.get(), b.get(), c.get()})
            cache.SetDesigner(unit, Designer(unit));
        EXPECT_TRUE(Log.empty());
    }
    EXPECT_EQ(Log, (std::vector<std::string>{"free C", "free B", "free A"}));
}

TEST_F(FormCacheTest, EmptyCacheFreesNothing)
{
    {
        VDFormCache cache;
        EXPECT_EQ(cache.GetCount(), 0);
        EXPECT_EQ(cache.GetUnitAt(0), nullptr);
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(FormCacheTest, ReplacedDesignerIsFreedAndTheNewOneOwned)
{
    auto a = MakeForm("A");
    auto b = MakeForm("B");
    {
        VDFormCache cache;
        cache.SetDesigner(a.get(), Designer(a.get()));
        cache.SetDesigner(b.get(), Designer(b.get()));
        cache.SetDesigner(a.get(), new TRecordingDesigner(a.get(), "A2", Log));
        EXPECT_EQ(Log, std::vector<std::string>{"free A"});
        EXPECT_EQ(cache.GetUnitAt(0), a.get());
        EXPECT_EQ(cache.GetDesigner(a.get())->GetFormName(), "A2");
        Log.clear();
    }
    EXPECT_EQ(Log, (std::vector<std::string>{"free B", "free A2"}));
}

TEST_F(FormCacheTest, RemovedEntryFreesItsDesignerAndTheRestKeepTheirOrder)
{
    auto a = MakeForm("A");
    auto b = MakeForm("B");
    auto c = MakeForm("C");
    VDFormCache cache;
    for (TMosUnit* unit : {a.get(), b.get(), c.get()})
        cache.SetDesigner(unit, Designer(unit));

    cache.RemoveDesigner(b.get());

    EXPECT_EQ(Log, std::vector<std::string>{"free B"});
    ASSERT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(cache.GetUnitAt(0), a.get());
    EXPECT_EQ(cache.GetUnitAt(1), c.get());
    EXPECT_EQ(cache.GetDesigner(b.get()), nullptr);
}

// ------------------------------------------------------------ a project's cache

// Form files through recording designers: a saved form file holds its form
// name; a loaded one makes a designer of that unit.
class TRecordingDesignerService : public TFormDesignerService {
public:
    explicit TRecordingDesignerService(std::vector<std::string>& log) : Log(log) {}
    CPanelcraft* LoadJavaPanelcraft(const std::string& formFile, TMosUnit* unit) override
    {
        Loaded.push_back(ReadWholeFile(formFile));
        return new TRecordingDesigner(unit, unit->GetName(), Log); // the project's cache takes it
    }
    void SaveCurrentForm(CPanelcraft*, const std::string& formFile, const std::string& formName) override
    {
        WriteWholeFile(formFile, formName);
    }
    void UpdateAllSymbols(CPanelcraft*) override {}
    void RenameComponent(CPanelcraft* designer, void*, const std::string&, const std::string&) override
    {
        Renamed.push_back(designer->GetFormName());
    }

    std::vector<std::string> Loaded;
    std::vector<std::string> Renamed;

private:
    std::vector<std::string>& Log;
};

class ProjectFormsTest : public FormCacheTest {
protected:
    void SetUp() override
    {
        Folder = MakeScratchFolder("forms-" + std::to_string(++Runs));
        SetFormDesignerService(&Service);
        SetDialogAnswerer([](TDialogRequest&) { return mrNo; });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        SetFormDesignerService(nullptr);
        RemoveFormCacheFactory();
    }

    // A window application with the form units "Circle" and "Square",
    // saved with their form files.
    void SaveShapes()
    {
        TMosApplication project;
        project.SetTitle("Shapes");
        project.SetKind(akWindowApplication);
        project.SetProjectPath(Folder + "/Shapes.mpj");
        for (const char* name : {"Circle", "Square"}) {
            project.AddUnit(MakeForm(name));
            TMosUnit* unit = project.FindUnit(name);
            if (project.GetFormCache())
                project.GetFormCache()->SetDesigner(unit, Designer(unit));
        }
        project.WriteToFile();
    }

    std::string Folder;
    TRecordingDesignerService Service{Log};
    static inline int Runs = 0;
};

TEST_F(ProjectFormsTest, LoadedProjectLosesAFormAndClosesWithEveryDesignerFreedOnce)
{
    InstallFormCacheFactory();
    SaveShapes();
    EXPECT_EQ(Log, (std::vector<std::string>{"free Square", "free Circle"}));
    Log.clear();

    auto project = std::make_unique<TMosApplication>();
    ASSERT_TRUE(project->LoadFromFile(Folder + "/Shapes.mpj", nullptr));
    EXPECT_EQ(Service.Loaded, (std::vector<std::string>{"Circle", "Square"}));
    VDFormCacheBase* cache = project->GetFormCache();
    ASSERT_EQ(cache->GetCount(), 2);
    TMosUnit* circle = project->FindUnit("Circle");
    TMosUnit* square = project->FindUnit("Square");
    EXPECT_EQ(cache->GetUnitAt(0), circle);
    EXPECT_EQ(project->GetCurrentDesigner(), cache->GetDesigner(square));

    // The removed unit's designer goes before the unit, and is no longer
    // the one the designer's messages reach.
    ASSERT_TRUE(project->RemoveUnit(square));
    EXPECT_EQ(Log, std::vector<std::string>{"free Square"});
    ASSERT_EQ(cache->GetCount(), 1);
    EXPECT_EQ(cache->GetUnitAt(0), circle);
    EXPECT_EQ(cache->GetUnitAt(1), nullptr);
    EXPECT_EQ(project->GetCurrentDesigner(), nullptr);
    project->UpdateSymbolNameTable(nullptr, "OK", "javax.swing.JButton");
    EXPECT_TRUE(Service.Renamed.empty());

    Log.clear();
    project.reset();
    EXPECT_EQ(Log, std::vector<std::string>{"free Circle"}); // while its unit was still there
}

TEST_F(ProjectFormsTest, ProjectWithoutACacheLeavesItsFormFilesAlone)
{
    InstallFormCacheFactory();
    SaveShapes();
    RemoveFormCacheFactory();
    Log.clear();

    TMosApplication project;
    EXPECT_EQ(project.GetFormCache(), nullptr);
    ASSERT_TRUE(project.LoadFromFile(Folder + "/Shapes.mpj", nullptr));
    EXPECT_TRUE(Service.Loaded.empty());
    EXPECT_EQ(project.GetCurrentDesigner(), nullptr);
    EXPECT_TRUE(project.RemoveUnit(project.FindUnit("Square")));
    EXPECT_TRUE(Log.empty());
}

} // namespace
