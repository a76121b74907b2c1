#include "ide/absentpieces.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ide/pieces.h"
#include "platform/rtl/exception.h"
#include "platform/ui/qtstring.h"

VDSyntaxMemo::VDSyntaxMemo(QWidget* parent) : QWidget(parent), Text(new QPlainTextEdit(this))
{
    setObjectName("VDSyntaxMemo");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Text->setReadOnly(true);
    Text->setFrameShape(QFrame::NoFrame);
    layout->addWidget(Text);
    Refresh();
}

void VDSyntaxMemo::Refresh()
{
    QString text = ToQString(PieceAbsentText(TIdePiece::CodeView));
    for (int i = 0; i < Lines.GetCount(); ++i)
        text += '\n' + ToQString(Lines.Get(i));
    Text->setPlainText(text);
}

void FreeVariablesWindows() {}

void FreeClassWizard() {}
