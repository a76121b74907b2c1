#include "ide/absentpieces.h"

#include "ide/pieces.h"
#include "platform/rtl/exception.h"

bool ShowGotoLineDialog(QWidget*, int&)
{
    throw Exception(PieceAbsentText(TIdePiece::PrintPreview));
}
