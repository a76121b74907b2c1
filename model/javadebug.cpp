#include "model/javadebug.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/projectpicture.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

// List items drawn with tab stops every 4 average characters.
class TTabbedItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        // The base delegate would fill the text in again: only the item's
        // panel comes from the style, the text is drawn here once.
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(4 * QFontMetrics(opt.font).averageCharWidth());
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        painter->drawText(opt.rect.adjusted(2, 0, 0, 0), text, layout);
        painter->restore();
    }
};

QToolButton* ToolButton(QToolBar* bar, const char* picture, const QString& hint)
{
    auto* button = new QToolButton(bar);
    button->setIcon(QIcon(ProjectPicture(picture)));
    button->setToolTip(hint);
    bar->addWidget(button);
    return button;
}

} // namespace

TfrmJavaDebug::TfrmJavaDebug(QWidget* owner, const std::string& sourceFile, const std::vector<std::string>& messages)
    : QDialog(owner), PageControl1(new QTabWidget(this)), memoOutput(new QPlainTextEdit(PageControl1)),
      Source(new QListWidget(PageControl1)),
      ToolBar1(new QToolBar(this)), SaveBtn(ToolButton(ToolBar1, "JAVADEBUGSAVE", "Save this debug info too a file")),
      MailBtn(ToolButton(ToolBar1, "JAVADEBUGMAIL", "E-mail")), CloseBtn(ToolButton(ToolBar1, "JAVADEBUGCLOSE", "Close"))
{
    setObjectName("frmJavaDebug");
    setWindowTitle("frmJavaDebug");
    memoOutput->setReadOnly(true);
    memoOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoOutput->setPlainText("<---- Javac ---->");
    Source->setItemDelegate(new TTabbedItemDelegate(Source));
    PageControl1->addTab(memoOutput, "Javac Debug Output");
    PageControl1->addTab(Source, "Source Code");
    SaveDialog1 = {"Save Debug Information", "Text Files|*.txt|All Files|*.*", "*.txt", "txt"};
    QObject::connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveBtnClick(); });
    QObject::connect(MailBtn, &QToolButton::clicked, this, [this] { MailBtnClick(); });
    QObject::connect(CloseBtn, &QToolButton::clicked, this, [this] { CloseBtnClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl1);
    resize(560, 400);

    for (const std::string& line : messages)
        memoOutput->appendPlainText(ToQString(line));
    TStringList lines;
    lines.LoadFromFile(sourceFile);
    for (int i = 0; i < lines.GetCount(); ++i)
        Source->addItem(ToQString(lines.Get(i)));
    ShowModal(*this);
}

void TfrmJavaDebug::SaveBtnClick()
{
    const std::string fileName = RunSaveDialog(this, SaveDialog1);
    if (fileName.empty())
        return;
    TStringList lines;
    lines.SetText(FromQString(memoOutput->toPlainText()));
    SaveFileAtomically(fileName, lines.GetText());
}

void TfrmJavaDebug::MailBtnClick()
{
    ShowInformation("Sending the debug information by e-mail is not implemented yet. "
                    "Your comments are welcome by e-mail.");
}

void TfrmJavaDebug::CloseBtnClick()
{
    done(mrCancel);
}
