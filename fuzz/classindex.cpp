// A class registry index file (".idx"), read as the registry opens its
// classes folder; every class it names is then looked up.
#include "fuzztarget.h"

KORVEX_FUZZ_TARGET(classindex)
{
    FuzzWriteFile("classes/FUZZ.idx", data, size);
    FuzzReadRegistry();
    return 0;
}
