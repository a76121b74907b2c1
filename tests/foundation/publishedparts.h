#pragma once
// Test parts with published properties: an edit and a memo that a form
// stores, a component with one property of each kind, and the items of its
// collection.
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/variant.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

class TPublishedEdit : public TControl<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(std::string Text READ GetText WRITE SetText)

public:
    TPublishedEdit(QWidget* owner, const std::string& name);
    std::string GetText() const { return text().toStdString(); }
    void SetText(const std::string& value) { setText(QString::fromStdString(value)); }
};

class TPublishedMemo : public TControl<QPlainTextEdit> {
    Q_OBJECT
    Q_PROPERTY(TStrings* Lines READ GetLines)
    Q_PROPERTY(TFont* Font READ GetFont)

public:
    TPublishedMemo(QWidget* owner, const std::string& name);
    TStrings* GetLines() { return &Lines; }
    TFont* GetFont() { return &Font; }

    TStringList Lines;
    TFont Font;
};

class TKindItem : public QObject, public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(std::string Caption MEMBER Caption)
    Q_PROPERTY(int Width MEMBER Width)

public:
    explicit TKindItem(TCollection* collection) : TCollectionItem(collection) {}
    std::string Caption;
    int Width = 0;
};

// One published property of each kind that has a text form.
class TKinds : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(char Letter MEMBER Letter)
    Q_PROPERTY(TShade Shade MEMBER Shade)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(TOptions Options READ GetOptions WRITE SetOptions)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Small MEMBER Small)
    Q_PROPERTY(long double Wide MEMBER Wide)
    Q_PROPERTY(std::string Caption MEMBER Caption)
    Q_PROPERTY(Variant Data READ GetData WRITE SetData)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(TStrings* Lines READ GetLines)
    Q_PROPERTY(TCollection* Items READ GetItems)
    Q_PROPERTY(TFont* Font READ GetFont)
    Q_PROPERTY(QWidget* Target MEMBER Target)

public:
    enum TShade { shNone, shLight, shDark };
    Q_ENUM(TShade)
    enum TOption { opFirst = 1, opSecond = 2, opThird = 4, opFourth = 8 };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    TKinds(TComponent* owner, const std::string& name);
    std::string ClassName() const override { return "TKinds"; }
    TStrings* GetLines() { return &Lines; }
    TCollection* GetItems() { return &Items; }
    TFont* GetFont() { return &Font; }
    Variant GetData() const { return Data; }
    void SetData(const Variant& value) { Data = value; }
    TOptions GetOptions() const { return Options; }
    void SetOptions(TOptions value) { Options = value; }
    TKindItem* Item(int index) const { return static_cast<TKindItem*>(Items.GetItem(index)); }

    int Count = 42;
    char Letter = 'x';
    TShade Shade = shDark;
    bool Visible = false;
    TOptions Options = TOptions(opFirst) | opFourth;
    double Ratio = 2.5;
    float Small = 0.1f;
    long double Wide = 1.0L / 3;
    std::string Caption = "  padded  ";
    Variant Data = Variant(7);
    qint64 Big = qint64(1) << 40;
    TStringList Lines;
    TCollection Items;
    TFont Font;
    QWidget* Target = nullptr;
};
