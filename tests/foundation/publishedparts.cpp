#include "publishedparts.h"

TPublishedEdit::TPublishedEdit(QWidget* owner, const std::string& name) : TControl<QLineEdit>(owner) { SetName(name); }

TPublishedMemo::TPublishedMemo(QWidget* owner, const std::string& name) : TControl<QPlainTextEdit>(owner)
{
    SetName(name);
}

TKinds::TKinds(TComponent* owner, const std::string& name)
    : TComponent(owner), Items([](TCollection& items) { return std::make_unique<TKindItem>(&items); })
{
    SetName(name);
}
