#include "model/tempclassregistry.h"

#include "foundation/stdict.h"
#include "model/classinfo.h"
#include "model/classnodeinfo.h"
#include "model/mosunit.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/treeview.h"

namespace {

constexpr int IndexBins = 1999;

VDTempClassRegistry*& Current()
{
    static VDTempClassRegistry* current = nullptr;
    return current;
}

} // namespace

VDTempClassRegistry* CurrentTempClassRegistry() { return Current(); }

VDTempClassRegistry::VDTempClassRegistry()
    : Tree(std::make_unique<TTreeNodes>()), ClassIndex(std::make_unique<TStDictionary>(IndexBins))
{
    ClassIndex->dySetHash(AnsiHashText);
    ClassIndex->dySetEqual(CompareText);
    Current() = this;
}

VDTempClassRegistry::~VDTempClassRegistry()
{
    if (Current() == this)
        Current() = nullptr;
    Listeners.Free();
    Tree->Clear();
    Records.clear();
}

TClassNodeInfo* VDTempClassRegistry::NewRecord()
{
    auto record = std::make_unique<TClassNodeInfo>();
    TClassNodeInfo* added = record.get();
    Records[added] = std::move(record);
    added->Flags.Set(nfTemporary);
    return added;
}

bool VDTempClassRegistry::AddClass(TMosUnit* unit)
{
    if (unit->IsJavaSource())
        return false;
    const std::string& className = unit->GetClassName();
    void* existing = nullptr;
    if (ClassIndex->Exists(className, existing))
        ClassIndex->Add(className, nullptr); // raises the duplicate-name error
    auto info = std::make_unique<TClassInfo>(unit, true);
    const std::vector<std::string> words = SplitDots(className);
    TTreeNode* current = nullptr;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        TTreeNode* found = current ? current->GetFirstChild() : Tree->GetFirstNode();
        while (found && found->GetText() != words[i])
            found = found->GetNextSibling();
        if (!found) {
            TClassNodeInfo* folder = NewRecord();
            folder->Position = npFolder;
            folder->Name = folder->Text = words[i];
            folder->Image = niFolder;
            found = Tree->AddChildObject(current, words[i], folder);
            found->SetImageIndex(niFolder);
            found->SetSelectedIndex(niFolder);
        }
        current = found;
    }
    TClassNodeInfo* record = NewRecord();
    record->Position = 0;
    record->Name = record->Text = unit->GetName();
    record->Image = niClass;
    record->LiveClass = std::move(info);
    TTreeNode* node = Tree->AddChildObject(current, unit->GetName(), record);
    node->SetImageIndex(niClass);
    node->SetSelectedIndex(niClass);
    ClassIndex->Add(className, node);
    Notify(teClassAdded, node);
    return true;
}

bool VDTempClassRegistry::RemoveClass(const std::string& className)
{
    TTreeNode* node = FindNode(className);
    if (!node)
        return false;
    Notify(teClassRemoving, node);
    ClassIndex->Delete(className);
    TClassNodeInfo* record = NodeInfo(node);
    Tree->Delete(node);
    Records.erase(record);
    return true;
}

TTreeNode* VDTempClassRegistry::FindNode(const std::string& className) const
{
    void* data = nullptr;
    if (className.empty() || !ClassIndex->Exists(className, data))
        return nullptr;
    return static_cast<TTreeNode*>(data);
}

TClassInfo* VDTempClassRegistry::FindClass(const std::string& className) const
{
    return GetClassInfo(FindNode(className));
}

TClassInfo* VDTempClassRegistry::GetClassInfo(TTreeNode* node) const
{
    const TClassNodeInfo* record = NodeInfo(node);
    return record ? record->LiveClass.get() : nullptr;
}

void VDTempClassRegistry::FillTreeView(TTreeNodes* view) const
{
    view->Assign(*Tree);
    view->Images = Tree->Images;
}

void VDTempClassRegistry::Notify(int event, TTreeNode* node)
{
    Listeners.Walk([&](VDTempClassRegistryListener* listener) {
        if (listener->Callback)
            listener->Callback(listener->Owner, this, event, node);
    });
}
