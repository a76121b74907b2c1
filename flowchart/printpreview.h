#pragma once
// The two small windows of the main window's print and go-to commands.
// TfrmPrintPreview shows a flowchart page by page as the chart control
// prints it, at five zoom steps, and prints it through the print dialog.
// TgotoFrm asks for a line number for the code pages. Both are created,
// shown modally and freed by their caller.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/rect.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QToolBar;
class TRxSpinEdit;
class VDFlowChart;

class TfrmPrintPreview : public QDialog {
public:
    // The pages beyond these are not offered.
    static constexpr int MaxPages = 1000;
    static constexpr int BaseWidth = 210;

    TfrmPrintPreview(QWidget* owner, VDFlowChart* chart);
    ~TfrmPrintPreview() override;

    void ComputePages();
    void DrawPreview();

    // What the tool buttons run.
    void ToolButton1Click(); // zoom in
    void ToolButton2Click(); // zoom out
    void ToolButton3Click(); // previous page
    void ToolButton4Click(); // next page
    void tbPrintClick();

    int GetZoomFactor() const { return ZoomFactor; }
    int GetPageCount() const { return PageCount; }
    int GetCurrentPage() const { return CurrentPage; }
    int GetBaseHeight() const { return BaseHeight; }
    const TBitmap& GetPicture() const { return Picture; }
    // The file of the last job printed from the preview; empty for none or
    // a printer.
    const std::string& GetPrintedFile() const { return PrintedFile; }
    // Told the file of every job printed from the preview, while it is open.
    std::function<void(const std::string& file)> OnPrintedToFile;

    QToolBar* ToolBar1;
    QAction* ToolButton1;
    QAction* ToolButton2;
    QAction* ToolButton3;
    QAction* ToolButton4;
    QAction* tbPrint;
    QScrollArea* ScrollBox1;
    QLabel* Image1;
    QStatusBar* StatusBar1;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ShowPage(int page);

    VDFlowChart* Chart;
    int ZoomFactor = 1;
    std::vector<TRect> PageRects;
    int PageCount = 0;
    int CurrentPage = 0;
    int BaseHeight = 0;
    TBitmap Picture;
    std::string PrintedFile;
};

class TgotoFrm : public QDialog {
public:
    explicit TgotoFrm(QWidget* owner);
    ~TgotoFrm() override;

    // The value entered, truncated to a whole number.
    int Line() const;

    TRxSpinEdit* LineNo;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
