#include "platform/rtl/exception.h"

void Abort()
{
    throw EAbort("Operation aborted");
}
