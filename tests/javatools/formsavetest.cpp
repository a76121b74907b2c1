// A window application's save with the real designer in the embedded
// machine: a form the designer cannot write, or one cut short after it was
// written, stops the save naming the form file, every file as it was and
// the project still modified; on a nearly full small file system every
// save is whole or refused, never a success that did not happen.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "javatools/javapanelcraft.h"
#include "javatools/vdformcache.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/formcachebase.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/projectseams.h"
#include "model/save/savejournal.h"
#include "platform/rtl/stringlist.h"
#include "tests/filesizelimit.h"
#include "tests/fulldisk.h"
#include "tests/model/registrytest.h"

namespace {

namespace fs = std::filesystem;


// Every plain file of a folder with its bytes, and its folders by name.
std::map<std::string, std::string> FolderState(const std::string& folder)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(folder))
        state[entry.path().filename().string()] =
            entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : std::string("(folder)");
    return state;
}

class FormSaveTest : public RegistryTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(EmbeddedMachine().GetErrorCode(), 0);
        RegistryTest::SetUp();
        OpenRegistry();
        InstallFormCacheFactory();
        InstallJavaFormDesignerService();
    }
    void TearDown() override
    {
        SetSaveStepHook({});
        Project.reset();
        RemoveJavaFormDesignerService();
        RemoveFormCacheFactory();
        RegistryTest::TearDown();
    }

    // The window application "Shop" in folder: its main unit and the form
    // frmShop with its designer, saved as generation "old".
    void SaveNewShop(const std::string& folder)
    {
        Folder = folder;
        fs::create_directories(Folder);
        Project = std::make_unique<TMosApplication>();
        Project->SetTitle("Shop");
        Project->SetKind(akWindowApplication);
        TMosProcedure* run = nullptr;
        Project->CreateMainUnit("Shop", run);
        Project->SetProjectPath(Folder + "/Shop.mpj");
        auto unit = std::make_unique<TMosUnit>("frmShop", "frmShop", false, ukFlowchart, FormClass);
        unit->GetFlags().Set(ufFormUnit);
        TMosUnit* form = unit.get();
        Project->AddUnit(std::move(unit));
        Project->GetFormCache()->SetDesigner(form, NewJavaPanelcraft("frmShop", form, true).release());
        Describe("old");
        Project->WriteToFile();
        ASSERT_TRUE(fs::is_regular_file(Folder + "/frmShop.kxm"));
    }

    CPanelcraft* Designer() const { return Project->GetFormCache()->GetDesigner(Project->FindUnit("frmShop")); }

    // Every unit and the form's title say the generation; the form's title
    // is padded to make the form file the largest of the save.
    void Describe(const std::string& generation, std::size_t padding = 0)
    {
        for (TMosUnit* unit : Project->GetUnits())
            unit->SetDescription(generation);
        Designer()->SetStringValue("title", "generation " + generation + std::string(padding, '.'));
        Project->GetFlags().Set(apModified);
    }

    // The generation of the project on disk, "a mix" when its units and
    // form disagree; the loaded project becomes the test's.
    std::string Reloaded()
    {
        Project = std::make_unique<TMosApplication>();
        if (!Project->LoadFromFile(Folder + "/Shop.mpj", nullptr))
            return "not loaded";
        std::string generation;
        for (const TMosUnit* unit : Project->GetUnits()) {
            if (!generation.empty() && unit->GetDescription() != generation)
                return "a mix";
            generation = unit->GetDescription();
        }
        TStringList code;
        Designer()->GetInitCode("frmShop", &code);
        const std::string text = code.GetText();
        if (text.find("generation " + generation + "\"") == std::string::npos &&
            text.find("generation " + generation + ".") == std::string::npos)
            return "a mix (the form is of another save)";
        return generation;
    }

    // Saves, expecting the save to stop naming the form file.
    void ExpectSaveRefusedNamingTheForm()
    {
        try {
            Project->WriteToFile();
            ADD_FAILURE() << "the save reported success";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(Folder + "/frmShop.kxm"), std::string::npos) << e.GetMessage();
        }
    }

    std::string Folder;
    std::unique_ptr<TMosApplication> Project;
};

