#include "flowchart/numberbox.h"

#include "controls/rxspinedit.h"

bool KeepRefusedCharacter(TRxSpinEdit* box, const QString& typed)
{
    if (!box || box->isReadOnly() || typed.isEmpty() || typed[0].unicode() < 32 || typed[0].unicode() == 127)
        return false;
    // A character of another script (a digit too) stays, to be refused by
    // name as the box is left.
    if (typed.size() == 1 && typed[0].unicode() < 127 && box->IsValidChar(static_cast<char>(typed[0].unicode())))
        return false;
    box->insert(typed);
    return true;
}
