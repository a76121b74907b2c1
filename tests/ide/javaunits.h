#pragma once
// Java units made as the user makes them: a Java class by Project > New >
// Java Class, its text then typed; a Java file by Load Java File.
#include <gtest/gtest.h>
#include <QWidget>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ide/mainform.h"
#include "ide/newunit.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"

// modalAnswer is the test's answerer of modal forms, given back empty.
inline void MakeJavaClassUnit(TfrmMain& window, std::function<int(QWidget&)>& modalAnswer, const std::string& name,
                              const std::vector<std::string>& lines)
{
    modalAnswer = [&name](QWidget& form) {
        auto* dialog = dynamic_cast<TNewUnit*>(&form);
        if (!dialog)
            return int(mrCancel);
        dialog->UnitName->setText(ToQString(name));
        return int(mrOk);
    };
    window.Item("JavaClass1")->trigger();
    modalAnswer = {};
    TMosUnit* unit = window.GetProject()->FindUnit(name);
    ASSERT_NE(unit, nullptr);
    unit->GetJavaLines()->Clear();
    for (const std::string& line : lines)
        unit->GetJavaLines()->Add(line);
}

// The file is written at path, whose name without ".java" is the unit's.
inline void LoadJavaFileUnit(TfrmMain& window, const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream file(path);
    for (const std::string& line : lines)
        file << line << "\n";
    file.close();
    SetFileDialogAnswerer([path](TFileDialogRequest& request) {
        request.Files = {path};
        return true;
    });
    window.LoadJavaFile1Click();
    SetFileDialogAnswerer({});
    const std::string fileName = path.substr(path.rfind('/') + 1);
    ASSERT_NE(window.GetProject()->FindUnit(fileName.substr(0, fileName.size() - 5)), nullptr);
}
