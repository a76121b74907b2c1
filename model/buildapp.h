#pragma once
// The progress of a build: tokens, source code and the compiler, one bar
// each (0 to 100), driven by the build command while the form shows.
#include <QDialog>
#include <string>

class QGroupBox;
class QProgressBar;

class TfrmBuildApp : public QDialog {
public:
    // The name follows "Building" in the caption and "Compiling" in the
    // compiler's group ("Application": "Building Application").
    TfrmBuildApp(QWidget* owner, const std::string& name);

    QGroupBox* GroupBox2;
    QProgressBar* Tokenise;
    QProgressBar* Source;
    QProgressBar* Exec;

protected:
    // Escape does not close it: the work it shows ends it.
    void keyPressEvent(QKeyEvent* e) override;
    // Every show starts the three bars at 0.
    void showEvent(QShowEvent* e) override;
};
