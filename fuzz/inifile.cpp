// An INI file: every section and key read, one value written, the text made.
#include "fuzztarget.h"

#include "platform/win/profile.h"

KORVEX_FUZZ_TARGET(inifile)
{
    FuzzGuard([&] {
        TProfileFile file = TProfileFile::FromText(FuzzBytes(data, size));
        for (const std::string& section : file.SectionNames()) {
            for (const std::string& key : file.KeyNames(section)) {
                std::string value;
                file.ReadValue(section, key, value);
            }
            file.SectionEntries(section);
        }
        file.WriteValue("Fuzz", "Key", "Value");
        file.Text();
    });
    return 0;
}
