#pragma once
// The list the next start shows of every kept copy: which project, when and
// how the program ended, where the copy is; for each, Restore (into this
// window, as the project itself), Discard or Later. One window holds one
// project, so one copy at a time is restored; the others wait for Later.
#include <QDialog>
#include <vector>

#include "ide/recovery/keptcopies.h"

class QComboBox;
class QPushButton;
class QTableWidget;

enum class TKeptCopyAnswer { Restore, Discard, Later };

class TfrmKeptCopies : public QDialog {
public:
    TfrmKeptCopies(QWidget* parent, std::vector<TKeptCopyRecord> copies);

    const std::vector<TKeptCopyRecord>& GetCopies() const { return Copies; }
    TKeptCopyAnswer GetAnswer(std::size_t row) const;
    void SetAnswer(std::size_t row, TKeptCopyAnswer answer);

    QTableWidget* Table = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    // A second Restore turns the first into Later.
    void OnlyOneRestore(std::size_t chosen);
    int FittingWidth() const;

    std::vector<TKeptCopyRecord> Copies;
    std::vector<QComboBox*> Answers;
};
