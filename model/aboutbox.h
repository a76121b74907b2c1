#pragma once
// The About box: the product picture and the program's version.
#include <QDialog>
#include <memory>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class TStVersionInfo;

class TAboutBox : public QDialog {
public:
    // The version of programFile's record; empty is the running program.
    explicit TAboutBox(QWidget* owner, const std::string& programFile = {});
    ~TAboutBox() override;

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName; // "Product Version:"
    QLabel* VerNo;       // "FileVersion" without its last "." part
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;
    std::unique_ptr<TStVersionInfo> VerInfo;
};

// "2.0.0.200" -> "2.0.0"; a text without "." gives "".
std::string VersionWithoutBuild(const std::string& fileVersion);
