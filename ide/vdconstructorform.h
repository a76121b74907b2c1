#pragma once
// The chooser of a class's constructor for a new class-typed member: lists
// the class's "Create" methods with their parameters and sizes the
// "Parameters" group to the chosen one. The result stream is the caller's
// to copy into the new symbol's value; nothing here writes to it yet.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TClassInfo;
class TClassRegistry;
class TMemoryStream;
class TMethodInfo;

using TMethodVector = std::vector<TMethodInfo*>;

class TTVDConstructorForm : public QDialog {
public:
    TTVDConstructorForm(QWidget* owner, const std::string& className);
    ~TTVDConstructorForm() override;

    QLabel* ConstructorLbl;
    QComboBox* Constructor; // drop-down list
    QGroupBox* GroupBox1;   // "Parameters", hidden at first
    QPushButton* OKBtn;     // "&OK", default
    QPushButton* CancelBtn; // "&Cancel"

    const TMethodVector& GetConstructors() const { return Constructors; }
    TClassInfo* GetClassInfo() const { return Info; }
    TMemoryStream& GetResult() const { return *Result; }

    void ConstructorChange(int index);

private:
    void FillConstructors();

    TClassRegistry* Registry;
    TClassInfo* Info = nullptr;
    TMethodVector Constructors;
    std::unique_ptr<TMemoryStream> Result;
};

// "Create (Integer size, String name)": the caption and the parameters as
// the list shows them.
std::string ConstructorText(const TMethodInfo& method);
