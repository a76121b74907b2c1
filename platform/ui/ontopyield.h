#pragma once
// While a box or dialog is shown, a shown splash screen that stays on top
// of all other windows steps aside, so that the box is never hidden behind
// it; it comes back when the box closes.
#include <QPointer>
#include <QWidget>
#include <vector>

class TOnTopYield {
public:
    TOnTopYield();
    ~TOnTopYield();
    TOnTopYield(const TOnTopYield&) = delete;
    TOnTopYield& operator=(const TOnTopYield&) = delete;

private:
    std::vector<QPointer<QWidget>> Hidden;
};
