#pragma once
// The list box that scrolls sideways as far as its widest item (plus a
// fixed extent). The horizontal extent is the view's horizontal scroll
// range; the horizontal bar is always shown.
#include <cstdint>
#include <string>

#include "controls/rxchecklistbox.h"

class TProCustomListBox : public TRxCustomListBox {
public:
    explicit TProCustomListBox(QWidget* owner);
    std::string ClassName() const override { return "TProCustomListBox"; }

    bool GetAutoHorzScroll() const { return AutoHorzScroll; }
    void SetAutoHorzScroll(bool value);
    unsigned GetHorzScrollExtent() const { return HorzScrollExtent; }
    void SetHorzScrollExtent(unsigned value);
    // The extent in force: HorzScrollExtent, plus the widest item with
    // AutoHorzScroll.
    int HorizontalExtent() const { return Extent; }

    // Measures every item anew.
    virtual void ResetHorizontalExtent();

    void ResetContent() override;
    // Only the widest item's deletion measures the rest again.
    void DeleteString(int index) override;
    int AddString(const std::string& s) override;
    void InsertString(int index, const std::string& s) override;

protected:
    void FontChanged() override;
    void updateGeometries() override;

private:
    std::uint16_t ItemWidth(const std::string& text);
    void Widen(const std::string& text);
    void ApplyExtent();

    bool AutoHorzScroll = true;
    unsigned HorzScrollExtent = 0;
    std::uint16_t MaxItemWidth = 0;
    int Extent = 0;
};

class TProListBox : public TProCustomListBox {
public:
    using TProCustomListBox::TProCustomListBox;
    std::string ClassName() const override { return "TProListBox"; }
};
