#pragma once
// The editor control under test: a QApplication on the offscreen platform,
// and a fixture that places a TSyntaxMemo on a parent widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "editor/control/syntaxmemo.h"
#include "platform/win/messages.h"
#include "tests/testfont.h"

inline void EnsureMemoApplication()
{
    if (qApp)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

class TMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureMemoApplication();
        Parent = std::make_unique<QWidget>();
        Parent->resize(640, 480);
        Memo = new TSyntaxMemo(Parent.get()); // owned by the parent
        Memo->ensurePolished();
    }
    void TearDown() override { Parent.reset(); }

    // Text goes into the document directly: replacing text through the
    // control is not the subject here.
    void SetText(const std::string& text)
    {
        TTextStore* store = Memo->GetTextBuffer();
        store->DeleteText(0, store->GetNumChars());
        store->InsertText(0, text.c_str(), static_cast<std::int32_t>(text.size()));
    }
    // The viewport made width x height pixels.
    void SetClientSize(int width, int height)
    {
        Memo->resize(width + (Memo->width() - Memo->GetClientWidthPx()),
                     height + (Memo->height() - Memo->GetClientHeightPx()));
        Memo->Perform(WM_SIZE, 0, MakeSizeLParam(width, height));
    }
    // Tests that measure or grab what the memo draws use the tests' face: the
    // default face resolves to whatever monospace font the machine prefers.
    // A parser installed later brings its own settings' face back.
    void UseTestFont() { Memo->Font().SetName(TestFontFamily()); }
    TChRange Selection() const { return Memo->GetSelectionRange(); }
    void Select(std::int32_t anchor, std::int32_t caret, WPARAM how = SMM_SET)
    {
        TChRange range{anchor, caret};
        Memo->Perform(SMM_SELECTION, how, reinterpret_cast<LPARAM>(&range));
    }

    std::unique_ptr<QWidget> Parent;
    TSyntaxMemo* Memo = nullptr;
};
