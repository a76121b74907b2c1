// Replays a target's corpus with the normal compiler: every file of the
// directory goes through the same entry the fuzzer calls, so a fault once
// found stays fixed. Usage: fuzz_corpus TARGET DIRECTORY.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzztarget.h"

#define KORVEX_FUZZ_DECLARE(name) int FuzzEntry_##name(const std::uint8_t* data, std::size_t size);
KORVEX_FUZZ_DECLARE(unitfile)
KORVEX_FUZZ_DECLARE(projectfile)
KORVEX_FUZZ_DECLARE(classindex)
KORVEX_FUZZ_DECLARE(classrecord)
KORVEX_FUZZ_DECLARE(interfacelist)
KORVEX_FUZZ_DECLARE(chart)
KORVEX_FUZZ_DECLARE(parsertables)
KORVEX_FUZZ_DECLARE(highlightscript)
KORVEX_FUZZ_DECLARE(editorsettings)
KORVEX_FUZZ_DECLARE(keymap)
KORVEX_FUZZ_DECLARE(hive)
KORVEX_FUZZ_DECLARE(inifile)
KORVEX_FUZZ_DECLARE(tokentext)
KORVEX_FUZZ_DECLARE(zipdirectory)
KORVEX_FUZZ_DECLARE(wireframe)
KORVEX_FUZZ_DECLARE(inlinecode)
KORVEX_FUZZ_DECLARE(recordfile)
KORVEX_FUZZ_DECLARE(iconlist)
KORVEX_FUZZ_DECLARE(codetemplates)
KORVEX_FUZZ_DECLARE(editordocument)

namespace {

const std::map<std::string, TFuzzEntry>& Entries()
{
#define KORVEX_FUZZ_ENTRY(name) {#name, &FuzzEntry_##name}
    static const std::map<std::string, TFuzzEntry> entries = {
        KORVEX_FUZZ_ENTRY(unitfile),       KORVEX_FUZZ_ENTRY(projectfile),  KORVEX_FUZZ_ENTRY(classindex),
        KORVEX_FUZZ_ENTRY(classrecord),    KORVEX_FUZZ_ENTRY(interfacelist), KORVEX_FUZZ_ENTRY(chart),
        KORVEX_FUZZ_ENTRY(parsertables),   KORVEX_FUZZ_ENTRY(highlightscript), KORVEX_FUZZ_ENTRY(editorsettings),
        KORVEX_FUZZ_ENTRY(keymap),         KORVEX_FUZZ_ENTRY(hive),         KORVEX_FUZZ_ENTRY(inifile),
        KORVEX_FUZZ_ENTRY(tokentext),      KORVEX_FUZZ_ENTRY(zipdirectory), KORVEX_FUZZ_ENTRY(wireframe),
        KORVEX_FUZZ_ENTRY(inlinecode),     KORVEX_FUZZ_ENTRY(recordfile),   KORVEX_FUZZ_ENTRY(iconlist),
        KORVEX_FUZZ_ENTRY(codetemplates),  KORVEX_FUZZ_ENTRY(editordocument),
    };
#undef KORVEX_FUZZ_ENTRY
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !Entries().count(argv[1])) {
        std::fprintf(stderr, "usage: fuzz_corpus TARGET DIRECTORY\n");
        return 2;
    }
    const TFuzzEntry entry = Entries().at(argv[1]);
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(argv[2]))
        if (item.is_regular_file())
            files.push_back(item.path());
    if (files.empty()) {
        std::fprintf(stderr, "%s: no corpus files\n", argv[2]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        // A crash here names the input it died on.
        std::fprintf(stderr, "%s\n", file.filename().c_str());
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs of %s read\n", files.size(), argv[1]);
    return 0;
}
