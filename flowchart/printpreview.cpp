#include "flowchart/printpreview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "controls/rxspinedit.h"
#include "flowchart/vdflowchart.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "model/mosprocedure.h"
#include "platform/ui/printdialogs.h"
#include "platform/ui/printer.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/themeicons.h"

namespace {

constexpr int MaxZoom = 5;

QAction* ToolButton(QToolBar& bar, const char* name, const char* hint, const char* icon,
                    QStyle::StandardPixmap fallback)
{
    QAction* action = bar.addAction(QString::fromLatin1(hint));
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromLatin1(hint));
    SetThemeIcon(*action, icon, fallback);
    return action;
}

} // namespace

TfrmPrintPreview::TfrmPrintPreview(QWidget* owner, VDFlowChart* chart)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ToolBar1(new QToolBar(this)),
      ToolButton1(ToolButton(*ToolBar1, "ToolButton1", "Zoom In", "zoom-in", QStyle::SP_ArrowUp)),
      ToolButton2(ToolButton(*ToolBar1, "ToolButton2", "Zoom Out", "zoom-out", QStyle::SP_ArrowDown)),
      ToolButton3(ToolButton(*ToolBar1, "ToolButton3", "Previous Page", "go-previous", QStyle::SP_ArrowBack)),
      ToolButton4(ToolButton(*ToolBar1, "ToolButton4", "Next Page", "go-next", QStyle::SP_ArrowForward)),
      tbPrint(ToolButton(*ToolBar1, "tbPrint", "Print this flowchart", "document-print",
                         QStyle::SP_FileDialogDetailedView)),
      ScrollBox1(new QScrollArea(this)),
      Image1(new QLabel), StatusBar1(new QStatusBar(this)), Chart(chart)
{
    SetFormBorder(*this, TFormBorder::SizeToolWin, true);
    setObjectName("frmPrintPreview");
    setWindowTitle("Print Preview");
    setSizeGripEnabled(true);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ScrollBox1->setObjectName("ScrollBox1");
    Image1->setObjectName("Image1");
    StatusBar1->setObjectName("StatusBar1");
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(ToolButton2, &QAction::triggered, this, [this] { ToolButton2Click(); });
    connect(ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });
    connect(ToolButton4, &QAction::triggered, this, [this] { ToolButton4Click(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });

    // The scroll area keeps a smaller image in its middle while scrolling,
    // as DrawPreview places it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(Image1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(StatusBar1);
    resize(480, 420);
    MoveToScreenCenter(*this);
    PageRects.reserve(MaxPages);
    ComputePages();
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

void TfrmPrintPreview::ComputePages()
{
    PageCount = 0;
    PageRects.clear();
    if (Chart) {
        Chart->BeginPrint();
        for (bool more = Chart->firstPrintRect(); more && PageCount < MaxPages; more = Chart->nextPrintRect()) {
            PageRects.push_back(Chart->PrintBand);
            ++PageCount;
        }
    }
    BaseHeight = Chart ? static_cast<int>(BaseWidth * Chart->PageAspect) : 0;
    CurrentPage = 0;
}

void TfrmPrintPreview::DrawPreview()
{
    const int width = BaseWidth * ZoomFactor;
    const int height = std::max(1, BaseHeight * ZoomFactor);
    Picture.SetSize(width, height);
    TCanvas& canvas = Picture.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, width, height});
    if (Chart && CurrentPage < PageCount && Chart->PageUnits.X > 0) {
        const float scale = static_cast<float>(width) / static_cast<float>(Chart->PageUnits.X);
        Chart->PrintBand = PageRects[static_cast<size_t>(CurrentPage)];
        Chart->PrintPage(canvas, scale, width, height, CurrentPage + 1);
    }
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(TRect{0, 0, width, height});
    Image1->setPixmap(QPixmap::fromImage(Picture.Image()));
    Image1->resize(width, height);

    const QWidget* box = ScrollBox1->viewport();
    const int top = std::max(0, box->height() / 2 - height / 2) - ScrollBox1->verticalScrollBar()->value();
    const int left = std::max(0, box->width() / 2 - width / 2) - ScrollBox1->horizontalScrollBar()->value();
    Image1->move(left, top);
}

void TfrmPrintPreview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    DrawPreview();
}

void TfrmPrintPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    DrawPreview();
}

void TfrmPrintPreview::ToolButton1Click()
{
    if (ZoomFactor >= MaxZoom)
        return;
    ++ZoomFactor;
    DrawPreview();
}

void TfrmPrintPreview::ToolButton2Click()
{
    if (ZoomFactor <= 1)
        return;
    --ZoomFactor;
    DrawPreview();
}

void TfrmPrintPreview::ShowPage(int page)
{
    if (PageCount < 1)
        return;
    CurrentPage = page % PageCount;
    DrawPreview();
}

void TfrmPrintPreview::ToolButton3Click() { ShowPage(PageCount + CurrentPage - 1); }

void TfrmPrintPreview::ToolButton4Click() { ShowPage(CurrentPage + 1); }

void TfrmPrintPreview::tbPrintClick()
{
    const TMosProcedure* procedure = Chart ? Chart->getProcedure() : nullptr;
    const TPrintDialogAnswer answer =
        ExecutePrintDialog(this, TPrintDialogOptions{1, PageCount, procedure ? procedure->GetCaption() : ""});
    if (answer.Accepted && Chart) {
        try {
            Chart->Print(answer.FromPage - 1, answer.ToPage - 1, answer.Copies, answer.Collate);
            PrintedFile = Printer().GetPrintedFileName();
            if (!PrintedFile.empty()) {
                StatusBar1->showMessage(ToQString("Printed to " + PrintedFile));
                if (OnPrintedToFile)
                    OnPrintedToFile(PrintedFile);
            }
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }
    ComputePages();
    DrawPreview();
}

// ------------------------------------------------------------ Goto Line

TgotoFrm::TgotoFrm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), LineNo(new TRxSpinEdit(this)),
      OKBtn(new QPushButton("OK", this)), CancelBtn(new QPushButton("Cancel", this))
{
    SetFormBorder(*this, TFormBorder::ToolWindow, false);
    setObjectName("gotoFrm");
    setWindowTitle("Goto Line");
    LineNo->setObjectName("LineNo");
    LineNo->SetValueType(vtInt);
    LineNo->SetAlignment(taRightJustify);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LineNo);
    layout->addLayout(OkCancelRow(*this, *OKBtn, *CancelBtn));
    resize(200, 80);
    MoveToScreenCenter(*this);
    LineNo->setFocus();
}

TgotoFrm::~TgotoFrm() = default;

int TgotoFrm::Line() const { return static_cast<int>(std::trunc(static_cast<double>(LineNo->GetValue()))); }
