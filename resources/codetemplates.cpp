#include "resources/codetemplates.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win/resource.h"

namespace {


// Everything after the class line; the main unit adds its constructor and
// entry point.
std::vector<const char*> Body(bool mainUnit)
{
    std::vector<const char*> lines = {
        "// Private members",
        "<PRIVATEMEMBER>",
        "",
        "// Public members",
        "<PUBLICMEMBER>",
    };
    if (mainUnit)
        lines.push_back("public <CLASSNAME>() { ; }");
    for (const char* line : {
             "/////////////////////////////// end of members///////////////////////////////",
             "",
             "/////////////////////////////// start of methods ////////////////////////////",
             "",
             "// public methods",
             "<PUBLICMETHOD>",
             "",
             "// private methods",
             "<PRIVATEMETHOD>",
             "",
             "/////////////////////////////// end of methods ///////////////////////////////",
         })
        lines.push_back(line);
    if (mainUnit) {
        for (const char* line : {
                 "    /*",
                 "    Program entry point",
                 "    */",
                 "    public static void main(String args[])",
                 "    {",
                 "        <CLASSNAME> app;",
                 "        app = new <CLASSNAME>();",
                 "",
                 "        // set system property for main class",
                 "        System.setProperty (\"main.class.name\", app.getClass ().getName ());",
                 "",
                 "        app.run();",
                 "    }",
             })
            lines.push_back(line);
    }
    lines.push_back("}");
    return lines;
}

std::vector<std::uint8_t> Template(const char* classLine, bool mainUnit)
{
    std::string text = "/*\r\n\r\n";
    if (mainUnit)
        text += "\r\n";
    text += "*/\r\n\r\n";
    text += classLine;
    text += "\r\n";
    for (const char* line : Body(mainUnit)) {
        text += line;
        text += "\r\n";
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace

void RegisterCodeTemplates()
{
    const HINSTANCE module = HInstance();
    RegisterResource(module, RT_CODE_TEMPLATE, "#102", Template("class <CLASSNAME> <PARENT> {", false));
    RegisterResource(module, RT_CODE_TEMPLATE, "#103",
                     Template("class <CLASSNAME> <PARENT> implements java.io.Serializable {", false));
    RegisterResource(module, RT_CODE_TEMPLATE, "#104", Template("public class <CLASSNAME> <PARENT> {", true));
    RegisterResource(module, RT_CODE_TEMPLATE, "#105", Template("public class <CLASSNAME> <PARENT> {", false));
}
