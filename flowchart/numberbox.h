#pragma once
// The number boxes of the expression builder and the parameters dialog keep
// every character typed into them: a text that is no number of the box's
// type is refused with its reason when the box is left, never changed
// unseen ("1,5" would otherwise become 15).
#include <QString>

class TRxSpinEdit;

// Inserts a printable character the box would drop; true when it did.
bool KeepRefusedCharacter(TRxSpinEdit* box, const QString& typed);
