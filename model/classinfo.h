#pragma once
// TClassInfo: one class of the class registry (names, parent and ancestors,
// public members and constants, public methods, the operator table) and
// TMethodInfo, one public method. A class info is read from a package's
// record file, made once from a unit that is registered, or kept as a live
// view of a project unit that follows the unit's changes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/flag.h"
#include "model/mosunit.h"
#include "model/symboltable.h"

class TMosProcedure;
class TStream;
class TSymbol;

// Class-info flag: a live view of a unit of the open project.
constexpr int cfInMemory = 23;

// Operator numbers.
enum : int { opAdd = 0, opSubtract = 1, opMultiply = 2, opDivide = 3, opModulus = 4, opAnd = 5, opOr = 6 };
constexpr int OperatorCount = 7;

struct TOpStruct {
    bool Supports(int op) const { return op >= 0 && op < OperatorCount && (Supported & (1u << op)) != 0; }
    std::uint8_t Supported = 0; // bit n: operator n
    std::array<std::string, OperatorCount> Names;
};

// The image every class record carries.
constexpr std::int32_t ClassImageIndex = 9;

class TMethodInfo {
public:
    TMethodInfo() = default;
    explicit TMethodInfo(const TMosProcedure* procedure);
    // Reads the stored method record at the position (seeking only when the
    // stream stands elsewhere).
    TMethodInfo(TStream* stream, std::int64_t position);
    ~TMethodInfo();
    TMethodInfo(const TMethodInfo&) = delete;
    TMethodInfo& operator=(const TMethodInfo&) = delete;

    // The stored record at the stream's position; last ends the chain.
    void WriteToStream(TStream* stream, bool last) const;

    const std::string& GetCaption() const { return Caption; }
    const std::string& GetName() const { return Name; }
    const std::string& GetThirdText() const { return ThirdText; }
    const std::string& GetReference() const { return Reference; }
    std::int32_t GetId() const { return Id; }
    const TFlag& GetFlags() const { return Flags; }
    bool HasResult() const { return Result != nullptr; }
    const TSymbol* GetResult() const { return Result.get(); }
    const TSymbolTable* GetParameters() const { return Parameters.get(); }
    std::int32_t GetImage() const { return Image; }
    void SetImage(std::int32_t image) { Image = image; }
    // Where the next record of a stored chain begins, -1 after the last.
    std::int32_t GetNext() const { return Next; }

private:
    std::int32_t Next = -1;
    std::int32_t Lead = -1;
    std::string Caption;
    std::string Name;
    std::string ThirdText;
    std::string Reference;
    std::int32_t Id = 0;
    TFlag Flags;
    std::unique_ptr<TSymbol> Result;
    std::unique_ptr<TSymbolTable> Parameters = std::make_unique<TSymbolTable>();
    std::int32_t Image = 0;
};

using TMethodList = std::vector<std::unique_ptr<TMethodInfo>>;

class TClassInfo {
public:
    // Reads a stored class record at the stream's position; a damaged
    // record raises (the stream's error or SUnrecoverableError).
    explicit TClassInfo(TStream* stream);
    // From a unit; in memory it follows the unit until the unit goes.
    TClassInfo(TMosUnit* unit, bool inMemory);
    ~TClassInfo();
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    // Appends the stored record at the end of the stream.
    void WriteToStream(TStream* stream) const;

    // The linked unit of a live class; null for a stored one and once the
    // unit has gone.
    TMosUnit* GetUnit() const { return Link ? Link->Unit : nullptr; }
    bool IsInMemory() const { return Flags.Test(cfInMemory); }

    std::int32_t GetPosition() const { return Position; }
    void SetPosition(std::int32_t position) { Position = position; }
    const std::string& GetKey() const { return Key; }
    void SetKey(const std::string& key) { Key = key; }
    const std::string& GetName() const { return Name; }
    const std::string& GetClassName() const { return ClassName; }
    const std::string& GetParentClassName() const { return ParentClassName; }
    const std::string& GetAncestorList() const { return AncestorList; }
    TSymbolTable* GetMembers() const { return Members.get(); }
    const TMethodList& GetMethods() const { return Methods; }
    TOpStruct* GetOperators() { return &Operators; }
    std::uint8_t GetPlainKind() const { return PlainKind; }
    const TFlag& GetFlags() const { return Flags; }
    std::int32_t GetImage() const { return Image; }
    void SetImage(std::int32_t image) { Image = image; }

private:
    struct TUnitLink {
        TMosUnit* Unit = nullptr;
        TSymbolTableListener TableListener;
        TMosUnitListener UnitListener;
    };

    void Follow(TMosUnit* unit);
    void Unfollow();
    void RebuildMembers();
    void RebuildMethods();
    void OnTableEvent(int event, TSymbol* symbol);
    void OnUnitEvent(int event, TMosProcedure* procedure);
    void ReadMethods(TStream* stream, std::int32_t count);

    std::int32_t Position = 0;
    std::unique_ptr<TUnitLink> Link;
    std::string Key;
    std::string Name;
    std::string ClassName;
    std::string ParentClassName;
    std::string AncestorList;
    std::unique_ptr<TSymbolTable> Members = std::make_unique<TSymbolTable>();
    TMethodList Methods;
    TOpStruct Operators;
    std::uint8_t PlainKind = 0;
    TFlag Flags;
    std::int32_t Image = ClassImageIndex;
};
