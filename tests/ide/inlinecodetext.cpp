#include "inlinecodetext.h"

#include "flowchart/vdsyntaxmemo.h"
#include "model/inlinecode.h"
#include "platform/rtl/stringlist.h"

void SetInlineCodeText(VDInlineCode& code, const std::string& text)
{
    TStringList lines;
    lines.SetText(text);
    code.GetSyntaxMemo()->SetLines(lines);
}
