#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/component.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/windowhandle.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "uitest.h"

namespace {

class TEdit : public TControl<QLineEdit> {
public:
    explicit TEdit(QWidget* owner) : TControl<QLineEdit>(owner) {}
    std::vector<UINT> Seen; // what the control's own procedure got

protected:
    void WndProc(TMessage& message) override
    {
        Seen.push_back(message.Msg);
        message.Result = 7;
    }
};

// Records what the owner sees: the state it is loaded in.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner) : TComponent(owner) {}
    void Loaded() override
    {
        LoadingSeen = IsLoading();
        OwnerLoadingSeen = GetOwner()->IsLoading();
        ++Calls;
        TComponent::Loaded();
    }
    bool LoadingSeen = false;
    bool OwnerLoadingSeen = false;
    int Calls = 0;
};

class TTestForm : public TForm<QWidget> {
public:
    TTestForm()
    {
        resize(200, 100);
        Edit = new TEdit(this);
        Probe = new TProbe(this);
    }
    TEdit* Edit;
    TProbe* Probe;
};

// Replaces a control's procedure, recording each message and passing it on.
struct TRecorder {
    explicit TRecorder(TWinControl& control) : Control(control), Kept(control.GetWindowProc())
    {
        control.SetWindowProc({[this](TMessage& m) {
                                   Seen.push_back(m.Msg);
                                   if (Answer)
                                       Answer(m);
                                   Kept(m);
                               },
                               this});
        control.FreeNotification(this, [this](TWinControl*) { Gone = true; });
    }
    ~TRecorder()
    {
        if (Gone)
            return;
        Control.RemoveFreeNotification(this);
        if (Control.GetWindowProc().Owner == this)
            Control.SetWindowProc(Kept);
    }
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;
    TWinControl& Control;
    bool Gone = false;
    TWndMethod Kept;
    std::vector<UINT> Seen;
    std::function<void(TMessage&)> Answer;
};

class TWinControlTest : public TUiTest {};

TEST_F(TWinControlTest, MessagesPassThroughTheReplaceableProcedure)
{
    TEdit edit(nullptr);
    EXPECT_EQ(edit.Perform(WM_USER + 1, 0, 0), 7);
    TRecorder recorder(edit);
    EXPECT_EQ(edit.GetWindowProc().Owner, &recorder);
    // A message of the window table reaches the procedure too.
    EXPECT_EQ(SendMessage(WindowHandle(&edit), WM_USER + 2, 0, 0), 7);
    EXPECT_EQ(recorder.Seen, (std::vector<UINT>{WM_USER + 2}));
    EXPECT_EQ(edit.Seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    edit.SetWindowProc({});
    EXPECT_EQ(edit.GetWindowProc().Owner, nullptr);
    edit.Perform(WM_USER + 3, 0, 0);
    EXPECT_EQ(recorder.Seen.size(), 1u);
}

TEST_F(TWinControlTest, TheWindowGoesWithDestroyThroughTheProcedure)
{
    std::vector<std::string> events;
    auto owned = std::make_unique<TEdit>(nullptr);
    TEdit& edit = *owned;
    TRecorder recorder(edit);
    {
        recorder.Answer = [&](TMessage& m) {
            if (m.Msg == WM_DESTROY)
                events.push_back("destroy");
        };
        edit.FreeNotification(&events, [&](TWinControl*) { events.push_back("freed"); });
        // Without a window there is nothing to destroy.
        edit.RecreateWnd();
        EXPECT_TRUE(events.empty());
        edit.HandleNeeded();
        edit.RecreateWnd();
        EXPECT_EQ(events, (std::vector<std::string>{"destroy"}));
        EXPECT_TRUE(edit.HandleAllocated());
        events.clear();
    }
    owned.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"destroy", "freed"}));
}

TEST_F(TWinControlTest, QtReplacingTheNativeWindowIsARecreation)
{
    TTestForm form;
    form.show();
    ASSERT_TRUE(form.HandleAllocated());
    TRecorder recorder(form);
    form.setWindowFlags(form.windowFlags() & ~Qt::WindowMaximizeButtonHint);
    form.show();
    EXPECT_EQ(std::count(recorder.Seen.begin(), recorder.Seen.end(), WM_DESTROY), 1);
    EXPECT_TRUE(form.HandleAllocated());
}

TEST_F(TWinControlTest, TheFormLoadsItsComponentsBeforeTheFirstShow)
{
    TTestForm form;
    EXPECT_EQ(form.Probe->Calls, 0);
    std::vector<std::string> order;
    form.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(&form));
        order.push_back("show");
    };
    form.show();
    EXPECT_EQ(form.Probe->Calls, 1);
    EXPECT_TRUE(form.Probe->LoadingSeen);
    EXPECT_TRUE(form.Probe->OwnerLoadingSeen);
    EXPECT_FALSE(form.Probe->IsLoading());
    EXPECT_FALSE(form.IsLoading());
    EXPECT_EQ(order, (std::vector<std::string>{"show"}));
    form.hide();
    form.show();
    EXPECT_EQ(form.Probe->Calls, 1);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(TWinControlTest, CloseQueryAndDestroyEvents)
{
    bool destroyed = false;
    {
        TTestForm form;
        form.show();
        bool allow = false;
        form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
        form.close();
        EXPECT_TRUE(form.isVisible());
        allow = true;
        form.close();
        EXPECT_FALSE(form.isVisible());
        form.OnDestroy = [&](TObject*) {
            // The form is still whole: its controls are there.
            EXPECT_NE(form.findChild<QLineEdit*>(), nullptr);
            destroyed = true;
        };
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(TWinControlTest, SizeLimitsComeFromTheProceduresAnswer)
{
    TTestForm form;
    form.setMinimumSize(50, 40);
    form.show();
    TRecorder recorder(form);
    recorder.Answer = [](TMessage& m) {
        if (m.Msg != WM_GETMINMAXINFO)
            return;
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        EXPECT_EQ(info->ptMinTrackSize.x, 50); // the form's own limits come in
        info->ptMinTrackSize.x = 300;
        info->ptMaxTrackSize.y = 500;
    };
    form.UpdateSizeLimits();
    EXPECT_EQ(form.minimumWidth(), 300);
    EXPECT_EQ(form.minimumHeight(), 40);
    EXPECT_EQ(form.maximumHeight(), 500);
    EXPECT_EQ(form.maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_GE(form.width(), 300);
    // Without the answer the form's own limits are back.
    form.SetWindowProc({});
    EXPECT_EQ(form.minimumWidth(), 50);
    EXPECT_EQ(form.maximumHeight(), QWIDGETSIZE_MAX);
}

} // namespace
