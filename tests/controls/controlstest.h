#pragma once
// Each test gets its own application object and a shown, active host window
// for the controls under test.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "tests/eventwait.h"

class TControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        Host = std::make_unique<QWidget>();
        Host->resize(400, 300);
    }
    void TearDown() override
    {
        SetOnException({});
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

    static TColor PixelAt(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

    std::unique_ptr<TApplication> App;
    std::unique_ptr<QWidget> Host;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_controls";
    static inline char* Argv[] = {Name, nullptr};
};
