#pragma once
// The directory and file-name edits in their least form: an edit with a
// button inside its right edge that opens Qt's folder or file dialog through
// the modal runner (so tests answer it). The full controls replace these in
// place; what exists here is what the dialogs use: Text, the file edit's
// filter and initial folder, and files dropped on it.
#include <QLineEdit>
#include <QStringList>
#include <string>

#include "platform/ui/control.h"

class QFileDialog;
class QToolButton;

class TFileDirEdit : public TControl<QLineEdit> {
public:
    explicit TFileDirEdit(QWidget* owner);
    std::string GetText() const;
    void SetText(const std::string& text);
    QToolButton* GetButton() const { return Button; }
    bool GetAcceptFiles() const { return acceptDrops(); }
    void SetAcceptFiles(bool value) { setAcceptDrops(value); }

    TNotifyEvent OnChange;

protected:
    virtual void ButtonClick() = 0;
    // A local file dropped on the edit.
    virtual void ReceptFileDir(const std::string& fileName) = 0;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QToolButton* Button;
};

class TDirectoryEdit : public TFileDirEdit {
public:
    explicit TDirectoryEdit(QWidget* owner);
    std::string ClassName() const override { return "TDirectoryEdit"; }

protected:
    // The folder dialog starts at Text when that is a folder, else at the root.
    void ButtonClick() override;
    void ReceptFileDir(const std::string& fileName) override;
};

class TFilenameEdit : public TFileDirEdit {
public:
    explicit TFilenameEdit(QWidget* owner);
    std::string ClassName() const override { return "TFilenameEdit"; }

    // "Description|pattern|..." as the class library writes it.
    const std::string& GetFilter() const { return Filter; }
    void SetFilter(const std::string& value) { Filter = value; }
    const std::string& GetInitialDir() const { return InitialDir; }
    void SetInitialDir(const std::string& value) { InitialDir = value; }

protected:
    void ButtonClick() override;
    void ReceptFileDir(const std::string& fileName) override;

private:
    std::string Filter = "All files (*.*)|*.*";
    std::string InitialDir;
};

// The class library's filter "Text Files|*.txt|All Files|*.*" as Qt's name
// filters ("Text Files (*.txt)", "All Files (*)"): on Linux "*.*" would hide
// names without a dot. Patterns in a description are replaced by the item's.
QStringList FileDialogFilters(const std::string& filter);
