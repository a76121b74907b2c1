#pragma once
// The syntax editor library's about box: the control's class name and the
// version text its opener gives.
#include <QDialog>
#include <string>

class QLabel;

class TAboutComponent : public QDialog {
public:
    explicit TAboutComponent(QWidget* parent = nullptr);

    // The show handler: "Version: " and the version text.
    void FormShow();
    // Shows the box modally.
    int Execute();

    std::string Version;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* VersionLabel = nullptr;
};
