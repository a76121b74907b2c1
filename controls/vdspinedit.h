#pragma once
// The program's numeric spin edit: the extra controls' spin edit made
// forgiving, so that reading, checking or setting its value never lets an
// error out. Its GetValue, SetValue and CheckValue hide the base's for
// callers that hold a TVDSpinEdit.
#include "controls/rxspinedit.h"

class TVDSpinEdit : public TRxSpinEdit {
public:
    explicit TVDSpinEdit(QWidget* owner);
    ~TVDSpinEdit() override;
    std::string ClassName() const override { return "TVDSpinEdit"; }

    // The base's value; 0 when reading fails all the same.
    long double GetValue() const;
    // The base's range check; MinValue when it fails.
    long double CheckValue(long double value) const;
    // Sets the value through the base; a float value without a decimal
    // separator in its text gets "0" after one, so that 3 shows as "3.0".
    // When that fails, the previous value comes back unless AllowText is
    // set, in which case the control stays as the failure left it.
    void SetValue(long double value);

    bool GetAllowText() const { return AllowText; }
    void SetAllowText(bool value) { AllowText = value; }

private:
    void WriteValue(long double value);
    void RestoreValue(long double value);

    bool AllowText = false;
};
