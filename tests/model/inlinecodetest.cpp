#include "modeltest.h"

#include "model/inlinecode.h"
#include "model/mainaccessors.h"

namespace {

TEST(InlineCode, FreeingWithoutListenersCallsNothing)
{
    auto code = std::make_unique<VDInlineCode>(nullptr, nullptr, 3);
    EXPECT_EQ(code->GetId(), 3);
    EXPECT_EQ(code->GetSyntaxMemo(), nullptr);
    code.reset();
}

TEST(InlineCode, SelfRemovingListenersAllHearTheEnd)
{
    std::vector<int> heard;
    VDInlineCodeListener first;
    VDInlineCodeListener second;
    VDInlineCodeListener third;
    int tags[] = {1, 2, 3};
    for (auto [listener, tag] : {std::pair{&first, &tags[0]}, {&second, &tags[1]}, {&third, &tags[2]}}) {
        listener->UserData = tag;
        listener->Callback = [&heard](void* data, VDInlineCode* code, VDInlineCodeListener* self) {
            heard.push_back(*static_cast<int*>(data));
            code->RemoveListener(self);
        };
    }
    {
        VDInlineCode code(nullptr, nullptr, 1);
        code.AddListener(&first);
        code.AddListener(&second);
        code.AddListener(&third);
    }
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
}

TEST(InlineCode, WalkEndsWhenTheSetIsFreed)
{
    int calls = 0;
    VDInlineCodeListener a;
    VDInlineCodeListener b;
    VDInlineCode code(nullptr, nullptr, 1);
    const auto removeBoth = [&](void*, VDInlineCode* c, VDInlineCodeListener*) {
        ++calls;
        c->RemoveListener(&a);
        c->RemoveListener(&b);
    };
    a.Callback = removeBoth;
    b.Callback = removeBoth;
    code.AddListener(&a);
    code.AddListener(&b);
    code.NotifyDestroyed();
    EXPECT_EQ(calls, 1);
}

TEST(MainAccessors, AbsentUntilAProviderComes)
{
    EXPECT_EQ(GetCurrentApp(), nullptr);
    EXPECT_EQ(GetClassLookup(), nullptr);
    OpenProcedurePage(nullptr);
    struct Provider : TMainWindowProvider {
        TSymbolTable* GetCurrentLocals() override { return reinterpret_cast<TSymbolTable*>(this); }
        void UpdateAllInsertionEnabled() override { ++Updates; }
        int Updates = 0;
    } provider;
    SetMainWindowProvider(&provider);
    EXPECT_EQ(GetCurrentLocals(), reinterpret_cast<TSymbolTable*>(&provider));
    EXPECT_EQ(GetCurrentGlobals(), nullptr);
    UpdateAllInsertionEnabled();
    SetMainWindowProvider(nullptr);
    UpdateAllInsertionEnabled();
    EXPECT_EQ(provider.Updates, 1);
    EXPECT_EQ(GetMainWindowProvider(), nullptr);
}

} // namespace
