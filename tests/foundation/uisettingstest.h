#pragma once
// Settings in a fresh registry and drive directory, with an application
// object whose exception handler records instead of showing a box.
#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "settingstest.h"

class TUiSettingsTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        SetOnException([this](const std::exception& e) { Errors.push_back(e.what()); });
    }
    void TearDown() override
    {
        SetOnException({});
        App.reset();
        TSettingsTest::TearDown();
    }

    // Runs what is posted to the event loop (re-hooks, frees).
    static void ServePosted()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<TApplication> App;
    std::vector<std::string> Errors;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};
