#pragma once
// A QApplication per test: the table must work across an application's
// lifetime, and a test without one sees the no-event-loop behaviour.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "platform/wintable/windowtable.h"

class TQtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        App.reset();
        // Every window a test enters must leave with it.
        EXPECT_EQ(FindWindow(nullptr, nullptr), nullptr);
    }

    std::unique_ptr<QApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_platform_wintable";
    static inline char* Argv[] = {Name, nullptr};
};
