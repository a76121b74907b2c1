// A project file (".mpj") with the class registry and icons the main window
// would offer.
#include "fuzztarget.h"

#include <filesystem>
#include <memory>

#include "flowchart/chartservices.h"
#include "model/classregistry.h"
#include "model/iconlist.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/objectmanager.h"
#include "platform/rtl/stringlist.h"

namespace {

class TFuzzMainWindow : public TMainWindowProvider {
public:
    TFuzzMainWindow()
    {
        Registry = std::make_unique<TClassRegistry>(nullptr);
        Icons = std::make_unique<TIconList>(Registry->GetLargeImages(), Registry->GetSmallImages());
        SetMainWindowProvider(this);
    }
    ~TFuzzMainWindow() override { SetMainWindowProvider(nullptr); }
    TClassRegistry* GetClassRegistry() override { return Registry.get(); }
    TClassLookup* GetClassLookup() override { return Registry.get(); }
    TIconList* GetIconList() override { return Icons.get(); }

    std::unique_ptr<TClassRegistry> Registry;
    std::unique_ptr<TIconList> Icons;
};

} // namespace

KORVEX_FUZZ_TARGET(projectfile)
{
    static const std::string folder = [] {
        const std::string dir = FuzzScratch() + "/project";
        std::filesystem::create_directories(dir);
        InstallChartServices();
        return dir;
    }();
    static TFuzzMainWindow mainWindow;
    const std::string path = FuzzWriteFile("project/Fuzz.mpj", data, size);
    FuzzGuard([&] {
        TMosApplication project;
        TStringList filesRead;
        project.LoadFromFile(path, &filesRead);
    });
    ObjectManager().Clear();
    return 0;
}
