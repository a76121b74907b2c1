#pragma once
// The drawn nodes of a chart control. VDFlowElement ties the control to one
// node model: its texts, kind, shape, icon and body id, and the button that
// opens the body of a case, a procedure call or inline code. VDFlowNode adds
// what the control's layout gives it (slot, row, column, block, layout
// index) and draws itself and its connectors at the control's zoom.
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <memory>
#include <string>

#include "flowchart/flownodemodel.h"
#include "platform/ui/rect.h"

class TCanvas;
class VDFlowChart;

// What a laid-out step covers to its right: the first free column and the
// x right of it.
struct TExtent {
    int Col = 0;
    float Right = 0;
    bool operator==(const TExtent&) const = default;
};
class VDFlowElementPeer;

class VDFlowElement {
public:
    VDFlowElement(VDFlowChart* chart, VDFlowNodeModel* model);
    virtual ~VDFlowElement();
    VDFlowElement(const VDFlowElement&) = delete;
    VDFlowElement& operator=(const VDFlowElement&) = delete;

    void CreateBodyButton();
    // Opens the procedure or inline code the element's body id names.
    void ShowBody();

    const std::string& GetName() const { return Model->Name; }
    const std::string& GetDescription() const { return Model->Description; }
    const std::string& GetByteCode() const { return Model->ByteCode; }
    std::uint8_t GetKind() const { return Model->Kind; }
    std::uint8_t GetShape() const { return Model->Shape; }
    std::int32_t GetIcon() const { return Model->Icon; }
    std::int32_t GetBodyID() const { return Model->AuxID; }
    bool IsBlockStart() const { return Model->IsBlockStart(); }
    void SetDescription(const std::string& text);
    void SetByteCode(const std::string& text);

    VDFlowNodeModel* GetModel() const { return Model; }
    VDFlowChart* GetChart() const { return Chart; }
    QPushButton* GetBodyButton() const { return BodyButton; }

protected:
    VDFlowChart* Chart;
    VDFlowNodeModel* Model;
    QPointer<QPushButton> BodyButton;
};

class VDFlowNode : public VDFlowElement {
public:
    VDFlowNode(VDFlowChart* chart, VDFlowNodeModel* model);
    ~VDFlowNode() override;

    VDFlowNode* GetPrev() const;
    VDFlowNode* GetNext() const;
    VDFlowNode* GetBranch() const;
    void SetPrev(const VDFlowNode* node);
    void SetNext(const VDFlowNode* node);

    VDFlowNode* GetBlockStart() const { return BlockStart; }
    void SetBlockStart(VDFlowNode* node) { BlockStart = node; }
    void SetBlockEnd(VDFlowNode* node) { BlockEnd = node; }
    // The end of the innermost block holding the node (its own for a start).
    VDFlowNode* GetBlockEnd() const;
    // The last node of the step that begins here: a block's end, else itself.
    VDFlowNode* GetStepEnd() const;
    VDFlowNode* GetAfterStep() const;

    std::int32_t GetID() const { return Model->ID; }
    // Made in the chart's peer when missing; null without a chart peer.
    VDFlowElementPeer* GetElementPeer() const;

    void Draw(TCanvas& canvas);
    void DrawWithConnectors(TCanvas& canvas);
    void DrawConnector(TCanvas& canvas, int mode);
    void Redraw(bool toScreen);
    void CopyToScreen();

    // Re-editing the element on a double click: the dialog of the construct
    // that holds the clicked node's text. False for a kind that has none.
    bool OpenEditor();
    void EditDecision(VDFlowNode* decision);
    void EditWhile(VDFlowNode* start);
    void EditUntil(VDFlowNode* end);
    void EditFor(VDFlowNode* start);
    void EditCase(VDFlowNode* node);
    void EditAssignment(VDFlowNode* node);
    void EditCall(VDFlowNode* node);
    // F1 on a call element: help on the called procedure or method.
    void ShowCallHelp();
    // F1 on an element that calls nothing: the manual's page of its kind.
    void ShowElementHelp();

    // The box in control pixels: BL, BT, 222 x 34 at the zoom.
    TRect GetBoxRect() const;
    // Forgets the results of an earlier layout.
    void ResetLayout();
    // Moves the body button to the node's place, or hides it when the
    // layout did not reach the node; the control shows the ones near view.
    void PlaceBodyButton();

    float X = 0;
    float Y = 0;
    float RightX = 0;
    float Column = 0;
    float Row = 0;
    VDFlowNode* BlockStart = nullptr;
    VDFlowNode* BlockEnd = nullptr;
    std::int32_t OrderIndex = -1;
    bool InInterval = false;
    bool Dirty = false;
    bool TextClipped = false;
    std::int32_t BlockNumber = 0;
    // The block whose walk placed the node (the decision for its no-part
    // start; that start for the no-part); null for Start.
    VDFlowNode* Parent = nullptr;
    // For a block start: its nesting depth, the extent of its start and
    // body, and of the whole block as its walk returned it.
    int LayoutDepth = 0;
    TExtent BodyExtent;
    TExtent Extent;
    std::uint32_t PaintStamp = 0;

private:
    int BoxLeft() const;
    int BoxTop() const;
    bool InPrintBand() const;
    void DrawIcon(TCanvas& canvas, int boxLeft, int boxTop);
    void DrawTexts(TCanvas& canvas, int boxLeft, int boxTop, int textWidth, int textHeight);
    void DrawDown(TCanvas& canvas);
    void DrawSide(TCanvas& canvas);
    void DrawBlock(TCanvas& canvas);
};

class TIconList;

// The picture of an element kind as the chart shows it, in small (32 x 32):
// its box or boxes, the first with the element's word in bold as the
// chart's box shows its name, and their connectors, black on white. A decision with its no-part when elseBranch is set. The
// insert buttons show it, so the bar and the chart agree.
QImage ElementKindPicture(std::uint8_t kind, bool elseBranch, TIconList* icons);

// The user manual's page (and place on it) that describes the element kind.
std::string ElementHelpPage(std::uint8_t kind);
