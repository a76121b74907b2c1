#pragma once
// Each widget test gets its own application object, a host window for the
// widgets under test and a recorder of the message boxes shown.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

class TIdeWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        Host = std::make_unique<QWidget>();
        Host->resize(500, 400);
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return BoxAnswer;
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        SetModalAnswerer({});
        Host.reset();
        App.reset();
    }

    // Shows the host and makes it the active window, so that focus moves.
    void ShowHost()
    {
        Host->show();
        Host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Host.get()));
    }
    // Runs what is queued, posted window messages included.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<TApplication> App;
    std::unique_ptr<QWidget> Host;
    std::vector<TDialogRequest> Boxes;
    int BoxAnswer = mrOk;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_ide";
    static inline char* Argv[] = {Name, nullptr};
};
