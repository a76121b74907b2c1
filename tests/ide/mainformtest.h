#pragma once
// A main window over a fresh registry, drive and installation directory,
// with the options made as the entry routine makes them and the message
// boxes and modal forms recorded.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "editor/javatables/javatables.h"
#include "ide/envopts.h"
#include "ide/mainform.h"
#include "model/aboutbox.h"
#include "model/startupfrm.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/vdjavavm.h"
#include "model/vdoptions.h"
#include "platform/rtl/params.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "tests/buildtree.h"
#include "tests/foundation/settingstest.h"

class TMainFormTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        SetEnv("KORVEX_INSTALL_DIR", Path("inst"));
        // Kept unsaved work goes below it, and a start offers what is there.
        SetEnv("XDG_DATA_HOME", Path("data"));
        SetEnv("XDG_STATE_HOME", Path("state"));
        std::filesystem::create_directories(Path("inst/classes"));
        qputenv("QT_QPA_PLATFORM", QtPlatform());
        App = std::make_unique<TApplication>(Argc, Argv);
        RegisterJavaParserResource();
        SetProgramArguments({"korvex"});
        CreateOptions();
        GetOptions()->ShowStartupScreen = false;
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return mrOk;
        });
        SetModalAnswerer([this](QWidget& form) {
            Forms.push_back(FormName(form));
            return ModalAnswer ? ModalAnswer(form) : mrCancel;
        });
    }
    void TearDown() override
    {
        Window.reset();
        TfrmMain::SetStatusHandler({});
        SetDialogAnswerer({});
        SetModalAnswerer({});
        try {
            DestroyOptions();
        } catch (...) {
        }
        App.reset();
        TSettingsTest::TearDown();
    }

    // The window system the application object is made for.
    virtual const char* QtPlatform() const { return "offscreen"; }

    TfrmMain& Make()
    {
        Window = std::make_unique<TfrmMain>();
        return *Window;
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        TStrings& strings = Window->MessageLines();
        for (int i = 0; i < strings.GetCount(); ++i)
            lines.push_back(strings.Get(i));
        return lines;
    }
    static std::string FormName(QWidget& form)
    {
        if (dynamic_cast<TStartupFrm*>(&form))
            return "TStartupFrm";
        if (dynamic_cast<TEnvOpts*>(&form))
            return "TEnvOpts";
        if (dynamic_cast<TAboutBox*>(&form))
            return "TAboutBox";
        return form.metaObject()->className();
    }
    static std::string LogText() { return FileText(TheDebugLog().FileName()); }

    std::unique_ptr<TApplication> App;
    std::unique_ptr<TfrmMain> Window;
    std::vector<TDialogRequest> Boxes;
    std::vector<std::string> Forms;
    std::function<int(QWidget&)> ModalAnswer;

    // The embedded machine lives for the process: it is made from the build
    // tree's installation whatever this test's installation is.
    static void StartBuildTreeMachine()
    {
        const std::string scratch = std::getenv("KORVEX_INSTALL_DIR");
        ::setenv("KORVEX_INSTALL_DIR", TestInstallationPath().c_str(), 1);
        const std::string saved = GetOptions()->InstallationPath;
        GetOptions()->InstallationPath = TestInstallationPath();
        GetJavaVM();
        GetOptions()->InstallationPath = saved;
        ::setenv("KORVEX_INSTALL_DIR", scratch.c_str(), 1);
    }

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_ide";
    static inline char* Argv[] = {Name, nullptr};
};
