#pragma once
// VDTempClassRegistry: the classes of the open project, one live class info
// per unit, in a hidden tree of packages and a case-blind index by full
// class name. Nothing of it is stored.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/listenerset.h"

class TClassInfo;
class TClassNodeInfo;
class TMosUnit;
class TStDictionary;
class TTreeNode;
class TTreeNodes;
class VDTempClassRegistry;

// Temporary-registry events.
enum : int { teClassAdded = 0, teClassRemoving = 1 };

struct VDTempClassRegistryListener {
    using TCallback = std::function<void(void* owner, VDTempClassRegistry* registry, int event, TTreeNode* node)>;
    void* Owner = nullptr;
    TCallback Callback;
};

class VDTempClassRegistry {
public:
    // Becomes the current temporary registry.
    VDTempClassRegistry();
    ~VDTempClassRegistry();
    VDTempClassRegistry(const VDTempClassRegistry&) = delete;
    VDTempClassRegistry& operator=(const VDTempClassRegistry&) = delete;

    // False for a Java-source unit. A class name already registered raises
    // the dictionary's duplicate-name error and changes nothing.
    bool AddClass(TMosUnit* unit);
    bool RemoveClass(const std::string& className);
    TClassInfo* FindClass(const std::string& className) const;
    TTreeNode* FindNode(const std::string& className) const;
    TClassInfo* GetClassInfo(TTreeNode* node) const;
    // The view gets a copy of the tree; its records stay this registry's.
    void FillTreeView(TTreeNodes* view) const;
    void Clear() {}

    TTreeNodes* GetTree() const { return Tree.get(); }

    void AddListener(VDTempClassRegistryListener* listener) { Listeners.Add(listener); }
    void RemoveListener(VDTempClassRegistryListener* listener) { Listeners.Remove(listener); }
    bool HasListeners() const { return Listeners.Exists(); }
    void Notify(int event, TTreeNode* node);

private:
    TClassNodeInfo* NewRecord();

    std::unique_ptr<TTreeNodes> Tree;
    std::unique_ptr<TStDictionary> ClassIndex;
    std::map<const TClassNodeInfo*, std::unique_ptr<TClassNodeInfo>> Records;
    TListenerSet<VDTempClassRegistryListener> Listeners;
};

// The one the class wizard and the Variable Manager reach; null when none.
VDTempClassRegistry* CurrentTempClassRegistry();
