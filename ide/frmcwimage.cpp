#include "ide/frmcwimage.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "model/iconlist.h"
#include "model/mosunit.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/treeview.h"
#include "platform/win/fixedpath.h"

namespace {

constexpr int CellWidth = 64;
constexpr int CellHeight = 32;
constexpr int SlotCount = 3;
constexpr int IconSize = 16;

TScrollCode ScrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return scLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return scLineDown;
    case QAbstractSlider::SliderPageStepSub:
        return scPageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return scPageDown;
    case QAbstractSlider::SliderToMinimum:
        return scTop;
    case QAbstractSlider::SliderToMaximum:
        return scBottom;
    case QAbstractSlider::SliderMove:
        return scTrack;
    default:
        return scPosition;
    }
}

} // namespace

TCWImageStrip::TCWImageStrip(QWidget* parent) : QWidget(parent) {}

void TCWImageStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    if (OnPaint)
        OnPaint(canvas);
}

void TCWImageStrip::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown && event->button() == Qt::LeftButton)
        OnMouseDown(event->position().toPoint().x());
}

TfrmCWImage::TfrmCWImage(QWidget* owner, TImageList* images, TMosUnit* unit, TTreeView* methodTree)
    : QDialog(owner), Panel(new QFrame(this)), Image(new TCWImageStrip(Panel)),
      ScrollBar(new QScrollBar(Qt::Horizontal, Panel)), OKBtn(new QPushButton("OK", this)),
      AddImageBtn(new QPushButton("Add Image", this)), CancelBtn(new QPushButton("Cancel", this)),
      OpenPicture(std::make_unique<TOpenPictureDialog>()), Images(images), Unit(unit), MethodTree(methodTree)
{
    setObjectName("frmCWImage");
    setWindowTitle("Icons");
    Image->setObjectName("Image");
    ScrollBar->setObjectName("ScrollBar");
    OKBtn->setObjectName("OKBtn");
    AddImageBtn->setObjectName("AddImageBtn");
    CancelBtn->setObjectName("CancelBtn");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(8, 8, CellWidth * SlotCount + 4, CellHeight + 22);
    Image->setGeometry(2, 2, CellWidth * SlotCount, CellHeight);
    ScrollBar->setGeometry(2, CellHeight + 3, CellWidth * SlotCount, 17);
    OKBtn->setGeometry(214, 8, 75, 25);
    AddImageBtn->setGeometry(214, 38, 75, 25);
    CancelBtn->setGeometry(214, 68, 75, 25);
    resize(297, 101);
    MoveToScreenCenter(*this);

    OpenPicture->SetFilter("Bitmaps (*.bmp)|*.bmp");
    OpenPicture->SetDefaultExt("bmp");
    OpenPicture->SetInitialDir(MapFixedLocation("c:\\classwiz\\bbxicons"));

    Image->OnPaint = [this](TCanvas& canvas) { DrawStrip(canvas); };
    Image->OnMouseDown = [this](int x) { ImageMouseDown(x); };
    QObject::connect(ScrollBar, &QScrollBar::actionTriggered, this,
                     [this](int action) { ScrollBarScroll(ScrollCodeOf(action), ScrollBar->sliderPosition()); });
    QObject::connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { OKBtn->setFocus(); });
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    QObject::connect(AddImageBtn, &QPushButton::clicked, this, [this] { AddImageClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfrmCWImage::~TfrmCWImage() = default;

int TfrmCWImage::PictureCount() const { return Unit ? static_cast<int>(Unit->GetPictures().size()) : 0; }

QImage TfrmCWImage::Picture(int number) const
{
    if (!Unit)
        return {};
    const auto found = Unit->GetPictures().find(number);
    if (found == Unit->GetPictures().end())
        return {};
    const std::string& bytes = found->second;
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
}

void TfrmCWImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmCWImage::FormShow()
{
    ScrollBar->setRange(0, std::max(0, PictureCount() - 1));
    Selected = 1;
    Slot = 1;
    Image->update();
    OKBtn->setFocus();
}

void TfrmCWImage::DrawStrip(TCanvas& canvas) const
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(Rect(0, 0, CellWidth * SlotCount, CellHeight));
    const int count = PictureCount();
    if (count == 0)
        return;
    // Picture Selected stands in slot Slot.
    const int first = Selected - Slot + 1;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const int number = first + slot;
        if (number < 1 || number > count)
            continue;
        QImage picture = Picture(number);
        if (picture.isNull())
            continue;
        if (picture.size() != QSize(CellWidth, CellHeight))
            picture = picture.scaled(CellWidth, CellHeight);
        canvas.Draw(slot * CellWidth, 0, picture);
    }
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 2;
    canvas.Brush.Style = bsClear;
    const int left = (Slot - 1) * CellWidth;
    canvas.Rectangle(Rect(left, 0, left + CellWidth, CellHeight));
}

void TfrmCWImage::ScrollBarScroll(TScrollCode code, int position)
{
    if (position + 1 == Selected)
        return;
    Selected = position + 1;
    switch (code) {
    case scLineUp:
    case scPageUp:
        Slot = std::max(1, Slot - 1);
        break;
    case scLineDown:
    case scPageDown:
        Slot = std::min(SlotCount, Slot + 1);
        break;
    case scTrack:
        if (position == 1 || position + 1 == ScrollBar->maximum())
            Slot = 2;
        else
            Slot = position == 0 ? 1 : 3;
        break;
    default:
        break;
    }
    Image->update();
}

// A press on a slot that shows no picture changes nothing.
void TfrmCWImage::ImageMouseDown(int x)
{
    const int slot = x < CellWidth ? 1 : x < 2 * CellWidth ? 2 : 3;
    const int number = Selected + slot - Slot;
    if (number < 1 || number > PictureCount())
        return;
    Slot = slot;
    Selected = number;
    ScrollBar->setValue(number - 1);
    Image->update();
}

void TfrmCWImage::AddImageClick()
{
    if (!Unit || !OpenPicture->Execute(this))
        return;
    QImage picture;
    if (!picture.load(QString::fromLocal8Bit(OpenPicture->GetFileName().c_str()), "BMP")) {
        ShowError("Bitmap image is not valid");
        return;
    }
    Unit->AddBitmap(BitmapFileImage(picture));
    const int count = PictureCount();
    ScrollBar->setMaximum(count - 1);
    ScrollBar->setValue(count - 1);
    Selected = count;
    Slot = count == 2 ? 2 : 3;
    Image->update();
}

void TfrmCWImage::OKBtnClick()
{
    TTreeNode* node = MethodTree ? MethodTree->GetSelected() : nullptr;
    const QImage picture = Picture(Selected);
    if (node && Images && !picture.isNull()) {
        const int index = Images->Add(picture.scaled(IconSize, IconSize, Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation));
        node->SetImageIndex(index);
        node->SetSelectedIndex(index);
        MethodTree->viewport()->update();
    }
    done(mrOk);
}
