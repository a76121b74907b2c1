#pragma once
// TVDBBXHeaderWizard, "Create BHD File": turns a compiled Java class into a
// blackbox header. Page 1 names the class file, its source and the package
// archive; Next packs the class (with the pack flag), has the
// class-description tool describe it and reads the description (completed
// from the source when one is named). Page 2 walks the constructors and
// methods for their captions, descriptions and parameter captions; page 3
// saves the header (".cls") and says whether to install it now.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/filechanges.h"

class JMHParam;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TFilenameEdit;
class TJMFConv;
class TMosProcedure;
class TMosUnit;
class TZipMaster;

class TVDBBXHeaderWizard : public QDialog {
public:
    TVDBBXHeaderWizard(QWidget* owner, bool pack);
    ~TVDBBXHeaderWizard() override;

    QWidget* Page1;
    TFilenameEdit* ClassFilename;
    TFilenameEdit* SourceFileName;
    TFilenameEdit* JavaPackage;
    QCheckBox* UsePackage;
    QWidget* Page2;
    QLineEdit* MethodName;
    QLineEdit* MethodDesc;
    QScrollArea* ParamView;
    QWidget* Page3;
    TFilenameEdit* SaveFilename;
    QCheckBox* InstallNow;
    QPushButton* BitBtn1;
    QPushButton* NextBtn;
    QPushButton* BackBtn;
    std::unique_ptr<TZipMaster> JarFile;

    // The file the header was saved to; empty until Finish.
    std::string SavedPath;

    void NextBtnClick();
    void BackBtnClick();
    void MethodNameChange();
    void MethodDescChange();
    // Any close but Finish takes back what the wizard made.
    void done(int result) override;

    int GetStep() const { return Step; }
    // The header unit: the source reader's when there is one; null before
    // a description was read.
    TMosUnit* GetUnit() const;
    // The parameter fields on display, in parameter order.
    const std::vector<QLineEdit*>& GetParameterFields() const { return ParamFields; }

private:
    void FormCreate();
    static std::string ProposedPackagePath();
    QWidget* MakePage1();
    QWidget* MakePage2();
    QWidget* MakePage3();
    void Finish();
    bool MayWrite(const std::string& path) const;
    void PackClass();
    void TakeBackWhatWasMade(bool tell);
    bool ReadClassDescription();
    bool ShowMethod(bool forward);
    bool MethodTextsFit() const;
    void Display(TMosProcedure* procedure);
    void LayOutParameterFields();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int Step = 0;
    bool Pack;
    std::unique_ptr<TJMFConv> Converter;
    std::unique_ptr<JMHParam> Reader;
    int MethodPosition = 0; // procedures shown going forward
    TMosProcedure* Shown = nullptr;
    std::vector<QLineEdit*> ParamFields;
    // An existing file the save dialog already had the user agree to replace.
    std::string AgreedOverwrite;
    // The package and the class description as they were before Next.
    TFileChanges Made;
    bool PlacedPackage = false; // a new package went onto the class path
};
