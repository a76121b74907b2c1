// Build tool: compiles a highlighting script into the packed "Parser" data
// and writes it as a C++ source defining one function that returns it.
//   korvex_hlcompile <script> <output.cpp> <function name>
#include <iostream>
#include <sstream>

#include "editor/engine/syntaxmemoparser.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/tempfile.h"

namespace {

bool WriteSource(const std::string& fileName, const std::string& function, const std::vector<std::uint8_t>& bytes)
{
    std::ostringstream out;
    out << "// Generated from the highlighting script by korvex_hlcompile; do not edit.\n"
        << "#include <cstdint>\n#include <vector>\n\n"
        << "namespace {\nconst std::uint8_t Data[" << bytes.size() << "] = {";
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
    out << "\n};\n} // namespace\n\n"
        << "std::vector<std::uint8_t> " << function << "()\n{\n"
        << "    return std::vector<std::uint8_t>(Data, Data + sizeof Data);\n}\n";
    const std::string text = out.str();
    // Written under a fresh name and renamed into place: nothing planted at
    // either name is written through.
    TTemporaryFile file(fileName);
    return file.Valid() && file.Write(text.data(), text.size()) && file.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: korvex_hlcompile <script> <output.cpp> <function name>\n";
        return 2;
    }
    const std::string script = argv[1];
    try {
        TSyntaxMemoParser parser(nullptr);
        parser.SetName("JavaParser");
        parser.SetScript(script);
        TMemoryStream source;
        source.LoadFromFile(script);
        source.SetPosition(0);
        parser.CompileFromStream(source);
        TMemoryStream packed;
        parser.WriteParserData(packed);
        if (!WriteSource(argv[2], argv[3], packed.Bytes())) {
            std::cerr << argv[2] << ": cannot write the output\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << script << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
