#pragma once
// The highlighting script's %%autoreplace and %%templates sections write
// into the settings' macro tables through this implementation of the
// parser's seam.
class TSM_Settings;
class TAutoReplace;
class TCodeTemplates;

void InstallTemplateScripting();
// The settings' tables as the template classes; a table still kept as its
// stream form is turned into one first.
TAutoReplace& AutoReplaceOf(TSM_Settings& settings);
TCodeTemplates& CodeTemplatesOf(TSM_Settings& settings);
