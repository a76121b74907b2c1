#include "editor/javatables/javatables.h"

#include "platform/win/resource.h"

void RegisterJavaParserResource()
{
    RegisterResource(HInstance(), RT_RCDATA, JavaParserResource, JavaParserData());
}
