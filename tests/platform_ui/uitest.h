#pragma once
// Each test gets its own application object and leaves no answerer behind.
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

class TUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        SetModalAnswerer({});
        SetOnException({});
        SetApplicationTitle("");
        App.reset();
    }

    // Records every box and presses the given button.
    void AnswerWith(int button)
    {
        SetDialogAnswerer([this, button](TDialogRequest& request) {
            Requests.push_back(request);
            return button;
        });
    }

    std::unique_ptr<TApplication> App;
    std::vector<TDialogRequest> Requests;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_platform_ui";
    static inline char* Argv[] = {Name, nullptr};
};
