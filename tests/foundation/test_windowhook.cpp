#include <gtest/gtest.h>

#include <QLineEdit>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/windowhook.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/win/messages.h"
#include "uisettingstest.h"

namespace {

using TLog = std::vector<std::string>;

class TEdit : public TControl<QLineEdit> {
public:
    TEdit(QWidget* owner, TLog& log) : TControl<QLineEdit>(owner), Log(log) {}

protected:
    void WndProc(TMessage& message) override
    {
        Log.push_back(message.Msg == WM_DESTROY ? "own destroy" : "own");
        message.Result = 42;
    }

private:
    TLog& Log;
};

class THookForm : public TForm<QWidget> {
public:
    THookForm() { Hook = new TRxWindowHook(this); }
    TRxWindowHook* Hook;
};

// A hook that logs its before and after calls under a name.
std::unique_ptr<TRxWindowHook> LoggingHook(const std::string& name, TLog& log, TWinControl* control)
{
    auto hook = std::make_unique<TRxWindowHook>(nullptr);
    hook->BeforeMessage = [&log, name](TObject*, TMessage&, bool&) { log.push_back("before " + name); };
    hook->AfterMessage = [&log, name](TObject*, TMessage&, bool&) { log.push_back("after " + name); };
    hook->SetWinControl(control);
    return hook;
}

class TWindowHookTest : public TUiSettingsTest {};

TEST_F(TWindowHookTest, TheLastRegisteredHookSeesEachMessageFirst)
{
    TLog log;
    TEdit edit(nullptr, log);
    auto first = LoggingHook("first", log, &edit);
    auto second = LoggingHook("second", log, &edit);
    EXPECT_EQ(edit.Perform(WM_USER, 0, 0), 42);
    EXPECT_EQ(log, (TLog{"before second", "before first", "own", "after second", "after first"}));

    // Handled in a before handler: the earlier hook's before handler and the
    // control's procedure are skipped; both after handlers run.
    log.clear();
    second->BeforeMessage = [&](TObject* sender, TMessage& msg, bool& handled) {
        EXPECT_EQ(sender, second.get());
        log.push_back("before second");
        msg.Result = 5;
        handled = true;
    };
    EXPECT_EQ(edit.Perform(WM_USER, 0, 0), 5);
    EXPECT_EQ(log, (TLog{"before second", "after second", "after first"}));
}

TEST_F(TWindowHookTest, DestroyReachesTheControlAndHooksSurviveRecreation)
{
    TLog log;
    TEdit edit(nullptr, log);
    auto first = LoggingHook("first", log, &edit);
    auto second = LoggingHook("second", log, &edit);
    second->BeforeMessage = [&](TObject*, TMessage&, bool& handled) {
        log.push_back("before second");
        handled = true;
    };
    for (int round = 0; round < 3; ++round) {
        log.clear();
        edit.RecreateWnd();
        EXPECT_EQ(log, (TLog{"before second", "own destroy", "after second", "after first"}));
        ServePosted(); // the new window is subclassed
        log.clear();
        edit.Perform(WM_USER, 0, 0);
        EXPECT_EQ(log, (TLog{"before second", "after second", "after first"})) << "round " << round;
    }
}

TEST_F(TWindowHookTest, ControlSetToNilAndBackWhileActive)
{
    TLog log;
    TEdit edit(nullptr, log);
    auto hook = LoggingHook("hook", log, &edit);
    hook->SetWinControl(nullptr);
    EXPECT_TRUE(hook->GetActive());
    EXPECT_EQ(hook->GetWinControl(), nullptr);
    ServePosted();
    EXPECT_EQ(edit.GetWindowProc().Owner, nullptr); // the control's own again
    log.clear();
    edit.Perform(WM_USER, 0, 0);
    EXPECT_EQ(log, (TLog{"own"}));

    hook->SetWinControl(&edit);
    EXPECT_TRUE(hook->GetActive());
    log.clear();
    edit.Perform(WM_USER, 0, 0);
    EXPECT_EQ(log, (TLog{"before hook", "own", "after hook"}));

    hook->SetActive(false);
    EXPECT_EQ(hook->GetWinControl(), &edit);
    log.clear();
    edit.Perform(WM_USER, 0, 0);
    EXPECT_EQ(log, (TLog{"own"}));
    hook->SetActive(true);
    log.clear();
    edit.Perform(WM_USER, 0, 0);
    EXPECT_EQ(log, (TLog{"before hook", "own", "after hook"}));
}

TEST_F(TWindowHookTest, AnExceptionInOneHookReachesTheApplicationAndTheNextRuns)
{
    TLog log;
    TEdit edit(nullptr, log);
    auto first = LoggingHook("first", log, &edit);
    auto second = LoggingHook("second", log, &edit);
    second->BeforeMessage = [](TObject*, TMessage&, bool&) { throw std::runtime_error("hook failed"); };
    EXPECT_EQ(edit.Perform(WM_USER, 0, 0), 42);
    EXPECT_EQ(log, (TLog{"before first", "own", "after second", "after first"}));
    EXPECT_EQ(Errors, (std::vector<std::string>{"hook failed"}));
}

TEST_F(TWindowHookTest, AFormHookingItselfIsStoredAsIsForm)
{
    TMemoryStream data;
    {
        THookForm form;
        form.Hook->SetWinControl(&form);
        EXPECT_TRUE(form.Hook->IsForm());
        EXPECT_FALSE(form.Hook->NotIsForm()); // no control reference is written
        EXPECT_TRUE(form.Hook->IsFormStored(nullptr));
        THookForm plain;
        EXPECT_FALSE(plain.Hook->IsFormStored(nullptr));
        EXPECT_FALSE(form.Hook->IsFormStored(form.Hook));
        EXPECT_TRUE(form.Hook->IsFormStored(plain.Hook));
        TWriter writer(data);
        form.Hook->WriteForm(writer);
    }
    data.SetPosition(0);
    THookForm again;
    TReader reader(data);
    again.Hook->ReadForm(reader);
    EXPECT_EQ(again.Hook->GetWinControl(), &again);
    int seen = 0;
    again.Hook->AfterMessage = [&](TObject*, TMessage& msg, bool&) { seen += msg.Msg == WM_USER; };
    again.Perform(WM_USER, 0, 0);
    EXPECT_EQ(seen, 1);
}

TEST_F(TWindowHookTest, ControlsAndHooksMayGoInEitherOrder)
{
    TLog log;
    auto edit = std::make_unique<TEdit>(nullptr, log);
    auto hook = LoggingHook("hook", log, edit.get());
    auto other = LoggingHook("other", log, edit.get());
    edit->HandleNeeded();
    log.clear();
    edit.reset(); // the control first: no hook hears of its last message
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hook->GetWinControl(), nullptr);
    EXPECT_EQ(other->GetWinControl(), nullptr);
    ServePosted();
    hook.reset();

    TEdit kept(nullptr, log);
    auto gone = LoggingHook("gone", log, &kept);
    gone.reset(); // the hook first
    ServePosted();
    log.clear();
    EXPECT_EQ(kept.Perform(WM_USER, 0, 0), 42);
    EXPECT_EQ(log, (TLog{"own"}));
    EXPECT_EQ(kept.GetWindowProc().Owner, nullptr);

    TRxWindowHook loose(nullptr); // a hook on nothing
    loose.SetActive(false);
    loose.SetActive(true);
    loose.SetWinControl(nullptr);
    EXPECT_NE(GetHookHandle(), nullptr);
}

} // namespace
