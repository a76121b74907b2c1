#pragma once
// Chart models: VDFlowChartModel holds the nodes of one flowchart by id;
// VDProcFlowChartModel is the flowchart of one procedure with its editing
// operations, its storage inside the procedure record, its compilation into
// the procedure's token stream and its copy and paste.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flowchart/flownodemodel.h"
#include "language/procedurepeer.h"
#include "model/flag.h"

class TMemoryStream;
class TMosProcedure;
class TMosUnit;
class TStream;
class TSymbolTable;
class VDFlowChart;
class VDFlowChartPeer;

using TFlowNodeMap = std::map<std::int32_t, std::unique_ptr<VDFlowNodeModel>>;
using TFlowNodeList = std::vector<VDFlowNodeModel*>;

class VDFlowChartModel {
public:
    VDFlowChartModel() = default;
    virtual ~VDFlowChartModel();
    VDFlowChartModel(const VDFlowChartModel&) = delete;
    VDFlowChartModel& operator=(const VDFlowChartModel&) = delete;

    virtual TSymbolTable* GetLocals() { return nullptr; }
    virtual TSymbolTable* GetGlobals() { return nullptr; }
    // Takes the node; a node already under its id is removed first.
    virtual VDFlowNodeModel* AddNode(std::unique_ptr<VDFlowNodeModel> node);
    // Removes the node and frees it.
    virtual void RemoveNode(VDFlowNodeModel* node);
    virtual void Clear();

    VDFlowNodeModel* FindNode(std::int32_t id) const;
    VDFlowNodeModel* GetFirstNode() const { return FirstNode; }
    void SetFirstNode(VDFlowNodeModel* node) { FirstNode = node; }
    const TFlowNodeMap& GetNodeMap() const { return NodeMap; }
    bool HasNode(const VDFlowNodeModel* node) const;

protected:
    // The clearing of this class alone (also while it is being destroyed).
    void ClearNodes();

    TFlowNodeMap NodeMap;
    VDFlowNodeModel* FirstNode = nullptr;
};

// Bit 3 of a procedure chart's properties: changed since its token stream
// was compiled.
constexpr int cpModified = 3;

class VDProcFlowChartModel : public VDFlowChartModel, public TProcedureChart {
public:
    explicit VDProcFlowChartModel(TMosProcedurePeer* procedurePeer);
    ~VDProcFlowChartModel() override;

    TSymbolTable* GetLocals() override;
    TSymbolTable* GetGlobals() override;
    VDFlowNodeModel* AddNode(std::unique_ptr<VDFlowNodeModel> node) override;
    void RemoveNode(VDFlowNodeModel* node) override;
    void Clear() override;

    TMosProcedurePeer* GetProcedurePeer() const { return ProcedurePeer; }
    TMosProcedure* GetProcedure() const;
    TMosUnit* GetUnit() const;
    VDFlowChartPeer* GetChartPeer() const;
    // Unit name, ".", procedure name.
    std::string GetFullName() const;
    const TFlowNodeList& GetNodes() const { return Nodes; }
    std::int32_t GetMaxID() const { return MaxID; }
    void SetFlowChart(VDFlowChart* chart) { FlowChart = chart; }

    void SetModified(bool modified);
    std::uint32_t GetProperties() const { return Properties.GetWord(); }
    void SetProperties(std::uint32_t properties) { Properties.SetWord(properties); }

    // Editing. Each insertion goes before the anchor and returns the new
    // node (a block's start) or null when refused.
    VDFlowNodeModel* CreateStartAndEnd(const std::string& name);
    void UpdateProcedureName();
    VDFlowNodeModel* InsertElement(const std::string& name, const std::string& description,
                                   VDFlowNodeModel* anchor, std::int32_t auxId, std::uint8_t kind,
                                   const std::string& byteCode);
    VDFlowNodeModel* InsertBlock(const std::string& description, const std::string& byteCode,
                                 VDFlowNodeModel* anchor, std::int32_t auxId, std::uint8_t kind);
    VDFlowNodeModel* InsertDecision(const std::string& description, const std::string& byteCode,
                                    VDFlowNodeModel* anchor);
    VDFlowNodeModel* InsertInlineCode(const std::string& byteCode, std::int32_t pageId, VDFlowNodeModel* anchor);
    // Deletes the nodes and the case bodies they own, and closes the page
    // of an inline code no element holds any more; the caller relinks the
    // neighbours first.
    void DeleteNodes(const TFlowNodeList& nodes);

    // The token stream.
    std::vector<std::uint8_t> BuildByteCode();

    // Storage.
    std::int32_t WriteNodes(TStream& stream) const;

    // The clipboard.
    void CopyToClipboard(const TFlowNodeList& nodes, VDFlowNodeModel* first, VDFlowNodeModel* last);
    bool PasteFromClipboard(VDFlowNodeModel* anchor);

    // TProcedureChart
    VDProcFlowChartModel* GetModel() override { return this; }
    std::vector<TChartElement> GetElements() override;
    VDFlowChart* GetFlowChart() override { return FlowChart; }
    void SaveToStream(TMemoryStream& stream) override;
    void LoadFromStream(TMemoryStream& stream) override;
    void ConnectBodies() override;
    bool IsModified() override { return Properties.Test(cpModified); }
    void CompileByteCode() override;

    // MaxID becomes the highest id of the chart (0 when it is empty).
    void RecomputeMaxID();

private:
    VDFlowNodeModel* NewNode(const std::string& name, std::int32_t auxId, std::int32_t icon, std::uint8_t shape,
                             std::uint8_t kind, const std::string& byteCode, const std::string& description);
    bool MayInsert(const VDFlowNodeModel* anchor, std::uint8_t kind) const;
    void InsertBefore(VDFlowNodeModel* first, VDFlowNodeModel* last, VDFlowNodeModel* anchor);
    void DeleteNodes(const TFlowNodeList& nodes, std::set<const TMosProcedure*>& deleting);
    void LetGoOfInlineCode(std::int32_t page);
    VDProcFlowChartModel* CaseBodyChart(const VDFlowNodeModel* caseNode) const;
    void EmitBlock(VDFlowNodeModel*& cursor, std::vector<std::uint8_t>& stream, std::set<std::int32_t>& emitted);
    void EmitRange(VDFlowNodeModel*& cursor, std::uint8_t endKind, std::vector<std::uint8_t>& stream,
                   std::set<std::int32_t>& emitted);
    void EmitNode(VDFlowNodeModel* node, std::vector<std::uint8_t>& stream, std::set<std::int32_t>& emitted);
    void CheckLoadedChart() const;
    [[noreturn]] void RaiseDamaged(const std::string& reason) const;

    TMosProcedurePeer* ProcedurePeer;
    TFlag Properties;
    TFlowNodeList Nodes;
    std::int32_t MaxID = 0;
    VDFlowChart* FlowChart = nullptr;
};

// The end kind of a block start, veNoKind for other kinds.
std::uint8_t BlockEndKind(std::uint8_t startKind);
// The title and icon of a kind as the insertion operations give them.
std::string BlockTitle(std::uint8_t kind);
// The icon-list picture a new node of the kind gets (0 for none).
std::int32_t ElementIcon(std::uint8_t kind);
