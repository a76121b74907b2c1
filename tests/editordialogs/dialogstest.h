#pragma once
// The editor's dialogs under test: one application for the test program, a
// Java parser from the program's tables, and the message boxes and modal
// forms answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "editor/javatables/javatables.h"
#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "tests/testfont.h"

inline void EnsureDialogsApplication()
{
    if (qApp)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_editordialogs";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's font cache is gone before a static
    // application could remove the test's fonts.
    static TApplication* app = new TApplication(argc, argv);
    (void)app;
}

inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

inline int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

inline bool IsRed(QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }

class TDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDialogsApplication();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request.Text);
            return mrOk;
        });
        SetModalAnswerer([this](QWidget& form) {
            ++Shown;
            return Answer ? Answer(form) : static_cast<int>(mrCancel);
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        SetModalAnswerer({});
        SetOnException({});
    }
    static void LoadJava(TSyntaxMemoParser& parser)
    {
        RegisterJavaParserResource();
        parser.SetName("JavaParser");
        ASSERT_TRUE(parser.LoadFromResource(JavaParserResource));
        parser.Settings->FontName = TestFontFamily();
    }

    std::vector<std::string> Boxes;
    int Shown = 0;
    std::function<int(QWidget&)> Answer;
};
