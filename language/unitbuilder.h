#pragma once
// VDUnitBuilder: the output of one unit's generation as a list of lines with
// an insertion point, filled from a code template and by the emission
// operations of its subclass, then written as the unit's source file. Every
// line remembers the flowchart element current when it was added; written
// breakable lines enter the line map that turns a Java line back into its
// element. After a build the builder stays as the unit's peer with only its
// line map.
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>

#include "language/procedurepeer.h"
#include "language/sortedintmap.h"
#include "language/unitpeer.h"

class P_AssignmentStatement;
class P_BooleanExpression;
class P_ForStatement;
class P_MethodCall;
class P_ProcedureCall;
class P_SimpleExpression;
class P_SwitchStatement;
class TMemoryStream;
class TMosProcedure;
class TMosUnit;
class VDFlowElementPeer;

// One output line.
struct VDLineToken {
    std::string Text;
    VDFlowElementPeer* Element = nullptr;
    std::uint8_t Breakable = 0;
};

// An ordered set of words, compared exactly.
class VDTextParser {
public:
    void AddWord(const std::string& word) { Words.insert(word); }
    bool Contains(const std::string& text) const { return Words.count(text) != 0; }
    // The first occurrence of old replaced by new; false when there is none.
    static bool ReplaceFirst(std::string& text, const std::string& old, const std::string& replacement);

private:
    std::set<std::string> Words;
};

using VDLineList = std::list<VDLineToken>;

// Java line -> element. An entry whose element was deleted since the build
// (its case cut, its procedure removed) finds nothing.
using VDLineMap = TSortedIntMap<std::weak_ptr<VDFlowElementPeer>>;

class VDUnitBuilder : public TMosUnitPeer {
public:
    explicit VDUnitBuilder(TMosUnit* unit);
    ~VDUnitBuilder() override;
    VDUnitBuilder(const VDUnitBuilder&) = delete;
    VDUnitBuilder& operator=(const VDUnitBuilder&) = delete;

    VDFlowElementPeer* GetElementAtLine(std::int32_t line) override;

    // The emission operations.
    virtual void SetSuperClass(const std::string& className) = 0;
    virtual void BeginMethodBody() = 0;
    virtual void BeginCaseBody() = 0;
    virtual void EmitInheritedCall(TMosProcedure* procedure, TMosUnit* unit) = 0;
    virtual void SpareOperation() = 0;
    virtual void EmitFormInitialization(TMosUnit* unit) = 0;
    virtual void EndMethodBody(bool hasResult) = 0;
    virtual void EndCaseBody() = 0;
    virtual void EmitReturn() = 0;
    virtual void BeginIf(const P_BooleanExpression* condition, TMosProcedure* procedure) = 0;
    virtual void EndIf() = 0;
    virtual void BeginElse() = 0;
    virtual void EndElse() = 0;
    virtual void BeginWhile(const P_BooleanExpression* condition, TMosProcedure* procedure) = 0;
    virtual void EndWhile() = 0;
    virtual void BeginRepeat() = 0;
    virtual void EndRepeat(const P_BooleanExpression* condition, TMosProcedure* procedure) = 0;
    virtual void BeginFor(const P_ForStatement* statement, TMosProcedure* procedure) = 0;
    virtual void EndFor() = 0;
    virtual void BeginSwitch(const P_SwitchStatement* subject, TMosProcedure* procedure) = 0;
    virtual void BeginCase(const P_SimpleExpression* value, TMosProcedure* procedure,
                           const P_SwitchStatement* subject, bool firstCase) = 0;
    virtual void BeginDefault(const P_SwitchStatement* subject, TMosProcedure* procedure) = 0;
    virtual void EndCase(const P_SwitchStatement* subject, TMosProcedure* procedure) = 0;
    virtual void EndSwitch(const P_SwitchStatement* subject, TMosProcedure* procedure) = 0;
    virtual void EmitAssignment(const P_AssignmentStatement* statement, TMosProcedure* procedure) = 0;
    virtual void EmitProcedureCall(const P_ProcedureCall* call, TMosProcedure* procedure) = 0;
    virtual void EmitMethodCall(const P_MethodCall* call, TMosProcedure* procedure) = 0;
    virtual void AppendComment(const std::string& text) = 0;
    virtual void EmitInlineCode(const std::string& pageId) = 0;
    virtual void EmitMethodHeader(const std::string& name, const std::string& parameters, std::uint8_t access,
                                  const std::string& resultType, bool constructor, bool isStatic) = 0;
    virtual void DeclareVariable(const std::string& name, const std::string& type, std::uint8_t scope,
                                 const TMemoryStream* initialValue) = 0;
    virtual void DeclareArray(const std::string& name, const std::string& type, std::uint8_t scope,
                              std::int32_t size) = 0;
    virtual void DeclareObject(const std::string& name, const std::string& type, std::uint8_t scope,
                               const std::string& value, bool dotted) = 0;
    virtual void DeclareObjectArray(const std::string& name, const std::string& type, std::uint8_t scope,
                                    std::int32_t size) = 0;
    virtual std::string GetJavaTypeName(std::uint8_t typeCode, const std::string& className) = 0;
    virtual void BeginTryBlock() = 0;

    // The template's lines appended; a missing template raises.
    bool LoadCodeTemplate(int id);
    void AddLine(const std::string& text, bool breakable);
    void SeekLine(const std::string& text);
    void NextLine();
    void PreviousLine();
    bool AtEnd() const;
    void AppendToPreviousLine(const std::string& text);
    void ReplaceMarkers();
    // Writes the source through a temporary file that then replaces the old
    // one, so a failed write keeps the old file; the old class file goes only
    // once the new source is in place. False, with the reason in error, when
    // the file could not be written; the line map is then left as it was.
    bool WriteJavaSource(std::string* error = nullptr);
    void ClearLines();
    void MapLine(std::int32_t line, VDFlowElementPeer* element);

    VDFlowElementPeer* GetCurrentElementPeer() const { return CurrentElementPeer; }
    void SetCurrentElementPeer(VDFlowElementPeer* element) { CurrentElementPeer = element; }
    const std::string& GetClassName() const { return ClassName; }
    const std::string& GetExtendsText() const { return ExtendsText; }
    const std::string& GetFileExtension() const { return FileExtension; }
    void SetFileExtension(const std::string& extension) { FileExtension = extension; }
    // The folder the source is written to, with its delimiter; empty is the
    // current folder.
    const std::string& GetOutputFolder() const { return OutputFolder; }
    void SetSourceFolder(const std::string& folder);
    std::string GetSourcePath() const { return OutputFolder + ClassName + FileExtension; }
    const VDLineMap& GetLineMap() const { return LineMap; }
    // Null after ClearLines.
    const VDLineList* GetLines() const { return Lines.get(); }

protected:
    std::string ExtendsText;

private:
    VDLineMap LineMap;
    std::unique_ptr<VDTextParser> MarkerWords;
    std::unique_ptr<VDLineList> Lines;
    VDLineList::iterator InsertionPoint;
    VDFlowElementPeer* CurrentElementPeer = nullptr;
    std::string ClassName;
    std::string FileExtension;
    std::string OutputFolder;
};

// The marker lines of the templates.
extern const char* const PublicMemberMarker;  // "<PUBLICMEMBER>"
extern const char* const PrivateMemberMarker; // "<PRIVATEMEMBER>"
extern const char* const PublicMethodMarker;  // "<PUBLICMETHOD>"
extern const char* const PrivateMethodMarker; // "<PRIVATEMETHOD>"

