#include "controls/vdspinedit.h"

#include "platform/rtl/formatsettings.h"

TVDSpinEdit::TVDSpinEdit(QWidget* owner) : TRxSpinEdit(owner) { AllowText = false; }

TVDSpinEdit::~TVDSpinEdit() = default;

long double TVDSpinEdit::GetValue() const
{
    try {
        return TRxSpinEdit::GetValue();
    } catch (...) {
        return 0;
    }
}

long double TVDSpinEdit::CheckValue(long double value) const
{
    try {
        return TRxSpinEdit::CheckValue(value);
    } catch (...) {
        return GetMinValue();
    }
}

void TVDSpinEdit::SetValue(long double value)
{
    const long double previous = GetValue();
    try {
        WriteValue(value);
    } catch (...) {
        if (!AllowText)
            RestoreValue(previous);
    }
}

void TVDSpinEdit::WriteValue(long double value)
{
    TRxSpinEdit::SetValue(value);
    if (GetValueType() != vtFloat)
        return;
    // The separator the text is read with, so that the text reads back as
    // the same value whatever the separator is.
    const std::string text = GetText();
    if (text.find(DecimalSeparator) == std::string::npos)
        SetText(text + DecimalSeparator + "0");
}

void TVDSpinEdit::RestoreValue(long double value)
{
    // The failure may well strike again; it still goes no further.
    try {
        WriteValue(value);
    } catch (...) {
    }
}
