// A class registry index file (".idx"), read as the registry opens its
// classes folder; every class it names is then looked up.
#include "fuzztarget.h"

#include "model/classregistry.h"
#include "model/objectmanager.h"
#include "platform/ui/treeview.h"

KORVEX_FUZZ_TARGET(classindex)
{
    FuzzWriteFile("classes/FUZZ.idx", data, size);
    FuzzGuard([&] {
        TClassRegistry registry(nullptr);
        for (TTreeNode* node = registry.GetTree()->GetFirstNode(); node; node = node->GetNext())
            registry.GetClassInfo(node);
    });
    ObjectManager().Clear();
    return 0;
}
