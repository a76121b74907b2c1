#include "flowchart/numberbox.h"

#include "controls/rxspinedit.h"

bool KeepRefusedCharacter(TRxSpinEdit* box, const QString& typed)
{
    if (!box || box->isReadOnly() || typed.size() != 1 || typed[0].unicode() < 32 || typed[0].unicode() > 126)
        return false;
    if (box->IsValidChar(static_cast<char>(typed[0].unicode())))
        return false;
    box->insert(typed);
    return true;
}
