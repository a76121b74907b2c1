#include "ide/absentpieces.h"

#include "ide/pieces.h"
#include "platform/rtl/exception.h"

void FreeClassWizard() {}
