#pragma once
// The splash screen shown while the program starts: a borderless picture at
// the screen's centre, on top of other windows, with a status line that the
// main window's creation writes its steps to.
#include <QWidget>
#include <string>

class QLabel;
class TRxLabel;

class TfrmSplash : public QWidget {
public:
    explicit TfrmSplash(QWidget* owner = nullptr);

    QLabel* Picture;
    TRxLabel* StatusLabel; // hidden until the first status
};

// Makes and shows the splash form, then keeps the program's events flowing
// until the given seconds have passed.
void ShowSplash(int seconds);
// Shows the status line with the text and paints it at once; nothing
// without a splash form.
void SetSplashStatus(const std::string& text);
// Frees the splash form when there is one.
void FreeSplash();
// The splash form, or null.
TfrmSplash* SplashForm();
