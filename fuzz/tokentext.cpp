// The token-text parser: the first byte picks the parse mode, the rest is
// the text.
#include "fuzztarget.h"

#include "language/parsebytecode.h"
#include "language/scanner.h"

KORVEX_FUZZ_TARGET(tokentext)
{
    if (size == 0)
        return 0;
    constexpr int modes = pmMethodCall - pmForStatement + 1;
    const int mode = pmForStatement + data[0] % modes;
    const std::string text = FuzzBytes(data + 1, size - 1);
    FuzzGuard([&] { ParseByteCode(mode, text.c_str()); });
    return 0;
}
