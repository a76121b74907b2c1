#pragma once
// The class wizard's picture chooser of a method: a strip of three of the
// unit's pictures (64 x 32 each) with a scroll bar, the selected one framed
// in red; "Add Image" adds a bitmap file to the unit's pictures; OK gives
// the method tree's selected node the selected picture at 16 x 16.
#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QScrollBar;
class TCanvas;
class TImageList;
class TMosUnit;
class TOpenPictureDialog;
class TTreeView;

// The scroll codes of a scroll bar's scroll event.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// The strip: paints and reports presses through its owner.
class TCWImageStrip : public QWidget {
public:
    explicit TCWImageStrip(QWidget* parent);
    std::function<void(TCanvas& canvas)> OnPaint;
    std::function<void(int x)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TfrmCWImage : public QDialog {
public:
    TfrmCWImage(QWidget* owner, TImageList* images, TMosUnit* unit, TTreeView* methodTree);
    ~TfrmCWImage() override;

    QFrame* Panel; // lowered
    TCWImageStrip* Image;
    QScrollBar* ScrollBar;
    QPushButton* OKBtn;
    QPushButton* AddImageBtn; // "Add Image"
    QPushButton* CancelBtn;
    std::unique_ptr<TOpenPictureDialog> OpenPicture;

    // The unit's picture number shown framed (1..n), and its slot (1..3).
    int GetSelected() const { return Selected; }
    int GetSlot() const { return Slot; }

    void FormShow();
    void ScrollBarScroll(TScrollCode code, int position);
    void ImageMouseDown(int x);
    void AddImageClick();
    void OKBtnClick();
    void DrawStrip(TCanvas& canvas) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int PictureCount() const;
    QImage Picture(int number) const;

    TImageList* Images;
    TMosUnit* Unit;
    TTreeView* MethodTree;
    int Selected = 1;
    int Slot = 1;
};
