#pragma once
// The class library's open, save and picture dialogs and its select-directory
// dialog, over QFileDialog. Tests install an answerer: it sees the settings
// each dialog was given and chooses the result, so no test waits on a window.
// Without one the dialog runs through the modal runner (dialogs.h).
#include <QFileDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Qt's file dialog as every file dialog of the program shows it. Saving into
// a folder that is not there (a path typed with a new folder in it) offers
// to create the folder, as desktop save dialogs do; No keeps the dialog open.
class TFileDialogWindow : public QFileDialog {
public:
    explicit TFileDialogWindow(QWidget* parent = nullptr, const QString& caption = QString());
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool FolderReady(const QString& file);
    void FitDetailColumns();
};

enum TOpenOption : unsigned {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
};
using TOpenOptions = unsigned; // bit (1 << option) per option
constexpr TOpenOptions OpenOption(TOpenOption option) { return 1u << option; }

enum TFileEditStyle { fsEdit, fsComboBox };
enum TFileDialogPurpose { fdOpen, fdSave, fdOpenPicture, fdSavePicture };

// What a file dialog was asked to show, and the answer.
struct TFileDialogRequest {
    TFileDialogPurpose Purpose = fdOpen;
    std::string Title;
    std::string Filter;      // as the caller wrote it
    QStringList NameFilters; // as the dialog shows it
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;
    TOpenOptions Options = 0;
    // The answer: the chosen names (one unless multi-select) and filter.
    std::vector<std::string> Files;
};
using TFileDialogAnswerer = std::function<bool(TFileDialogRequest&)>;
void SetFileDialogAnswerer(TFileDialogAnswerer answerer); // an empty one restores real dialogs

// The library's filter "Text Files|*.txt|All Files|*.*" as Qt's name filters
// ("Text Files (*.txt)", "All Files (*)"): on Linux "*.*" would hide names
// without a dot. Patterns in a description are replaced by the item's.
QStringList FileDialogFilters(const std::string& filter);
// The filter of the picture dialogs: every format the program reads, then
// each format.
std::string GraphicFilter();

class TOpenDialog {
public:
    TOpenDialog() = default;
    virtual ~TOpenDialog() = default;
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

    const std::string& GetDefaultExt() const { return DefaultExt; }
    void SetDefaultExt(const std::string& value) { DefaultExt = value; }
    // Kept only: Qt's dialog has no combo-box name field.
    TFileEditStyle GetFileEditStyle() const { return FileEditStyle; }
    void SetFileEditStyle(TFileEditStyle value) { FileEditStyle = value; }
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& value) { FileName = value; }
    // The names chosen in the last run (multi-select), or dropped.
    std::vector<std::string>& Files() { return FileList; }
    const std::vector<std::string>& Files() const { return FileList; }
    const std::string& GetFilter() const { return Filter; }
    void SetFilter(const std::string& value) { Filter = value; }
    int GetFilterIndex() const { return FilterIndex; }
    void SetFilterIndex(int value) { FilterIndex = value; }
    const std::string& GetInitialDir() const { return InitialDir; }
    void SetInitialDir(const std::string& value) { InitialDir = value; }
    const std::vector<std::string>& GetHistoryList() const { return HistoryList; }
    void SetHistoryList(const std::vector<std::string>& value) { HistoryList = value; }
    TOpenOptions GetOptions() const { return Options; }
    void SetOptions(TOpenOptions value) { Options = value; }
    const std::string& GetTitle() const { return Title; }
    void SetTitle(const std::string& value) { Title = value; }
    int GetHelpContext() const { return HelpContext; }
    void SetHelpContext(int value) { HelpContext = value; }
    virtual TFileDialogPurpose Purpose() const { return fdOpen; }

    // True when the user chose; FileName and Files hold the choice.
    bool Execute(QWidget* parent = nullptr);

private:
    TFileDialogRequest Request() const;
    bool RunDialog(QWidget* parent, TFileDialogRequest& request) const;

    std::string DefaultExt;
    TFileEditStyle FileEditStyle = fsEdit;
    std::string FileName;
    std::vector<std::string> FileList;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::vector<std::string> HistoryList;
    TOpenOptions Options = OpenOption(ofHideReadOnly);
    std::string Title;
    int HelpContext = 0;
};

// Asks before replacing a file, as the desktop's save dialogs do.
class TSaveDialog : public TOpenDialog {
public:
    TSaveDialog() { SetOptions(GetOptions() | OpenOption(ofOverwritePrompt)); }
    TFileDialogPurpose Purpose() const override { return fdSave; }
};

class TOpenPictureDialog : public TOpenDialog {
public:
    TOpenPictureDialog() { SetFilter(GraphicFilter()); }
    TFileDialogPurpose Purpose() const override { return fdOpenPicture; }
};

class TSavePictureDialog : public TOpenDialog {
public:
    TSavePictureDialog() { SetFilter(GraphicFilter()); }
    TFileDialogPurpose Purpose() const override { return fdSavePicture; }
};

// The select-directory dialog.
enum TSelectDirOpt : unsigned { sdAllowCreate, sdPerformCreate, sdPrompt };
using TSelectDirOpts = unsigned; // bit (1 << option) per option
constexpr TSelectDirOpts SelectDirOpt(TSelectDirOpt option) { return 1u << option; }

struct TDirectoryDialogRequest {
    std::string Directory; // where the dialog starts; the answer goes here
    TSelectDirOpts Options = 0;
    int HelpContext = 0;
};
using TDirectoryDialogAnswerer = std::function<bool(TDirectoryDialogRequest&)>;
void SetDirectoryDialogAnswerer(TDirectoryDialogAnswerer answerer);

// True with the chosen directory. A name that does not exist is taken only
// with sdAllowCreate; sdPrompt asks first whether to create it, and
// sdPerformCreate creates it.
bool SelectDirectory(std::string& directory, TSelectDirOpts options, int helpContext);
