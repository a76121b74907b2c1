#include "fuzztarget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <QApplication>

#include "model/classregistry.h"
#include "model/objectmanager.h"
#include "model/vdoptions.h"
#include "platform/rtl/stream.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/treeview.h"

std::string FuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

void FuzzFillStream(TMemoryStream& stream, const std::uint8_t* data, std::size_t size)
{
    stream.Clear();
    if (size > 0)
        stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
}

namespace {

class TScratch {
public:
    TScratch()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvex-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        Dir = pattern;
        ::setenv("KORVEX_REGISTRY_DIR", (Dir + "/reg").c_str(), 1);
        ::setenv("KORVEX_REGISTRY_DIR_HKLM", (Dir + "/hklm").c_str(), 1);
        ::setenv("KORVEX_DRIVE_C", (Dir + "/c").c_str(), 1);
        ::setenv("KORVEX_INSTALL_DIR", (Dir + "/install").c_str(), 1);
        std::filesystem::create_directories(Dir + "/install/bin");
        std::filesystem::create_directories(Dir + "/classes");
        CreateOptions();
        GetOptions()->ClassPath = Dir + "/classes";
        SetDialogAnswerer([](TDialogRequest&) { return mrOk; });
    }
    // The options object and the other singletons end with the process: their
    // own statics may already be gone at this point.
    ~TScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }
    std::string Dir;
};

} // namespace

const std::string& FuzzScratch()
{
    static TScratch scratch;
    return scratch.Dir;
}

std::string FuzzWriteFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratch() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void FuzzWidgets()
{
    if (qApp)
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the widgets' statics may outlive it otherwise.
    static QApplication* const app = new QApplication(argc, argv);
    (void)app;
}

void FuzzReadRegistry()
{
    FuzzGuard([] {
        TClassRegistry registry(nullptr);
        for (TTreeNode* node = registry.GetTree()->GetFirstNode(); node; node = node->GetNext())
            registry.GetClassInfo(node);
    });
    ObjectManager().Clear();
}