// The designer cannot write the form (a write past the file size the
// system allows fails in the machine as on a full disk): the save stops
// naming the form file, nothing is replaced, and the project stays
// modified, so a later save writes the form.
TEST_F(FormSaveTest, AFormTheDesignerCannotWriteStopsTheSaveAndTheProjectStaysModified)
{
    ASSERT_NO_FATAL_FAILURE(SaveNewShop(Path("shop")));
    const std::map<std::string, std::string> old = FolderState(Folder);
    Describe("new", 200000);
    {
        const TFileSizeLimit limit(100000);
        ExpectSaveRefusedNamingTheForm();
    }
    EXPECT_TRUE(Project->IsModified());
    EXPECT_TRUE(FolderState(Folder) == old) << "a file of the project changed";

    Project->WriteToFile();
    EXPECT_EQ(Reloaded(), "new");
}

// A form file cut short after the designer wrote it (as a copy or a full
// disk may leave it) is never moved into place: the save stops naming it.
TEST_F(FormSaveTest, AFormFileCutShortBeforeTheCommitIsNeverMovedIntoPlace)
{
    ASSERT_NO_FATAL_FAILURE(SaveNewShop(Path("shop")));
    const std::map<std::string, std::string> old = FolderState(Folder);
    SetSaveStepHook([&](const char* step) {
        if (std::string(step) != "written")
            return;
        for (const auto& entry : fs::directory_iterator(Folder))
            if (entry.path().filename().string().rfind(".korvex-save-", 0) == 0) {
                const std::string form = entry.path().string() + "/frmShop.kxm";
                fs::resize_file(form, fs::file_size(form) / 2);
            }
    });
    Describe("new");
    ExpectSaveRefusedNamingTheForm();
    SetSaveStepHook({});
    EXPECT_TRUE(Project->IsModified());
    EXPECT_TRUE(FolderState(Folder) == old) << "a file of the project changed";
    EXPECT_EQ(Reloaded(), "old");
}

// A small file system of its own, mounted for the test and gone after it.
class TSmallDisk {
public:
    TSmallDisk(const std::string& folder, const char* size) : Folder(folder)
    {
        fs::create_directories(folder);
        Mounted = ::mount("korvex-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                          (std::string("size=") + size).c_str()) == 0;
        Error = errno;
    }
    ~TSmallDisk()
    {
        if (Mounted)
            ::umount2(Folder.c_str(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    bool IsMounted() const { return Mounted; }
    int GetError() const { return Error; }

    // Fills the disk with one file, then gives back room bytes of it.
    void LeaveRoom(const std::string& filler, off_t room) const { FillLeavingRoom(filler, room); }

private:
    std::string Folder;
    bool Mounted = false;
    int Error = 0;
};

// A window application saved on a nearly full small file system at many
// fill levels: each save succeeds whole (the next open reads its units and
// its form) or fails saying so, leaving every file of the save before.
TEST_F(FormSaveTest, AWindowApplicationSavedOnANearlyFullDiskIsSavedWholeOrRefused)
{
    const std::string mountPoint = Path("small disk");
    const TSmallDisk disk(mountPoint, "1m");
    if (!disk.IsMounted())
        GTEST_SKIP() << "a file system cannot be mounted here: " << std::strerror(disk.GetError());
    ASSERT_NO_FATAL_FAILURE(SaveNewShop(mountPoint + "/shop"));
    const std::string filler = mountPoint + "/filler";
    constexpr std::size_t Padding = 40000;
    Describe("padded", Padding);
    Project->WriteToFile();
    ASSERT_EQ(Reloaded(), "padded");
    std::string committed = "padded";
    int saved = 0, refused = 0, formRefused = 0;
    for (off_t room = 0; room <= 160 * 1024; room += 2048) {
        SCOPED_TRACE("room " + std::to_string(room));
        ASSERT_NO_FATAL_FAILURE(disk.LeaveRoom(filler, room));
        const std::map<std::string, std::string> before = FolderState(Folder);
        const std::string generation = "room" + std::to_string(room);
        Describe(generation, Padding);
        bool succeeded = false;
        try {
            Project->WriteToFile();
            succeeded = true;
        } catch (const Exception& e) {
            ++refused;
            formRefused += e.GetMessage().find("frmShop.kxm") != std::string::npos;
            EXPECT_TRUE(Project->IsModified());
        }
        fs::remove(filler);
        if (!succeeded) {
            EXPECT_TRUE(FolderState(Folder) == before) << "a refused save changed a file";
            EXPECT_EQ(Reloaded(), committed);
            continue;
        }
        ++saved;
        ASSERT_EQ(Reloaded(), generation) << "a save reported success that did not happen";
        committed = generation;
    }
    std::cout << "saved " << saved << ", refused " << refused << " (" << formRefused << " at the form)\n";
    EXPECT_GT(saved, 0);
    EXPECT_GT(formRefused, 0) << "no fill level reached the designer's write";
}

} // namespace
