#pragma once
// Types an inline-code block's text into its editor, for tests whose other
// headers cannot stand beside the editor's.
#include <string>

class VDInlineCode;

void SetInlineCodeText(VDInlineCode& code, const std::string& text);
